// The identity package's text encoding: base32 with the standard RFC 4648
// alphabet A-Z, 2-7, without padding. Decoding accepts only those 32
// characters. See core/proto/encoding.h.
//
//   identity::kBase32.Encode("foobar") == "MZXW6YTBOI"
#pragma once

#include "core/proto/encoding.h"

namespace quill::identity {

inline constexpr proto::Encoding kBase32("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");

}  // namespace quill::identity
