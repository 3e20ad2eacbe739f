// The inline level of the notes Markdown parser: turns the inline text of one
// paragraph, heading or table cell (lines joined with LF) into a tree of
// inline nodes: text, code spans, raw HTML, autolinks, emphasis, strong
// emphasis, strikethrough, inline links, images and line breaks.
//
// The dialect has no reference links and no entity references, and nothing is
// decoded: backslash escapes are recognised but stay in the text, and every
// node keeps the exact piece of input it came from, so that the canonical
// writer (format_inline.h) can re-emit source text. No input is rejected.
//
// Nodes refer into the input: a tree is valid while its input is. Containers
// nest at most maxInlineDepth deep; deeper text is parsed again without
// emphasis, links and images. The cost in time and memory is linear in the
// size of the text, whatever its shape.
//
//   inlTree t = ParseInline("*a* [b](c)");
//   for (const inl* n : t.nodes()) ...
//
// The node types are in markdown.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/notes/markdown/internal/bytes.h"
#include "core/notes/markdown/internal/store.h"
#include "core/notes/markdown/markdown.h"

namespace quill::markdown {

// Containers (emphasis, links) nested deeper than this make the parser start
// again in flat mode.
constexpr int maxInlineDepth = 16;

// Where inline trees live: nodes, one array per list of siblings, their
// extra texts and the few texts that had to be rewritten. One store may hold
// many trees (a Document keeps all of its trees in one); everything goes
// when it does.
struct inlStore {
  arena memory;  // node arrays and rewritten texts
  pool<inlAux, 4, 256> auxPool;

  inl* nodes(size_t count) { return static_cast<inl*>(memory.take(count * sizeof(inl))); }
  inlAux* newAux() { return auxPool.take(); }
  // Keeps a copy of s for the life of the store.
  std::string_view keep(std::string_view s) { return memory.keep(s); }
};

// How the library builds what readers see read-only: the fields of an
// inline node that its accessors read, and a list of nodes that lie one
// after another.
struct inlAccess {
  // A leaf: its text as typed, and the extra texts of code spans, autolinks,
  // links and images.
  static void setSource(inl& n, std::string_view src, const inlAux* aux) {
    n.size_ = src.size();
    n.at_ = src.data();
    n.aux_ = aux;
  }
  // A container: its count children from kids on.
  static void setKids(inl& n, const inl* kids, size_t count, const inlAux* aux) {
    n.size_ = count;
    n.at_ = kids;
    n.aux_ = aux;
  }
  static inlList list(const inl* first, size_t size) { return inlList(first, size); }
};

// Parses input as inline text into store, which keeps the nodes, with
// working lists from scratch (inline_parser.h); returns the top-level nodes.
// cell selects table-cell mode, in which "\|" inside a code span stands for
// "|".
struct inlScratch;
inlList parseInlines(inlStore& store, inlScratch& scratch, std::string_view input, bool cell);

// The inline text of a paragraph: its lines joined with LF, trailing spaces
// and tabs of the whole removed. A single line is returned as it is; more are
// joined in buf.
std::string_view inlineText(lineSpan lines, std::string& buf);

// Whether the run input[start, end) of c ('*', '_' or '~') may open or close
// emphasis, by the Unicode character on either side (invalid UTF-8 counts as
// U+FFFD, a symbol).
struct flanks {
  bool canOpen;
  bool canClose;
};
flanks flanking(std::string_view input, size_t start, size_t end, char c);

}  // namespace quill::markdown
