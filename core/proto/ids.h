// Identifier formats of the device-to-device protocol, and the ones other
// vocabulary packages share with it: each is defined here once, and its other
// owners bring it into their own namespace (notes and vsync take DeviceID;
// notes, xfer and manifest take SHA256Hex). Each is a whole-text check; see
// pattern.h for the matching rules.
#pragma once

#include "core/proto/pattern.h"

namespace quill::proto {

// A device id: "dev_" and 26 characters of the lower-case base32 alphabet
// (a-z, 2-7), the unpadded base32 form of 16 bytes.
const Pattern& DeviceID();

// A random (version 4) UUID in lower-case 8-4-4-4-12 form: version digit 4,
// variant digit 8, 9, a or b.
const Pattern& RandomUUID();

// A content digest: "sha256:" and 64 lower-case hexadecimal digits.
const Pattern& ContentDigest();

// A bare SHA-256 value: 64 lower-case hexadecimal digits.
const Pattern& SHA256Hex();

}  // namespace quill::proto
