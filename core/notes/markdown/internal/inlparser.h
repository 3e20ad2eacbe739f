// Internal to the inline level: the parser state shared by the scanning loop
// (inline.cc), emphasis resolution (emphasis.cc), autolinks and raw HTML
// (autolink.cc) and links and images (link.cc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/notes/markdown/internal/inline.h"

namespace quill::markdown {

// One run of '*', '_' or '~' that may open or close. A run gets a node of
// its own only when emphasis takes characters from it, or when it is one of
// a few runs in a stretch of text. Until then it is part of the text after
// the last node, or of a lazy node: a text node of the unfinished list that
// stands for its text as the parse will finally give it (text nodes and a
// node per run), which the runs in it point to. So pending openers cost a
// record each and no node, and text nested far beyond the limit is given up
// before it costs much memory.
struct delim {
  size_t start;  // offset of the run
  delim* prev;   // the list of runs that may still open or close
  delim* next;
  inl* node;     // the run's own node, or its lazy node; null after the last node
  int num;       // characters not yet matched
  int orig;      // length as scanned
  uint32_t idx;  // its place in inlScratch::delims
  uint8_t cc;
  bool canOpen;
  bool canClose;
  bool lazy;  // node is a lazy node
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

// The records of a parse's runs, in source order, at fixed addresses: chunks
// of 256 that the next parse of the note uses again.
class delimStore {
 public:
  delim& operator[](size_t i) { return chunks_[i >> 8][i & 255]; }
  size_t size() const { return size_; }
  size_t capacity() const { return chunks_.size() << 8; }  // kept from parse to parse
  delim* push(const delim& d) {
    if (size_ == chunks_.size() << 8)
      chunks_.push_back(std::make_unique_for_overwrite<delim[]>(256));
    delim* slot = &(*this)[size_++];
    *slot = d;
    return slot;
  }
  void clear() { size_ = 0; }

 private:
  std::vector<std::unique_ptr<delim[]>> chunks_;
  size_t size_ = 0;
};

// The working lists of inline parses that run one after another (the
// paragraphs of a note): reused, so that a parse does not allocate lists of
// its own.
struct inlScratch {
  std::vector<bracket> brackets;
  std::vector<std::pair<size_t, size_t>> tickRuns;
  std::vector<size_t> tickNext;
  delimStore delims;
};

struct inlParser {
  std::string_view input;
  size_t pos = 0;
  size_t textStart = 0;  // the first byte no node covers yet
  bool flat;
  bool cell;
  inl* root;
  delim* lastDelim = nullptr;
  size_t firstLazy = SIZE_MAX;  // the first run ever put in a lazy node
  // The runs recorded since the last node, from scratch.delims[tailFirst] on;
  // the text before the first of them starts at tailFrom.
  size_t tailFirst = 0;
  size_t tailFrom = 0;
  // In a text of very many runs, closers are matched every 65,536 runs
  // (matchEarly), so that text nested too deep is given up before all of it
  // is recorded. This is the first run not yet seen as a closer, with the
  // bounds of the openers' search kept between calls, and the "[" that it
  // waits for when it found no opener after that "[".
  delim* unmatched = nullptr;
  delim* openersBottom[18] = {};
  inl* waitingOn = nullptr;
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
  // Ends the text before a node: the text between textStart and pos, with the
  // runs recorded since the last node.
  void flush() { closeText(pos); }
  // The same up to end (not below textStart).
  void closeText(size_t end);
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
  void insertAfter(inl* ref, inl* node);
  void insertBefore(inl* ref, inl* node);
  void unlink(inl* node);
  // Moves the nodes first..last (a range of root's list) under container and
  // gives it its depth.
  void adopt(inl* container, inl* first, inl* last);
  void removeDelim(delim* d);
  void finishKids(inl* node);

  // Lazy text (inline.cc).
  inl* ownNode(delim& d);  // a node of the run's own, which d now points to
  template <typename Emit>
  void runPieces(size_t from, size_t to, size_t first, size_t last, Emit&& emit);
  template <typename Emit>
  void textNodes(size_t from, size_t to, size_t first, size_t last, Emit&& emit);
  // The run's own node, split out of the text that holds it when it has
  // none yet.
  inl* runNode(delim* d) {
    if (d->node && !d->lazy) return d->node;
    return d->node ? splitRun(d) : tailRun(d);
  }
  inl* tailRun(delim* d);
  inl* splitRun(delim* d);
  size_t expandLazy(inl* lazy, size_t i);

  // Code spans.
  void buildTicks();
  std::optional<size_t> findTickClose(size_t k, size_t from);
  inl* codeNode(std::string_view whole, std::string_view content);

  // Emphasis (emphasis.cc): closers from cur on, up to the run last (all
  // when it is null), matched against openers above bottom. A closer with no
  // opener there is settled (bottoms keeps the bound, and it is dropped
  // unless it may open) when settle is set; otherwise matching stops at it.
  // Returns the run it stopped at (null at the end). processEmphasis matches
  // all above bottom, then drops them.
  delim* matchClosers(delim* cur, delim* bottom, delim* (&bottoms)[18], bool settle,
                      const delim* last = nullptr);
  void processEmphasis(delim* bottom);
  void matchEarly();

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
