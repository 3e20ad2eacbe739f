/*
 * Converts bytes to base32 text and back, five bits per character. Encode shifts bytes into an
 * accumulator and emits a digit whenever five bits are pending. Decode gathers five bits per
 * character and emits a byte whenever eight are pending.
 */
#include "core/identity/base32.h"

namespace quill::identity {

std::string Base32::Encode(std::string_view bytes) const {
  std::string out;
  out.reserve((bytes.size() * 8 + 4) / 5);
  std::uint32_t acc = 0;  // only the low `bits` bits are pending
  int bits = 0;
  for (unsigned char b : bytes) {
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      out += digits_[(acc >> bits) & 31];
    }
  }
  // A partial last group is padded with zero bits: "f" = 01100110 gives 01100 (M), then 110 padded
  // to 11000 (Y), so "MY".
  if (bits > 0) out += digits_[(acc << (5 - bits)) & 31];
  return out;
}

std::expected<std::string, std::string> Base32::Decode(std::string_view text) const {
  std::string out;
  out.reserve(text.size() * 5 / 8);
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < text.size(); i++) {
    int v = digitValue_[static_cast<unsigned char>(text[i])];
    if (v < 0) return std::unexpected("invalid base32 character at byte " + std::to_string(i));
    acc = (acc << 5) | static_cast<std::uint32_t>(v);
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  // A tail of 1, 3 or 6 characters cannot come from whole bytes.
  switch (text.size() % 8) {
    case 1:
    case 3:
    case 6:
      return std::unexpected("invalid base32 length " + std::to_string(text.size()));
  }
  return out;
}

}  // namespace quill::identity
