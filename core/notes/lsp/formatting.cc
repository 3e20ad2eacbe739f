// Formatting as edits: markdown::Format of the note's whole text, sent as
// the line changes that turn the text into it, so that the client keeps
// its cursor, its marks and its undo history where nothing changed. Format
// keeps a note's line ends (CR LF when its first line ends so), and so do
// the edits.
//
// A range is formatted as part of the whole: the note is formatted whole,
// and only the changes that touch the top-level blocks the range touches
// are sent, so that formatting a range never gives what formatting the
// note would not.
#include <algorithm>
#include <string>
#include <vector>

#include "core/notes/lsp/internal/handlers.h"
#include "core/notes/lsp/internal/tree.h"
#include "core/text/linediff.h"

namespace quill::lsp {

namespace md = quill::markdown;

namespace {

struct formatted {
  std::vector<std::string_view> before, after;
  std::string text;  // what after's lines are views of
  std::vector<text::lineChange> changes;
};

void formatNote(const document& note, formatted& out) {
  out.text = md::Format(note.Text());
  out.before = text::splitLines(note.Text());
  out.after = text::splitLines(out.text);
  out.changes = text::lineChanges(out.before, out.after);
}

json::Value textEdit(const document& note, const formatted& f, const text::lineChange& c,
                     encoding e) {
  // Lines are whole, their line ends included, so every edit runs from a
  // line's start to a line's start (or the end of a note that lacks a
  // final line feed).
  auto offset = [&](ptrdiff_t line) {
    return line < std::ssize(f.before) ? note.Lines().LineStart(line) : note.Text().size();
  };
  std::string inserted;
  for (ptrdiff_t j = c.b0; j < c.b1; ++j) inserted += f.after[j];
  return json::Object{{"range", note.Range(offset(c.a0), offset(c.a1), e)},
                      {"newText", std::move(inserted)}};
}

}  // namespace

reply Formatting(session& s, const json::Value& params) {
  auto at = NoteOf(s, params);
  if (!at) return std::unexpected(at.error());
  const document& note = *at->second;
  formatted f;
  formatNote(note, f);
  json::Array out;
  for (const text::lineChange& c : f.changes) out.push_back(textEdit(note, f, c, s.enc));
  return out;
}

reply RangeFormatting(session& s, const json::Value& params) {
  auto at = NoteOf(s, params);
  if (!at) return std::unexpected(at.error());
  const document& note = *at->second;
  const json::Value* range = Member(params, "range");
  std::optional<position> start = range ? PositionOf(Member(*range, "start")) : std::nullopt;
  std::optional<position> end = range ? PositionOf(Member(*range, "end")) : std::nullopt;
  if (!start || !end) return std::unexpected(rpcError{errInvalidParams, "range is missing"});
  size_t from = note.Offset(*start, s.enc), to = note.Offset(*end, s.enc);
  if (from > to) std::swap(from, to);

  // The lines the range covers (a range that ends at a line's start does
  // not cover that line), widened to the top-level blocks they touch.
  const lineMap& lines = note.Lines();
  size_t first = lines.LineOf(from), last = lines.LineOf(to);
  if (last > first && to == lines.LineStart(last)) --last;
  size_t lo = first, hi = last;
  for (const md::node* b : note.Tree().root->kids) {
    if (b->startLine < 1) continue;
    size_t bFirst = FirstLine(note, *b), bLast = b->endLine - 1;
    if (bLast < first || bFirst > last) continue;
    lo = std::min(lo, bFirst);
    hi = std::max(hi, bLast);
  }

  formatted f;
  formatNote(note, f);
  json::Array out;
  for (const text::lineChange& c : f.changes) {
    // A change touches the lines when it replaces one of them, or inserts
    // among them or right after the last.
    bool touches =
        c.a0 < c.a1 ? c.a0 <= static_cast<ptrdiff_t>(hi) && c.a1 > static_cast<ptrdiff_t>(lo)
                    : c.a0 >= static_cast<ptrdiff_t>(lo) && c.a0 <= static_cast<ptrdiff_t>(hi) + 1;
    if (touches) out.push_back(textEdit(note, f, c, s.enc));
  }
  return out;
}

}  // namespace quill::lsp
