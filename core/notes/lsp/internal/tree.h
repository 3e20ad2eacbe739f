// Where the parts of a note's parsed tree lie in its text, as the outline,
// folding, selection and hover handlers read them: the headings and the
// sections they head, the blocks that hold a line, and inline nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/notes/index/index.h"
#include "core/notes/lsp/internal/session.h"

namespace quill::lsp {

struct heading {
  int64_t level;
  std::string name;         // the text as shown (markdown::PlainText); an empty
                            // heading's markers ("##"), as the protocol wants a name
  size_t line, lastLine;    // from 0: its first line and its last (a setext underline)
  size_t textFrom, textTo;  // its text, in bytes of the note's text
  // Its section: from its line to the line before the next heading of its
  // level or higher, or to the note's last line.
  size_t sectionLastLine;
};

// The headings of note in order (its tree reads front matter as blank
// lines, so none is found there). entry is the note's entry in its folder's
// index, which knows where each heading's text starts; without it (or when
// it disagrees with the text) a heading's text is taken from its line's
// start.
std::vector<heading> Headings(const document& note, const noteindex::note* entry);

// The end of the text of a one-line heading that starts at from: its line's
// end less trailing blanks and a closing sequence of "#".
size_t HeadingTextEnd(const document& note, size_t from);

// The line just past the note's front matter (0 when it has none).
size_t FrontMatterLines(const document& note);

// The first line of a block (from 0). The parser numbers a setext heading
// and a table from the line that made them what they are, the underline and
// the delimiter row; their text starts above it.
size_t FirstLine(const document& note, const markdown::node& b);

// The blocks that hold line (from 0), outermost first, down to the
// innermost; empty on a line between blocks.
std::vector<const markdown::node*> BlocksAt(const document& note, size_t line);

// The bytes an inline node was parsed from, its markup included: a link's
// from its "[" to the end of its "(...)", an emphasis's with its
// delimiters. They lie in the tree's text, or in a copy the tree keeps of
// the lines of a paragraph inside a quote or an item, joined without their
// markers (inlineText maps both to the note's text). Breaks, and
// containers that hold only breaks, have none.
std::optional<std::string_view> InlineSource(const markdown::inl& i);

// Where the bytes of a block's inline text lie in the note's text: straight
// through FromTree, or, for the copy of a paragraph's lines, line by line.
class inlineText {
 public:
  inlineText(const document& note, const markdown::node& block);
  // The offsets in the note's text of v's first byte and of its end;
  // nullopt for a view of neither the tree's text nor the block's copy.
  std::optional<std::pair<size_t, size_t>> Span(std::string_view v) const;

 private:
  std::optional<size_t> offset(const char* p) const;

  const document& note_;
  struct line {
    size_t at;  // in the copy
    std::string_view source;
  };
  const char* copy_ = nullptr;  // the copy's first byte, when it has one
  size_t size_ = 0;
  std::vector<line> lines_;
};

}  // namespace quill::lsp
