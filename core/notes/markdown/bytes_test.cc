/*
 * Unit tests for the byte helpers. They cover line splitting at '\n' only, trimming of spaces and
 * tabs only, the count of ASCII punctuation bytes, right-trimming that returns its input when
 * nothing changes, and leading-tab expansion to stops of four.
 */
#include "core/notes/markdown/internal/bytes.h"

#include <gtest/gtest.h>

#include "core/notes/markdown/internal/store.h"

namespace quill::markdown {
namespace {

// A '\r' before '\n' stays on its line, and a lone '\r' never cuts one.
TEST(SplitLines, CutsAtLineFeedOnly) {
  struct Case {
    std::string_view text;
    std::vector<std::string_view> want;
  } cases[] = {
      {"", {}},           {"a", {"a"}},
      {"a\n", {"a"}},     {"a\n\n", {"a", ""}},
      {"\n", {""}},       {"a\r\nb", {"a\r", "b"}},
      {"a\rb", {"a\rb"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitLines(c.text), c.want) << c.text;
}

TEST(Trim, OnlySpaceAndTab) {
  EXPECT_EQ(trimST(" \t a b\t "), "a b");
  EXPECT_EQ(trimLeftST("\t a "), "a ");
  EXPECT_EQ(trimRightST(" a \t"), " a");
  // '\r' and '\v' are neither trimmed nor blank.
  EXPECT_EQ(trimST("\r a \v"), "\r a \v");
  EXPECT_TRUE(isBlank(""));
  EXPECT_TRUE(isBlank(" \t"));
  EXPECT_FALSE(isBlank(" \r"));
  blockStore store;
  lineList lines;
  for (std::string_view l : {"a", "", " \t"}) store.append(lines, l);
  trimTrailingBlank(lines);
  EXPECT_EQ(std::vector<std::string_view>(lines.begin(), lines.end()),
            std::vector<std::string_view>{"a"});
}

// Tries all 256 byte values, so any extra byte counted as punctuation, including a high byte,
// fails the count.
TEST(IsASCIIPunct, ExactlyThe32) {
  int n = 0;
  for (int b = 0; b < 256; b++) n += isASCIIPunct(static_cast<char>(b));
  EXPECT_EQ(n, 32);
  EXPECT_TRUE(isASCIIPunct('!'));
  EXPECT_TRUE(isASCIIPunct('~'));
  EXPECT_FALSE(isASCIIPunct('a'));
  EXPECT_FALSE(isASCIIPunct(' '));
  EXPECT_FALSE(isASCIIPunct('\x80'));
}

TEST(RightTrimLines, ReturnsInputWhenUnchanged) {
  struct Case {
    std::string_view text, want;
    bool same;
  } cases[] = {
      {"abc\ndef", "abc\ndef", true},
      {"a b\nc d", "a b\nc d", true},
      {"a \nb\t\n c ", "a\nb\n c", false},
      {"a\n  \nb", "a\n\nb", false},
  };
  for (const auto& c : cases) {
    std::string buf;
    std::string_view got = rightTrimLines(c.text, buf);
    EXPECT_EQ(got, c.want) << c.text;
    // Compares the data pointers, so an unchanged text must be the input itself, not a copy in
    // buf.
    EXPECT_EQ(got.data() == c.text.data(), c.same) << c.text;
  }
}

TEST(ExpandLeadingTabs, TabStopsEveryFour) {
  struct Case {
    std::string_view text;
    int64_t col;
    std::string_view want;
  } cases[] = {
      {" \tx", 0, "    x"},  {" \tx", 2, "  x"},   {"\tx\ty", 1, "   x\ty"},
      {"  x\t", 0, "  x\t"}, {"\t\t", 3, "     "},
  };
  for (const auto& c : cases) {
    std::string buf;
    EXPECT_EQ(expandLeadingTabs(c.text, c.col, buf), c.want) << c.text << " col " << c.col;
  }
}

}  // namespace
}  // namespace quill::markdown
