/*
 * Defines the declined-pairing error as a function-local static, built once on first use.
 */
#include "core/pairing/errors.h"

namespace quill::pairing {

const proto::Error& ErrDeclined() {
  static const proto::Error e("the other device declined the pairing");
  return e;
}

}  // namespace quill::pairing
