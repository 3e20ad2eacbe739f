#include "core/notes/lsp/internal/positions.h"

#include <gtest/gtest.h>

namespace quill::lsp {
namespace {

// "é" is two bytes and one UTF-16 unit; "𝄞" (U+1D11E) four bytes and two
// units; "\xff" is one invalid byte, one character in either encoding.
constexpr std::string_view text =
    "a\xc3\xa9\xf0\x9d\x84\x9e"
    "b\r\nx\xff y\n\nlast";

TEST(Positions, OffsetsAndPositionsBothWays) {
  lineMap lines(text);
  struct row {
    size_t offset;
    position utf16, utf8;
  } rows[] = {
      {0, {0, 0}, {0, 0}},  {1, {0, 1}, {0, 1}},  {3, {0, 2}, {0, 3}},  {7, {0, 4}, {0, 7}},
      {8, {0, 5}, {0, 8}},  {10, {1, 0}, {1, 0}}, {12, {1, 2}, {1, 2}}, {13, {1, 3}, {1, 3}},
      {15, {2, 0}, {2, 0}}, {16, {3, 0}, {3, 0}}, {20, {3, 4}, {3, 4}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.offset);
    EXPECT_EQ(lines.Position(text, r.offset, encoding::utf16), r.utf16);
    EXPECT_EQ(lines.Position(text, r.offset, encoding::utf8), r.utf8);
    EXPECT_EQ(lines.Offset(text, r.utf16, encoding::utf16), r.offset);
    EXPECT_EQ(lines.Offset(text, r.utf8, encoding::utf8), r.offset);
  }
}

TEST(Positions, ClampedRatherThanRefused) {
  lineMap lines(text);
  struct row {
    position p;
    encoding e;
    size_t offset;
  } rows[] = {
      {{0, 99}, encoding::utf16, 8},  // past the line: before its CR LF
      {{0, 3}, encoding::utf16, 3},   // between a surrogate pair's halves
      {{0, 2}, encoding::utf8, 1},    // inside "é"'s bytes
      {{2, 5}, encoding::utf16, 15},  // an empty line
      {{9, 0}, encoding::utf16, 20},  // past the last line: the end
      {{-1, 4}, encoding::utf16, 0},  // before the first
      {{3, -2}, encoding::utf8, 16},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.p.line * 100 + r.p.character);
    EXPECT_EQ(lines.Offset(text, r.p, r.e), r.offset);
  }
  EXPECT_EQ(lines.Position(text, 99, encoding::utf16), (position{3, 4}));
  EXPECT_EQ(lines.Position(text, 5, encoding::utf16), (position{0, 2})) << "inside 𝄞";
}

TEST(Positions, LinesOfTextsWithAndWithoutFinalLineFeed) {
  EXPECT_EQ(lineMap("").Lines(), 1u);
  EXPECT_EQ(lineMap("a\n").Lines(), 2u);
  lineMap lines(text);
  EXPECT_EQ(lines.LineEnd(text, 0), 8u);
  EXPECT_EQ(lines.LineEnd(text, 3), text.size());
  EXPECT_EQ(lines.LineOf(9), 0u) << "the LF ends its line";
  EXPECT_EQ(lines.LineOf(10), 1u);
}

}  // namespace
}  // namespace quill::lsp
