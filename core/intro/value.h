// The intro value: 43 characters of the base64url alphabet (A-Z, a-z, 0-9,
// "-", "_"), the unpadded base64 length of 32 bytes. See
// core/proto/pattern.h for the matching rules.
#pragma once

#include "core/proto/pattern.h"

namespace quill::intro {

// Whole-text check.
const proto::Pattern& Value();

}  // namespace quill::intro
