// The pairing codec's text encoding: base64 with the URL-safe RFC 4648
// alphabet (A-Z, a-z, 0-9, "-", "_"), without padding. Decoding accepts only
// those 64 characters: "+", "/" and "=" are errors. See core/proto/encoding.h.
//
//   pairing::kBase64.Encode("\xfb\xff") == "-_8"
#pragma once

#include "core/proto/encoding.h"

namespace quill::pairing {

inline constexpr proto::Encoding kBase64(
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");

}  // namespace quill::pairing
