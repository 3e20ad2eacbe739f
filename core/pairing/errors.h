// The fixed errors of pairing, built once and handed out by reference.
#pragma once

#include "core/proto/error.h"

namespace quill::pairing {

// The other device said no: "the other device declined the pairing".
const proto::Error& ErrDeclined();

}  // namespace quill::pairing
