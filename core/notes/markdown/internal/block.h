// The block layer of the notes Markdown parser: cuts a text into lines and
// builds the tree of blocks (quotes, lists, items, paragraphs, headings, code,
// thematic breaks, HTML, tables, verbatim blocks) in one pass over the lines.
// Inline content stays raw text in the tree for the inline layer.
//
// Trees refer to pieces of their input: a node's line texts are views into
// the parsed text, except text the parse had to rewrite (tab expansion,
// joined setext headings, normalised task markers), which the document node
// owns. The tree is valid while the parsed text is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/notes/markdown/internal/bytes.h"
#include "core/notes/markdown/internal/store.h"
#include "core/notes/markdown/markdown.h"

namespace quill::markdown {

// Kinds that add a nesting level: block quote, list, item.
bool isContainer(nodeKind k);
// Kinds that take raw lines: paragraph, code, HTML, unknown, table.
bool acceptsLines(nodeKind k);
// A document, quote or item holds anything but an item; a list holds only
// items; nothing else has children.
bool canContain(nodeKind parent, nodeKind child);
// First non-space bytes that may start a block; any other byte (on a line not
// indented by 4 or more columns) means no starter needs to be tried.
bool maybeSpecial(char b);

// Parses text into a tree, kept in store, whose blocks are all closed; returns
// its document node. depth is the nesting level of the document; the nesting
// limit counts from it. Never fails.
node* parseBlocks(blockStore& store, std::string_view text, int64_t depth);

// A block tree with the memory it lives in; reads like a pointer to its
// document node.
struct blockTree {
  std::unique_ptr<blockStore> store;
  node* root = nullptr;

  node* operator->() const { return root; }
  node& operator*() const { return *root; }
};
// The same, for a tree of its own.
blockTree parseBlocks(std::string_view text, int64_t depth);

// What an open block makes of the current line (parser::cont).
enum contResult : int {
  contMatched = 0,    // the block goes on; its last child is asked next
  contUnmatched = 1,  // the block does not go on; the line belongs to its parent
  contLineDone = 2,   // the line is dealt with completely (a closing fence)
};

// What a block starter did with the current line.
enum startResult : int {
  startNone = 0,       // does not apply; the parser is as it was
  startContainer = 1,  // opened a block quote or an item: more may start on the line
  startLeaf = 2,       // opened a leaf block or used the line up: nothing more starts
};

// State of one parse. The starters and finalisers read and move it directly.
struct parser {
  explicit parser(blockStore& s) : store(s) {}

  blockStore& store;
  node* doc = nullptr;
  node* tip = nullptr;          // innermost open block
  node* oldtip = nullptr;       // tip when the current line began
  node* lastMatched = nullptr;  // innermost block the current line continued
  std::string_view ln;          // the current line
  size_t offset = 0;            // bytes of ln consumed
  int64_t column = 0;           // visual column at offset
  size_t nextNonspace = 0;      // first byte at or after offset that is not space or tab
  int64_t nextNonspaceColumn = 0;
  int64_t indent = 0;       // nextNonspaceColumn - column
  bool indented = false;    // indent >= 4
  bool blank = false;       // only spaces and tabs remain
  bool partialTab = false;  // the tab at offset is partly consumed
  bool allClosed = true;
  bool lineConsumed = false;  // a starter used the whole line
  int64_t lineNo = 0;

  // One line, in three steps: the open blocks it continues, the blocks it
  // opens, and where its text goes.
  void incorporateLine(std::string_view line);
  // The innermost block the line continues, or none when a closing fence
  // used the line up.
  node* continueOpenBlocks();
  // Tries the starters on the rest of the line; returns the new container.
  node* openNewBlocks(node* container);
  void addTextToContainer(node* container);
  void advanceOffset(int64_t count, bool columns);
  void advanceToEnd();
  void findNextNonspace();
  void advanceNextNonspace();
  node* addChild(nodeKind kind);
  void closeUnmatchedBlocks();
  contResult cont(node* n);
  void addLine();
  void afterAddLine(node* n);
  void finalize(node* n);
  // Records the current line as the last line of n and its ancestors.
  void touch(node* n);
  bool nonInterrupting(const node* container) const;
  // Keeps s alive as long as the tree and returns a view of it.
  std::string_view own(std::string_view s) { return store.keep(s); }

  // The byte at i, or 0 past the end of the line.
  char peek(size_t i) const { return i < ln.size() ? ln[i] : '\0'; }
  // The current line from the first non-space byte on.
  std::string_view rest() const { return ln.substr(nextNonspace); }
};

}  // namespace quill::markdown
