// Base32 and base64 (RFC 4648) without padding, over a given alphabet: the
// codec behind the core's text encodings. Each package that owns an encoding
// defines it as a constant of this type (identity::kBase32, notes::kBase32,
// pairing::kBase64).
//
// Encode turns any bytes into text. Decode accepts only the alphabet's
// characters (no "=", no white space, no other letter case) and only lengths
// that an unpadded encoding can have (base32: not 1, 3 or 6 characters past a
// multiple of 8; base64: not 1 past a multiple of 4); anything else yields an
// error message naming the fault. Bits of the last character beyond the last
// whole byte are ignored, so Decode(Encode(b)) == b always, and
// Encode(Decode(t)) == t when those bits are zero.
//
//   std::string text = identity::kBase32.Encode("foob");   // "MZXW6YQ"
//   auto bytes = identity::kBase32.Decode(text);           // bytes.value() == "foob"
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quill::proto {

class Encoding {
 public:
  // alphabet holds 32 or 64 distinct ASCII characters; a digit's value is its
  // position.
  constexpr explicit Encoding(std::string_view alphabet)
      : bitsPerDigit_(alphabet.size() == 64 ? 6 : 5),
        name_(alphabet.size() == 64 ? "base64" : "base32") {
    digitValue_.fill(-1);
    for (std::size_t i = 0; i < alphabet.size(); i++) {
      digits_[i] = alphabet[i];
      digitValue_[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    }
  }

  std::string Encode(std::string_view bytes) const;
  std::expected<std::string, std::string> Decode(std::string_view text) const;

 private:
  int bitsPerDigit_;
  const char* name_;  // for error messages
  std::array<char, 64> digits_{};
  std::array<std::int8_t, 256> digitValue_{};
};

}  // namespace quill::proto
