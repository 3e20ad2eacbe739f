/*
 * Encodes and decodes with a bit accumulator. Bytes go in 8 bits at a time and come out as 5- or
 * 6-bit digits through the constructor's digit table, and the reverse table turns digits back into
 * bytes.
 */
#include "core/proto/encoding.h"

namespace quill::proto {

std::string Encoding::Encode(std::string_view bytes) const {
  const std::uint32_t mask = (1u << bitsPerDigit_) - 1;
  std::string out;
  out.reserve((bytes.size() * 8 + bitsPerDigit_ - 1) / bitsPerDigit_);
  std::uint32_t acc = 0;  // only the low `bits` bits are pending
  int bits = 0;
  for (unsigned char b : bytes) {
    // acc is never masked, so high bits fall off the 32-bit value. Only the low bits, at most 13
    // of them, are ever read.
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= bitsPerDigit_) {
      bits -= bitsPerDigit_;
      out += digits_[(acc >> bits) & mask];
    }
  }
  // Example, base32 of byte 0x66: the first digit is 0x66>>3 = 12, leaving 3 bits (6), so the last
  // digit is (6<<2)&31 = 24 with zero fill.
  if (bits > 0) out += digits_[(acc << (bitsPerDigit_ - bits)) & mask];
  return out;
}

std::expected<std::string, std::string> Encoding::Decode(std::string_view text) const {
  std::string out;
  out.reserve(text.size() * bitsPerDigit_ / 8);
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < text.size(); i++) {
    int v = digitValue_[static_cast<unsigned char>(text[i])];
    if (v < 0)
      return std::unexpected("invalid " + std::string(name_) + " character at byte " +
                             std::to_string(i));
    acc = (acc << bitsPerDigit_) | static_cast<std::uint32_t>(v);
    bits += bitsPerDigit_;
    // A digit adds fewer than 8 bits, so each digit can complete at most one byte.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  // A whole digit left over cannot come from the encoding of whole bytes.
  if (bits >= bitsPerDigit_)
    return std::unexpected("invalid " + std::string(name_) + " length " +
                           std::to_string(text.size()));
  return out;
}

}  // namespace quill::proto
