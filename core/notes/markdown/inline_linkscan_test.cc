/*
 * Table tests for the destination, title and whitespace scanners: each case pairs an input with
 * the offset just past what the scanner accepts, or fail when it returns nothing.
 */
#include "core/notes/markdown/internal/inline_linkscan.h"

#include <gtest/gtest.h>

#include <string>

namespace quill::markdown {
namespace {

// Stands for nullopt; orFail turns an empty result into it so that both kinds of answer compare in
// one EXPECT_EQ.
constexpr size_t fail = std::string_view::npos;

size_t orFail(std::optional<size_t> r) { return r.value_or(fail); }

// Empty input is a bare destination of length 0, not a failure; 32 nested parentheses pass, while
// 33 go over maxDestParens.
TEST(ParseLinkDest, Forms) {
  struct Case {
    std::string text;
    size_t want;
  } cases[] = {
      {"<a b>x", 5},
      {"<>", 2},
      {"<a\\>b>", 6},
      {"<a\nb>", fail},
      {"<a<b>", fail},
      {"<abc", fail},
      {"/url rest", 4},
      {"", 0},
      {"a(b)c)d", 5},
      {"a(b", fail},
      {"a\\(b", 4},
      {"a\x7f", 1},
      {"\xc3\xa9x y", 3},
      {"a\tb", 1},
      {std::string(32, '(') + std::string(32, ')'), 64},
      {std::string(33, '(') + std::string(33, ')'), fail},
  };
  for (const auto& c : cases) EXPECT_EQ(orFail(parseLinkDest(c.text, 0)), c.want) << c.text;
}

// A blank line, with only spaces and tabs between two line feeds, stops a title, and a '(' title
// refuses an unescaped '('.
TEST(ParseLinkTitle, Forms) {
  struct Case {
    std::string_view text;
    size_t want;
  } cases[] = {
      {"\"t\" x", 3},   {"'t'", 3},        {"(t)", 3},      {"(a(b)", fail},
      {"(a\\(b)", 6},   {"\"a\\\"b\"", 6}, {"\"a\nb\"", 5}, {"\"a\n \t\nb\"", fail},
      {"\"open", fail}, {"x", fail},       {"", fail},
  };
  for (const auto& c : cases) EXPECT_EQ(orFail(parseLinkTitle(c.text, 0)), c.want) << c.text;
}

TEST(PositionScanners, SpacesAndOneLineEnd) {
  EXPECT_EQ(skipSpaces(" \t x", 0), 3u);
  EXPECT_EQ(skipSpNl("  \n  x", 0), 5u);
  // skipSpNl crosses at most one line feed, so it stops at 2, on the second one.
  EXPECT_EQ(skipSpNl(" \n\n x", 0), 2u);
  EXPECT_EQ(orFail(eolOrEnd("a  ", 1)), 3u);
  EXPECT_EQ(orFail(eolOrEnd("a \nb", 1)), 3u);
  EXPECT_EQ(orFail(eolOrEnd("a b", 1)), fail);
}

}  // namespace
}  // namespace quill::markdown
