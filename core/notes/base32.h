// The notes store's base32: RFC 4648 base32 over the lower-case alphabet
// a-z, 2-7, without padding, as in note and device ids. Decoding accepts only
// those 32 characters: upper-case letters and "=" are errors. See
// core/proto/encoding.h.
//
//   std::string id = "nt_" + notes::kBase32.Encode(random16);   // 26 characters
#pragma once

#include "core/proto/encoding.h"

namespace quill::notes {

inline constexpr proto::Encoding kBase32("abcdefghijklmnopqrstuvwxyz234567");

}  // namespace quill::notes
