// The notes store's base32: RFC 4648 base32 over the lower-case alphabet
// a-z, 2-7, without padding, as in note and device ids. Decoding accepts only
// those 32 characters: upper-case letters and "=" are errors.
//
//   std::string id = "nt_" + notes::kBase32.Encode(random16);   // 26 characters
#pragma once

#include "core/identity/base32.h"

namespace quill::notes {

inline constexpr identity::Base32 kBase32("abcdefghijklmnopqrstuvwxyz234567");

}  // namespace quill::notes
