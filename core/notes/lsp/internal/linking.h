// What the link handlers share: what sits at a place in a note (a heading,
// a link, a footnote), how a link's destination is typed and retyped, and
// the edits of several notes gathered into one workspace edit.
//
// Places are byte offsets of the note's text, ranges [from, to).
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/notes/index/index.h"
#include "core/notes/lsp/internal/session.h"

namespace quill::lsp {

struct byteRange {
  size_t from = 0, to = 0;
  bool Holds(size_t offset) const { return from <= offset && offset < to; }
  friend bool operator==(const byteRange&, const byteRange&) = default;
};

// A heading of a note: its anchor (numbered as the index numbers it, so
// the i-th heading has the note's i-th index anchor), its text and its
// lines. n is the note's index entry, which says where a text the parser
// joined from several lines starts.
struct headingSpot {
  std::string anchor;
  std::string_view text;  // as typed (a setext heading's lines joined)
  byteRange textAt;       // its text in the note (setext: first line to last)
  byteRange lines;        // from its first line's start to its last line's end
};
std::vector<headingSpot> Headings(const document& d, const noteindex::note& n);
// The heading whose lines hold offset (their end included), as an index
// into hs.
std::optional<size_t> HeadingAt(const std::vector<headingSpot>& hs, size_t offset);

// The link whose bytes hold offset (the innermost, for an image in a link),
// or nullptr.
const noteindex::link* LinkAt(const noteindex::note& n, size_t offset);

// A footnote reference "[^label]" or the "[^label]" of a definition.
struct footnoteSpot {
  std::string_view label;
  bool definition = false;
  byteRange at;  // "[^label]"
  byteRange Label() const { return {at.from + 2, at.to - 1}; }
};
std::optional<footnoteSpot> FootnoteAt(const noteindex::note& n, size_t offset);
// The note's references and definitions of label, in the order of the text.
std::vector<footnoteSpot> Footnotes(const noteindex::note& n, std::string_view label);

// Where a link's destination holds its path and its fragment, as typed: the
// path up to "?" or "#", the fragment after "#" (absent without one).
byteRange TypedPath(std::string_view text, const noteindex::link& l);
std::optional<byteRange> TypedFragment(std::string_view text, const noteindex::link& l);

// A path or an anchor as a destination may hold it. With percent (the
// destination it replaces was typed with percent escapes), every byte a URL
// does not hold as it is is escaped, letters outside ASCII included;
// without, only what the destination cannot hold (blanks, controls, "%",
// "<", ">", "\", "(", ")", "#", "?") is.
std::string Typed(std::string_view s, bool percent);
// Whether a destination was typed with percent escapes.
bool HasEscapes(std::string_view typed);

// The path of target (from the root; "" is the root folder) relative to the
// folder of the note at from: "../b/c.md".
std::string RelativePath(std::string_view from, std::string_view target);

// Text edits of notes, written as a WorkspaceEdit: its `changes`, or
// `documentChanges` with the open notes' versions when the client takes
// them. An edit that overlaps one before it in its note is left out.
class workspaceEdit {
 public:
  void Add(const folder& f, const std::string& path, byteRange at, std::string text);
  bool Empty() const { return edits_.empty(); }
  json::Value JSON(const session& s) const;

 private:
  struct edit {
    byteRange at;
    std::string text;
  };
  std::map<std::pair<const folder*, std::string>, std::vector<edit>> edits_;
};

}  // namespace quill::lsp
