/*
 * Holds the transfer id pattern, built once on first use and shared.
 */
#include "core/xfer/ids.h"

namespace quill::xfer {

const proto::Pattern& TransferID() {
  static const proto::Pattern p("^tr_[0-9a-f]{16}$");
  return p;
}

}  // namespace quill::xfer
