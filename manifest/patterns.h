// The whole-text checks that manifests apply to their fields, numbered 1 to
// 6; which field each one guards is the manifest reader's choice. See
// core/proto/pattern.h for the matching rules.
//
//   auto v = manifest::Pattern6().Groups("1.2.3");   // {"1", "2", "3"}
#pragma once

#include "core/proto/pattern.h"

namespace quill::manifest {

// 2 to 32 characters: a lower-case letter, then lower-case letters, digits
// or hyphens.
const proto::Pattern& Pattern1();

// 1 to 24 characters: a lower-case letter or digit, then lower-case letters,
// digits, underscores or hyphens.
const proto::Pattern& Pattern2();

// 1 to 16 characters: a lower-case letter, then lower-case letters, digits or
// hyphens.
const proto::Pattern& Pattern3();

// 1 to 128 characters: an ASCII letter or digit, then letters, digits, dots,
// underscores or hyphens.
const proto::Pattern& Pattern4();

// A SHA-256 value: 64 lower-case hexadecimal digits.
const proto::Pattern& Pattern5();

// A three-part version number: 1 to 3 digits, a dot, 1 or 2 digits, a dot, 1
// or 2 digits, leading zeros allowed. Groups 1 to 3 are the three numbers.
const proto::Pattern& Pattern6();

}  // namespace quill::manifest
