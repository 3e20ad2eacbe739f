/*
 * Checks base32 against known vectors, round trips for every length up to 63 bytes, and the exact
 * error text for bad input.
 */
#include "core/identity/base32.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::literals;
using quill::identity::kBase32;

namespace {

TEST(Base32, KnownValues) {
  // RFC 4648 test vectors, padding removed.
  struct {
    std::string_view bytes, text;
  } cases[] = {
      {"", ""},
      {"f", "MY"},
      {"fo", "MZXQ"},
      {"foo", "MZXW6"},
      {"foob", "MZXW6YQ"},
      {"fooba", "MZXW6YTB"},
      {"foobar", "MZXW6YTBOI"},
      {"\xff\0"sv, "74AA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bytes));
    EXPECT_EQ(kBase32.Encode(c.bytes), c.text);
    EXPECT_EQ(kBase32.Decode(c.text), std::string(c.bytes));
  }
}

TEST(Base32, RoundTripsEveryLength) {
  std::string bytes;
  for (int n = 0; n < 64; n++) {
    std::string text = kBase32.Encode(bytes);
    // The text length is the bit count rounded up to whole characters: 16 bytes give (128 + 4) / 5
    // = 26.
    EXPECT_EQ(text.size(), (bytes.size() * 8 + 4) / 5);
    EXPECT_EQ(kBase32.Decode(text), bytes) << n;
    // Byte values step by 37 from 200, so each length covers different bit patterns.
    bytes += static_cast<char>(n * 37 + 200);
  }
  EXPECT_EQ(kBase32.Encode(std::string(16, '\x5a')).size(), 26u);
}

TEST(Base32, Rejects) {
  struct {
    std::string_view text, why;
  } cases[] = {
      {"mzxw6", "invalid base32 character at byte 0"},
      {"MZXW6YQ=", "invalid base32 character at byte 7"},
      {"MZXW6===", "invalid base32 character at byte 5"},
      {"MZ0Q", "invalid base32 character at byte 2"},
      {"MZ1Q", "invalid base32 character at byte 2"},
      {"MZ8Q", "invalid base32 character at byte 2"},
      {"MZ9Q", "invalid base32 character at byte 2"},
      {"MZ Q", "invalid base32 character at byte 2"},
      {"MZXQ\n", "invalid base32 character at byte 4"},
      {"MZ\0Q"sv, "invalid base32 character at byte 2"},
      {"MZ\xc3\x89Q", "invalid base32 character at byte 2"},
      {"M", "invalid base32 length 1"},
      {"MZX", "invalid base32 length 3"},
      {"MZXW6Y", "invalid base32 length 6"},
      {"MZXW6YTBM", "invalid base32 length 9"},
  };
  // A bad character is reported before the length is checked, so "MZXW6YQ=" fails at byte 7 even
  // though 8 is a valid length.
  for (const auto& c : cases) {
    auto got = kBase32.Decode(c.text);
    ASSERT_FALSE(got) << c.text;
    EXPECT_EQ(got.error(), c.why);
  }
}

}  // namespace
