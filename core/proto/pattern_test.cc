#include "core/proto/pattern.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace std::literals;
using quill::proto::Pattern;

namespace {

TEST(Pattern, MatchingRules) {
  struct {
    std::string_view expr, text;
    bool want;
  } cases[] = {
      // $ is the end of the text, never the place before a final line feed.
      {"^a$", "a", true},
      {"^a$", "a\n", false},
      {"^a$", "a\nb", false},
      {"^a$", "b\na", false},
      // \d is ASCII only: Devanagari and full-width digits are not digits.
      {"^\\d{3}$", "123", true},
      {"^\\d{3}$", "\u0967\u0968\u0969", false},
      {"^\\d{3}$", "\uff11\uff12\uff13", false},
      // \b is ASCII: a non-ASCII letter is not a word character.
      {"\\bab\\b", "\u00e9ab", true},
      {"\\bab\\b", "_ab", false},
      {"\\bab\\b", "ab9", false},
      // Case matters.
      {"^abc$", "ABC", false},
      // Any bytes: invalid UTF-8 and NUL neither crash nor match a class.
      {"^[a-z]+$", "ab\xff", false},
      {"^[a-z]+$", "ab\0"sv, false},
      {"x", "\xc3\x28x\xff", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.expr) + " on " + std::string(c.text));
    EXPECT_EQ(Pattern(c.expr).Matches(c.text), c.want);
  }
}

TEST(Pattern, FindIsLeftmostFirst) {
  // Longest-match semantics would give "ab"; the first alternative wins.
  EXPECT_EQ(Pattern("a|ab").Find("xab"), "a");
  EXPECT_EQ(Pattern("b|a").Find("ab"), "a");
  EXPECT_EQ(Pattern("z").Find("ab"), std::nullopt);
}

TEST(Pattern, FindPointsIntoText) {
  std::string_view text = "id=dev_1 id=dev_2";
  auto m = Pattern("dev_\\d").Find(text);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->data(), text.data() + 3);
  EXPECT_EQ(*m, "dev_1");
}

TEST(Pattern, Groups) {
  Pattern p("^(\\d+)(?:-(x))?\\.(\\d+)$");
  auto g = p.Groups("12.34");
  ASSERT_TRUE(g);
  EXPECT_EQ(*g, (std::vector<std::string_view>{"12", "", "34"}));
  g = p.Groups("12-x.3");
  ASSERT_TRUE(g);
  EXPECT_EQ(*g, (std::vector<std::string_view>{"12", "x", "3"}));
  EXPECT_EQ(p.Groups("12.34\n"), std::nullopt);
}

}  // namespace
