/*
 * Holds the device id pattern, built once on first use and shared.
 */
#include "core/vsync/ids.h"

namespace quill::vsync {

const proto::Pattern& DeviceID() {
  static const proto::Pattern p("^dev_[a-z2-7]{26}$");
  return p;
}

}  // namespace quill::vsync
