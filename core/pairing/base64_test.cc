/*
 * Checks the pairing base64 codec against fixed vectors, round trips at every length, and the
 * exact error text for each kind of rejected input.
 */
#include "core/pairing/base64.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::literals;
using quill::pairing::kBase64;

namespace {

TEST(PairingBase64, KnownValues) {
  // RFC 4648 test vectors, padding removed, and the two URL-safe digits.
  struct {
    // Views with the sv literal keep all three NUL bytes, which a plain C string literal would end
    // at the first.
    std::string_view bytes, text;
  } cases[] = {
      {"", ""},
      {"f", "Zg"},
      {"fo", "Zm8"},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg"},
      {"fooba", "Zm9vYmE"},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff", "-_8"},
      {"\0\0\0"sv, "AAAA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(kBase64.Encode(c.bytes), c.text);
    EXPECT_EQ(kBase64.Decode(c.text), std::string(c.bytes));
  }
}

TEST(PairingBase64, RoundTripsEveryLength) {
  std::string bytes;
  for (int n = 0; n < 64; n++) {
    std::string text = kBase64.Encode(bytes);
    // Unpadded length is (4n + 2) / 3: 1 byte gives 2 characters, 2 give 3, 3 give 4; lengths 0 to
    // 63 cover every remainder mod 3.
    EXPECT_EQ(text.size(), (bytes.size() * 4 + 2) / 3);
    EXPECT_EQ(kBase64.Decode(text), bytes) << n;
    bytes += static_cast<char>(n * 53 + 7);
  }
  // 32 bytes give (128 + 2) / 3 = 43 characters.
  EXPECT_EQ(kBase64.Encode(std::string(32, '\x01')).size(), 43u);
}

TEST(PairingBase64, Rejects) {
  struct {
    std::string_view text, why;
  } cases[] = {
      {"+_8", "invalid base64 character at byte 0"},
      {"-/8", "invalid base64 character at byte 1"},
      {"Zg==", "invalid base64 character at byte 2"},
      {"Zm9v\n", "invalid base64 character at byte 4"},
      {"Zm 9v", "invalid base64 character at byte 2"},
      {"Zm\0v"sv, "invalid base64 character at byte 2"},
      {"Zm\xc3\xa9v", "invalid base64 character at byte 2"},
      {"Z", "invalid base64 length 1"},
      {"Zm9vY", "invalid base64 length 5"},
  };
  // Padding fails as a character, not as a length, and the offset counts bytes, so a multi-byte
  // character fails at its first byte; a length of 1 mod 4 is one no byte count encodes to.
  for (const auto& c : cases) {
    auto got = kBase64.Decode(c.text);
    ASSERT_FALSE(got) << c.text;
    EXPECT_EQ(got.error(), c.why);
  }
}

}  // namespace
