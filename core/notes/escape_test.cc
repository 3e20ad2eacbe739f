/*
 * Checks EscapeMarkdown on a table of inputs: empty text, other Markdown marks left alone, doubled
 * backslashes, and arbitrary bytes.
 */
#include "core/notes/escape.h"

#include <gtest/gtest.h>

using namespace std::literals;
using quill::notes::EscapeMarkdown;

namespace {

TEST(NotesEscape, Table) {
  struct {
    std::string_view in, want;
  } cases[] = {
      {"a[b]\\c", "a\\[b\\]\\\\c"},
      {"", ""},
      {"plain *text* _here_", "plain *text* _here_"},
      {"\\\\", "\\\\\\\\"},  // each backslash once, inserted ones not again
      {"[]", "\\[\\]"},
      {"\xff[\0]"sv, "\xff\\[\0\\]"sv},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeMarkdown(c.in), c.want) << c.in;
}

}  // namespace
