// Base32 (RFC 4648) without padding, over a 32-character alphabet, and the
// identity package's encoding kBase32 with the standard alphabet A-Z, 2-7.
// Other packages define their own codec over their own alphabet.
//
// Encode turns any bytes into text. Decode accepts only the alphabet's 32
// characters (no "=", no white space, no other letter case) and only the
// lengths that unpadded base32 can have (not 1, 3 or 6 characters past a
// multiple of 8); anything else yields an error message naming the fault.
// Bits of the last character beyond the last whole byte are ignored, so
// Decode(Encode(b)) == b always, and Encode(Decode(t)) == t when those bits
// are zero.
//
//   std::string id = identity::kBase32.Encode(key);       // "MZXW6YQ" for "foob"
//   auto raw = identity::kBase32.Decode(id);              // raw.value() == key
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quill::identity {

class Base32 {
 public:
  // alphabet holds 32 distinct ASCII characters; a digit's value is its
  // position.
  constexpr explicit Base32(std::string_view alphabet) {
    digitValue_.fill(-1);
    for (std::size_t i = 0; i < 32; i++) {
      digits_[i] = alphabet[i];
      digitValue_[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    }
  }

  std::string Encode(std::string_view bytes) const;
  std::expected<std::string, std::string> Decode(std::string_view text) const;

 private:
  std::array<char, 32> digits_{};
  std::array<std::int8_t, 256> digitValue_{};
};

inline constexpr Base32 kBase32("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");

}  // namespace quill::identity
