/*
 * Renders the line changes from text::lineChanges as unified diff text: a header naming the path,
 * then hunks that group nearby changes with three lines of context on each side, each opened by an
 * "@@" line of old and new ranges.
 */
#include "core/cmd/quillmd/diff.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <vector>

#include "core/text/linediff.h"

namespace quillmd {

namespace {

// Changes with at most 2 * context unchanged lines between them share one hunk.
constexpr ptrdiff_t context = 3;

// Takes a half-open range of line indices: start 4 and end 5 gives "5", end 7 gives "5,3", and end
// 4 gives "4,0".
void appendRange(std::string& out, ptrdiff_t start, ptrdiff_t end) {
  // As diff prints them: "l" for one line, and for none the line before.
  if (end - start == 1) {
    out += std::to_string(start + 1);
  } else {
    out += std::to_string(end == start ? start : start + 1);
    out += ',';
    out += std::to_string(end - start);
  }
}

void appendLine(std::string& out, char mark, std::string_view line) {
  out += mark;
  out += line;
  // Only a last line lacks a line feed.
  if (!line.ends_with('\n')) out += "\n\\ No newline at end of file\n";
}

}  // namespace

std::string unifiedDiff(std::string_view path, std::string_view before, std::string_view after) {
  if (before == after) return {};
  std::vector<std::string_view> a = text::splitLines(before), b = text::splitLines(after);
  const ptrdiff_t n = std::ssize(a);
  std::vector<text::lineChange> changes = text::lineChanges(a, b);

  // An absolute path names one file for both sides already; "a//notes/x.md"
  // would name none.
  bool rooted = std::filesystem::path(path).has_root_path();
  std::string out = rooted ? "--- " : "--- a/";
  out += path;
  out += rooted ? "\n+++ " : "\n+++ b/";
  out += path;
  out += '\n';
  for (size_t h = 0; h < changes.size();) {
    // A hunk takes the changes whose contexts overlap or touch.
    size_t last = h;
    // A change ending at a1 = 5 and the next starting at a0 = 11 leave a gap of 6, so they join.
    while (last + 1 < changes.size() && changes[last + 1].a0 - changes[last].a1 <= 2 * context)
      ++last;
    ptrdiff_t aStart = std::max<ptrdiff_t>(0, changes[h].a0 - context);
    ptrdiff_t aEnd = std::min(n, changes[last].a1 + context);
    // Leading context lines are equal on both sides, so b starts as many lines earlier.
    ptrdiff_t bStart = changes[h].b0 - (changes[h].a0 - aStart);
    ptrdiff_t bEnd = changes[last].b1 + (aEnd - changes[last].a1);
    out += "@@ -";
    appendRange(out, aStart, aEnd);
    out += " +";
    appendRange(out, bStart, bEnd);
    out += " @@\n";
    ptrdiff_t at = aStart;
    for (; h <= last; ++h) {
      const text::lineChange& c = changes[h];
      for (; at < c.a0; ++at) appendLine(out, ' ', a[at]);
      for (ptrdiff_t i = c.a0; i < c.a1; ++i) appendLine(out, '-', a[i]);
      for (ptrdiff_t j = c.b0; j < c.b1; ++j) appendLine(out, '+', b[j]);
      at = c.a1;
    }
    for (; at < aEnd; ++at) appendLine(out, ' ', a[at]);
  }
  return out;
}

}  // namespace quillmd
