// The block parse, one line at a time and never back over an earlier one:
// a line first continues the open blocks it still belongs to (cont), then
// may open new ones (block_start.cc), and the rest of it goes to the deepest
// block that takes lines; the blocks it did not continue are closed and
// finished (block_close.cc). Lines are cut as they are read, and their inline
// text stays raw for the inline parser.
#include "core/notes/markdown/internal/block.h"

#include <cstring>

#include "core/notes/markdown/internal/block_close.h"
#include "core/notes/markdown/internal/block_start.h"
#include "core/notes/markdown/internal/block_verbatim.h"
#include "core/notes/markdown/internal/work.h"

namespace quill::markdown {

bool isContainer(nodeKind k) { return k == kindBlockQuote || k == kindList || k == kindItem; }

bool acceptsLines(nodeKind k) {
  return k == kindParagraph || k == kindCodeBlock || k == kindHTMLBlock || k == kindUnknown ||
         k == kindTable;
}

bool canContain(nodeKind parent, nodeKind child) {
  switch (parent) {
    case kindDocument:
    case kindBlockQuote:
    case kindItem:
      return child != kindItem;
    case kindList:
      return child == kindItem;
    default:
      return false;
  }
}

bool maybeSpecial(char b) {
  switch (b) {
    case '#':
    case '$':
    case '*':
    case '+':
    case '-':
    case ':':
    case '<':
    case '=':
    case '>':
    case '[':
    case '_':
    case '`':
    case '|':
    case '~':
      return true;
    default:
      return b >= '0' && b <= '9';
  }
}

void parser::advanceOffset(int64_t count, bool columns) {
  while (count > 0 && offset < ln.size()) {
    work::count(work::lineBytes);
    if (ln[offset] == '\t') {
      if (columns) {
        int64_t w = 4 - column % 4;
        int64_t used = count < w ? count : w;
        partialTab = count < w;
        column += used;
        if (!partialTab) offset++;
        count -= used;
      } else {
        partialTab = false;
        column += 4 - column % 4;
        offset++;
        count--;
      }
    } else {
      partialTab = false;
      offset++;
      column++;
      count--;
    }
  }
}

void parser::advanceToEnd() { advanceOffset(static_cast<int64_t>(ln.size() - offset), false); }

void parser::findNextNonspace() {
  size_t i = offset;
  int64_t col = column;
  while (i < ln.size()) {
    work::count(work::lineBytes);
    if (ln[i] == ' ') {
      col++;
    } else if (ln[i] == '\t') {
      col += 4 - col % 4;
    } else {
      break;
    }
    i++;
  }
  nextNonspace = i;
  nextNonspaceColumn = col;
  blank = i == ln.size();
  indent = col - column;
  indented = indent >= 4;
}

void parser::advanceNextNonspace() {
  offset = nextNonspace;
  column = nextNonspaceColumn;
  partialTab = false;
}

node* parser::addChild(nodeKind kind) {
  while (!canContain(tip->kind, kind)) finalize(tip);
  node* n = store.newNode();
  n->kind = kind;
  n->parent = tip;
  n->startLine = lineNo;
  n->depth = tip->depth + (isContainer(kind) ? 1 : 0);
  store.append(tip->kids, n);
  tip = n;
  touch(n);
  return n;
}

void parser::touch(node* n) {
  for (; n && n->endLine != lineNo; n = n->parent) {
    work::count(work::continuations);
    n->endLine = lineNo;
  }
}

void parser::closeUnmatchedBlocks() {
  if (allClosed) return;
  while (oldtip != lastMatched) {
    node* up = oldtip->parent;
    finalize(oldtip);
    oldtip = up;
  }
  allClosed = true;
}

bool parser::nonInterrupting(const node* container) const {
  return container->kind != kindParagraph && (allClosed || blank || tip->kind != kindParagraph);
}

// A closing fence: up to 3 columns in, a run of the fence character at least
// as long as the opening one, then only spaces and tabs.
static bool isClosingFence(const parser& p, const node* n) {
  if (p.indent > 3 || p.peek(p.nextNonspace) != n->fenceChar) return false;
  size_t i = p.nextNonspace;
  while (i < p.ln.size() && p.ln[i] == n->fenceChar) i++;
  work::count(work::lineBytes, i - p.nextNonspace);
  return static_cast<int64_t>(i - p.nextNonspace) >= n->fenceLen && isBlank(p.ln.substr(i));
}

contResult parser::cont(node* n) {
  switch (n->kind) {
    case kindDocument:
    case kindList:
      return contMatched;
    case kindHeading:
    case kindThematicBreak:
      return contUnmatched;
    case kindBlockQuote:
      if (indented || peek(nextNonspace) != '>') return contUnmatched;
      advanceNextNonspace();
      // Past the '>' and a space after it, one column each: a line of many
      // nested quotes is mostly this step. A tab after it counts in columns.
      offset++;
      column++;
      if (peek(offset) == ' ') {
        offset++;
        column++;
      } else if (peek(offset) == '\t') {
        advanceOffset(1, true);
      }
      return contMatched;
    case kindItem:
      if (blank) {
        if (n->kids.empty()) return contUnmatched;
        advanceNextNonspace();
        return contMatched;
      }
      if (indent >= n->markerOffset + n->padding) {
        advanceOffset(n->markerOffset + n->padding, true);
        return contMatched;
      }
      return contUnmatched;
    case kindParagraph:
    case kindTable:
      return blank ? contUnmatched : contMatched;
    case kindCodeBlock:
      if (n->fenced) {
        if (isClosingFence(*this, n)) {
          touch(n);
          finalize(n);
          return contLineDone;
        }
        for (int64_t i = n->fenceOffset; i > 0 && isSpaceTab(peek(offset)); i--)
          advanceOffset(1, true);
        return contMatched;
      }
      if (indent >= 4) {
        advanceOffset(4, true);
        return contMatched;
      }
      if (blank) {
        advanceNextNonspace();
        return contMatched;
      }
      return contUnmatched;
    case kindHTMLBlock:
      return blank && n->htmlType >= 6 ? contUnmatched : contMatched;
    case kindUnknown:
      return contUnknown(*this, n);
  }
  return contUnmatched;
}

void parser::addLine() {
  std::string_view text = ln.substr(offset);
  if (partialTab) {
    offset++;
    std::string s(static_cast<size_t>(4 - column % 4), ' ');
    s.append(ln.substr(offset));
    text = own(s);
  }
  if (tip->kind == kindParagraph) {
    text = trimLeftST(text);
  } else if (tip->kind == kindHTMLBlock || tip->kind == kindUnknown) {
    std::string buf;
    std::string_view expanded = expandLeadingTabs(text, column, buf);
    if (expanded.data() != text.data()) text = own(expanded);
  }
  store.append(tip->lines, text);
  // Blank lines end no block, except inside fenced code, which keeps them.
  if (!isBlank(text) || (tip->kind == kindCodeBlock && tip->fenced)) touch(tip);
}

void parser::afterAddLine(node* n) {
  if (n->kind == kindHTMLBlock) {
    if (htmlBlockEnds(n->htmlType, ln.substr(offset))) finalize(n);
  } else if (n->kind == kindUnknown) {
    afterUnknownLine(*this, n);
  }
}

void parser::finalize(node* n) {
  work::count(work::closings, 1 + n->lines.size());
  node* up = n->parent;
  blockStore::work(n).open = false;
  switch (n->kind) {
    case kindList:
      finalizeList(n);
      break;
    case kindItem:
      finalizeItem(*this, n);
      break;
    case kindParagraph:
      finalizePara(*this, n);  // may remove n from the tree
      break;
    case kindCodeBlock:
      if (!n->fenced) {
        trimTrailingBlank(n->lines);
      } else if (!n->lines.empty()) {
        n->info = trimST(n->lines.front());
        blockStore::dropFront(n->lines, 1);
      }
      break;
    case kindHTMLBlock:
    case kindUnknown:
      trimTrailingBlank(n->lines);
      for (auto& l : blockStore::entries(n->lines)) l = trimRightST(l);
      break;
    default:
      break;
  }
  tip = up;
}

// The three steps of incorporateLine are compiled into it: as calls of their
// own they cost the block parse of a large note about 2.5%.
[[gnu::always_inline]] inline node* parser::continueOpenBlocks() {
  node* container = doc;
  for (node* last; (last = container->lastChild()) && blockStore::work(last).open;) {
    work::count(work::continuations);
    findNextNonspace();
    contResult r = cont(last);
    if (r == contLineDone) return nullptr;
    if (r == contUnmatched) break;
    container = last;
  }
  return container;
}

[[gnu::always_inline]] inline node* parser::openNewBlocks(node* container) {
  for (;;) {
    findNextNonspace();
    if (!indented && (blank || !maybeSpecial(ln[nextNonspace]))) {
      advanceNextNonspace();
      return container;
    }
    startResult r = startNone;
    for (blockStart start : blockStarts) {
      work::count(work::starts);
      if ((r = start(*this, container)) != startNone) break;
    }
    if (r == startNone) {
      advanceNextNonspace();
      return container;
    }
    container = tip;
    if (r == startLeaf) return container;
  }
}

[[gnu::always_inline]] inline void parser::addTextToContainer(node* container) {
  // A lazy continuation line: the paragraph goes on although the blocks
  // around it did not match.
  if (!allClosed && !blank && tip->kind == kindParagraph) {
    addLine();
    return;
  }
  closeUnmatchedBlocks();
  // The line belongs to the container (a list is continued by every line;
  // only its items say where it ends).
  if (!isBlank(ln) && container->kind != kindList) touch(container);
  if (blank && container->lastChild())
    blockStore::work(container->lastChild()).lastLineBlank = true;
  bool lastBlank =
      blank &&
      !(container->kind == kindBlockQuote ||
        (container->kind == kindCodeBlock && container->fenced) ||
        (container->kind == kindItem && container->kids.empty() && container->startLine == lineNo));
  for (node* n = container; n; n = n->parent) {
    work::count(work::continuations);
    blockStore::work(n).lastLineBlank = lastBlank;
  }
  if (lineConsumed) return;
  if (acceptsLines(container->kind)) {
    addLine();
    afterAddLine(container);
  } else if (offset < ln.size() && !blank) {
    addChild(kindParagraph);
    advanceNextNonspace();
    addLine();
  }
}

void parser::incorporateLine(std::string_view line) {
  oldtip = tip;
  offset = 0;
  column = 0;
  blank = partialTab = lineConsumed = false;
  lineNo++;
  ln = line;
  work::count(work::lines);

  node* container = continueOpenBlocks();
  if (!container) return;
  allClosed = container == oldtip;
  lastMatched = container;
  // The lines of code, HTML and verbatim blocks are never read for starts.
  if (container->kind != kindCodeBlock && container->kind != kindHTMLBlock &&
      container->kind != kindUnknown)
    container = openNewBlocks(container);
  addTextToContainer(container);
}

node* parseBlocks(blockStore& store, std::string_view text, int64_t depth) {
  node* doc = store.newNode();
  doc->depth = depth;
  parser p{store};
  p.doc = p.tip = doc;
  // Lines are cut as they are read: a list of them first would cost more than
  // the block parse of a plain note.
  const char* at = text.data();
  const char* end = at + text.size();
  while (at < end) {
    auto* lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    const char* stop = lf ? lf : end;
    p.incorporateLine(std::string_view(at, static_cast<size_t>(stop - at)));
    at = stop + 1;
  }
  while (p.tip) p.finalize(p.tip);
  return doc;
}

blockTree parseBlocks(std::string_view text, int64_t depth) {
  blockTree t{std::make_unique<blockStore>()};
  t.root = parseBlocks(*t.store, text, depth);
  return t;
}

}  // namespace quill::markdown
