#include "core/proto/encoding.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

using quill::proto::Encoding;

namespace {

// Every text of up to three bytes: Decode accepts exactly the texts made of
// the alphabet with a possible length, and what it accepts encodes back to a
// text that decodes to the same bytes.
void checkShortTexts(const Encoding& enc, std::string_view alphabet,
                     std::initializer_list<std::size_t> badLengths) {
  auto possible = [&](std::string_view t) {
    for (std::size_t n : badLengths)
      if (t.size() == n) return false;
    for (char c : t)
      if (alphabet.find(c) == std::string_view::npos) return false;
    return true;
  };
  auto check = [&](const std::string& t) {
    auto got = enc.Decode(t);
    ASSERT_EQ(got.has_value(), possible(t)) << t;
    if (got)
      EXPECT_EQ(enc.Decode(enc.Encode(*got)), *got) << t;
    else
      EXPECT_FALSE(got.error().empty());
  };
  check("");
  for (int a = 0; a < 256; a++) {
    check(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; b++) check(std::string{static_cast<char>(a), static_cast<char>(b)});
  }
  for (char a : alphabet)
    for (char b : alphabet)
      for (int c = 0; c < 256; c++) check(std::string{a, b, static_cast<char>(c)});
}

TEST(Encoding, Base32ShortTexts) {
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  checkShortTexts(Encoding(alphabet), alphabet, {1, 3});
}

TEST(Encoding, Base64ShortTexts) {
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  checkShortTexts(Encoding(alphabet), alphabet, {1});
}

}  // namespace
