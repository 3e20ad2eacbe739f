// The whole-text checks that manifests apply to their fields, named after
// the texts they accept; which field each one guards is the manifest reader's
// choice. See core/proto/pattern.h for the matching rules.
//
//   auto v = manifest::ThreePartVersion().Groups("1.2.3");   // {"1", "2", "3"}
#pragma once

#include "core/proto/ids.h"
#include "core/proto/pattern.h"

namespace quill::manifest {

// 2 to 32 characters: a lower-case letter, then lower-case letters, digits
// or hyphens.
const proto::Pattern& LowerSlug32();

// 1 to 24 characters: a lower-case letter or digit, then lower-case letters,
// digits, underscores or hyphens.
const proto::Pattern& LowerToken24();

// 1 to 16 characters: a lower-case letter, then lower-case letters, digits or
// hyphens.
const proto::Pattern& LowerSlug16();

// 1 to 128 characters: an ASCII letter or digit, then letters, digits, dots,
// underscores or hyphens.
const proto::Pattern& DottedToken128();

// A SHA-256 value: 64 lower-case hexadecimal digits.
using proto::SHA256Hex;

// A three-part version number: 1 to 3 digits, a dot, 1 or 2 digits, a dot, 1
// or 2 digits, leading zeros allowed. Groups 1 to 3 are the three numbers.
const proto::Pattern& ThreePartVersion();

}  // namespace quill::manifest
