/*
 * Tests the passphrase word list: its size, ends and distinctness, that each word sits at the
 * base-6 value of its dice digits, and the splitting rule on made-up inputs.
 */
#include "core/vault/passphrase.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/vault/wordlist.h"

using namespace std::literals;
using namespace quill::vault;

namespace {

TEST(Passphrase, WordList) {
  const auto& words = PassphraseWords();
  ASSERT_EQ(words.size(), 7776u);
  EXPECT_EQ(words.front(), "abacus");
  EXPECT_EQ(words.back(), "zoom");
  EXPECT_EQ(std::set<std::string_view>(words.begin(), words.end()).size(), 7776u);
  // Fixes the byte length of the embedded list, so any change to it fails here.
  EXPECT_EQ(kEffLargeWordList.size(), 108800u);
}

// A word's position is the base-6 value of its dice digits, each minus one.
TEST(Passphrase, PositionIsTheDiceValue) {
  const auto& words = PassphraseWords();
  std::string_view text = kEffLargeWordList;
  std::size_t line = 0;
  for (std::size_t start = 0; start < text.size(); line++) {
    std::size_t end = text.find('\n', start);
    // Every line, the last included, must end with a line feed.
    ASSERT_NE(end, std::string_view::npos);
    std::string_view l = text.substr(start, end - start);
    start = end + 1;
    ASSERT_GT(l.size(), 6u);
    ASSERT_EQ(l[5], '\t') << l;
    std::size_t pos = 0;
    for (char d : l.substr(0, 5)) {
      ASSERT_TRUE(d >= '1' && d <= '6') << l;
      // Each digit minus one is a base-6 digit: "11112" gives 1 and "66666" gives
      // 5*1296+5*216+5*36+5*6+5 = 7775, the last position.
      pos = pos * 6 + static_cast<std::size_t>(d - '1');
    }
    EXPECT_EQ(pos, line) << l;
    ASSERT_LT(pos, words.size());
    EXPECT_EQ(words[pos], l.substr(6)) << l;
  }
  EXPECT_EQ(line, 7776u);
}

// The "sv" literals in the last case keep the NUL byte, at which a plain string literal would end
// the view.
TEST(Passphrase, SplitRule) {
  struct {
    std::string_view text;
    std::vector<std::string_view> want;
  } cases[] = {
      {"11111\tabacus\n11112\tabdomen\n", {"abacus", "abdomen"}},
      {"11111\tabacus", {"abacus"}},                         // no final line feed
      {"11111  \t abacus \r\n", {"abacus"}},                 // runs of white space, CR
      {"\n\n11111\tabacus\n\n", {"abacus"}},                 // empty pieces
      {"abacus\n11111 a b\n11112\tdrop-in\n", {"drop-in"}},  // one field, three fields
      {"", {}},
      {"1\t\xff\xfe\n2\t\0x\n"sv, {"\xff\xfe", "\0x"sv}},  // any bytes
  };
  for (const auto& c : cases) EXPECT_EQ(SplitWordList(c.text), c.want) << c.text;
}

}  // namespace
