// The line changes: their shape on the cases that show it, and on texts
// that differ throughout, that they still turn one text into the other.
#include "core/text/linediff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(LineChanges, Table) {
  struct {
    std::string a, b;
    std::vector<text::lineChange> want;
  } cases[] = {
      {"", "", {}},
      {"a\nb\n", "a\nb\n", {}},
      {"a\nb\nc\n", "a\nB\nc\n", {{1, 2, 1, 2}}},
      {"", "a\n", {{0, 0, 0, 1}}},
      {"a\n", "", {{0, 1, 0, 0}}},
      // A last line without its line feed differs from the same line with one.
      {"a\nb", "a\nb\n", {{1, 2, 1, 2}}},
      // Of equal placements, a run of deleted blank lines goes as far down
      // as it can.
      {"x\n\n\n\ny\n", "x\n\ny\n", {{2, 4, 2, 2}}},
      {"a\nb\nc\nd\n", "A\nb\nc\nD\n", {{0, 1, 0, 1}, {3, 4, 3, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + "|" + c.b);
    EXPECT_EQ(text::lineChanges(text::splitLines(c.a), text::splitLines(c.b)), c.want);
  }
}

TEST(LineChanges, TurnOneTextIntoTheOther) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    auto text = [&] {
      std::string t;
      for (int i = std::uniform_int_distribution<int>(0, 60)(rng); i > 0; --i)
        t += std::string(1, "abcd"[rng() % 4]) + "\n";
      return t;
    };
    std::string a = text(), b = text();
    std::vector<std::string_view> la = text::splitLines(a), lb = text::splitLines(b);
    std::string made;
    ptrdiff_t at = 0;
    for (const text::lineChange& c : text::lineChanges(la, lb)) {
      ASSERT_FALSE(c.a0 == c.a1 && c.b0 == c.b1) << "an empty change";
      for (; at < c.a0; ++at) made += la[at];
      for (ptrdiff_t j = c.b0; j < c.b1; ++j) made += lb[j];
      at = c.a1;
    }
    for (; at < std::ssize(la); ++at) made += la[at];
    ASSERT_EQ(made, b) << a << "|" << b;
  }
}

}  // namespace
