// Identifier formats of file transfers; whole-text checks. See
// core/proto/pattern.h for the matching rules.
#pragma once

#include "core/proto/ids.h"
#include "core/proto/pattern.h"

namespace quill::xfer {

// A transfer id: "tr_" and 16 lower-case hexadecimal digits (8 bytes).
const proto::Pattern& TransferID();

// A file's SHA-256 value as 64 lower-case hexadecimal digits.
using proto::SHA256Hex;

}  // namespace quill::xfer
