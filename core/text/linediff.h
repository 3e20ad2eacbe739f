// Where two texts differ, line by line: the changes of a short edit from one
// to the other, for the diffs `quillmd fmt -d` prints and for the edits a
// language server sends to turn a note into its canonical form.
//
//   std::vector<std::string_view> a = text::splitLines("a\nb\nc\n");
//   std::vector<std::string_view> b = text::splitLines("a\nB\nc\n");
//   for (const text::lineChange& c : text::lineChanges(a, b)) ...
//   // one change: {a0 1, a1 2, b0 1, b1 2}, line "b\n" gives way to "B\n"
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace text {

// The lines of a text: bytes up to and including each line feed (a CR
// before it is part of the line), and the bytes after the last one, if any.
std::vector<std::string_view> splitLines(std::string_view text);

// One place where two sequences of lines differ: lines [a0, a1) of the first
// give way to lines [b0, b1) of the second.
struct lineChange {
  ptrdiff_t a0, a1, b0, b1;
  friend bool operator==(const lineChange&, const lineChange&) = default;
};

// The changes that turn a into b, in order, none empty, none touching the
// next. The edit is a shortest one (Myers' algorithm) as long as finding it
// stays cheap; when the texts differ too much for that, as a note rewritten
// throughout, it may be longer than needed but is still exact, and the time
// stays near linear in the number of lines. Each run of changed lines sits
// where diff -u puts it among the equal placements.
std::vector<lineChange> lineChanges(std::span<const std::string_view> a,
                                    std::span<const std::string_view> b);

}  // namespace text
