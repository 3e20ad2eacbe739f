// Internal to the inline level: the parser state shared by the scanning loop
// (inline.cc), emphasis resolution (emphasis.cc), autolinks and raw HTML
// (autolink.cc) and links and images (link.cc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/notes/markdown/internal/inline.h"

namespace quill::markdown {

// One run of '*', '_' or '~' that may still open or close.
struct delim {
  uint8_t cc;
  int num;   // characters not yet matched
  int orig;  // length as scanned
  inl* node;
  bool canOpen;
  bool canClose;
  delim* prev;
  delim* next;
};

// A "[" or "![" waiting for its "]".
struct bracket {
  inl* node;
  bool image;
  delim* prevDelim;
  size_t idx;
};

// The pieces of a parenthesised link tail "(dest 'title')".
struct linkTail {
  size_t end;  // just past the ")"
  std::string_view dest;
  std::string_view title;
};

// Parses "(...)" at open, the offset of a "(".
std::optional<linkTail> parseLinkTail(std::string_view input, size_t open);

// The working lists of inline parses that run one after another (the
// paragraphs of a note): reused, so that a parse does not allocate lists of
// its own. Delimiter records are not reused; they accumulate until the
// scratch goes.
struct inlScratch {
  std::vector<bracket> brackets;
  std::vector<std::pair<size_t, size_t>> tickRuns;
  std::vector<size_t> tickNext;
  pool<delim, 16, 256> delims;
};

struct inlParser {
  std::string_view input;
  size_t pos = 0;
  size_t textStart = 0;  // the first byte no node covers yet
  bool flat;
  bool cell;
  inl* root;
  delim* lastDelim = nullptr;
  inlScratch& scratch;
  std::vector<bracket>& brackets;
  size_t linkFloor = 0;
  bool tooDeep = false;
  // Every backtick run as (length, start offset), ordered by length, then
  // offset: the runs of one length form one group.
  std::vector<std::pair<size_t, size_t>>& tickRuns;
  // tickNext[g], for the first run g of a group: how far the search for
  // closing runs of that length has advanced (an index into tickRuns).
  std::vector<size_t>& tickNext;
  bool ticksBuilt = false;
  bool noCommentEnd = false;
  bool noPIEnd = false;
  bool noCDATAEnd = false;
  bool noDeclEnd = false;
  inlStore& store;  // where the nodes go; it outlives the parser

  inlParser(inlStore& store, inlScratch& scratch, std::string_view input, bool cell, bool flat);

  // The scanning loop: plain text is skipped, and each special byte goes to
  // its handler, which moves pos (and textStart when it made a node).
  void run();
  void handleNewline();
  void handleBackslash();
  void handleBacktick();
  void handleDelimRun();
  void handleOpenBracket();
  void handleBang();
  void handleCloseBracket();
  void handleLeftAngle();
  // Adds the text between textStart and pos as a node.
  void flush() {
    if (textStart < pos) addText(input.substr(textStart, pos - textStart));
  }
  // Links the children lists of the whole tree; returns the top-level nodes.
  inlList finish();

  inl* newNode(inlKind kind) { return store.newNode(kind); }
  inl* textNode(std::string_view s) {
    inl* n = newNode(inlText);
    n->src = s;
    return n;
  }
  inl* breakNode(int8_t n) {
    inl* b = newNode(inlHardBreak);
    b->n = n;
    return b;
  }
  void appendNode(inl* node);
  void addText(std::string_view s) {
    if (!s.empty()) appendNode(textNode(s));
  }
  void insertAfter(inl* ref, inl* node);
  void unlink(inl* node);
  // Moves the nodes first..last (a range of root's list) under container and
  // gives it its depth.
  void adopt(inl* container, inl* first, inl* last);
  delim* newDelim() { return scratch.delims.take(); }
  void removeDelim(delim* d);
  void finishKids(inl* node);

  // Code spans.
  void buildTicks();
  std::optional<size_t> findTickClose(size_t k, size_t from);
  inl* codeNode(std::string_view whole, std::string_view content);

  // Emphasis (emphasis.cc).
  void processEmphasis(delim* bottom);

  // Autolinks and raw HTML (autolink.cc): the node starting at the "<" at
  // pos and the offset just past it.
  struct angled {
    size_t end;
    inl* node;
  };
  angled angle(size_t at);

  // Links and images (link.cc).
  size_t closeBracket();
  void popBracket();
};

}  // namespace quill::markdown
