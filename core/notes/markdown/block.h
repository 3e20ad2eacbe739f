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
#include <forward_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/notes/markdown/source.h"

namespace quill::markdown {

enum nodeKind : uint8_t {
  kindDocument = 0,
  kindBlockQuote = 1,
  kindList = 2,
  kindItem = 3,
  kindParagraph = 4,
  kindHeading = 5,
  kindCodeBlock = 6,
  kindThematicBreak = 7,
  kindHTMLBlock = 8,
  kindUnknown = 9,
  kindTable = 10,
};

// What a kindUnknown block holds (its ukind).
enum : uint8_t {
  unknownFootnote = 1,
  unknownRefDef = 2,
  unknownMath = 3,
  unknownColonFence = 4,
};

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

// One block. Which fields mean something depends on kind.
struct node {
  nodeKind kind = kindDocument;
  bool open = true;                          // still takes lines
  node* parent = nullptr;                    // back reference; owns nothing
  std::vector<std::unique_ptr<node>> kids;   // child blocks in source order
  lineList lines;                            // leaf text; table body rows; heading text
  int64_t depth = 0;                         // nesting level
  bool lastLineBlank = false;
  int64_t startLine = 0;                     // 1-based; 0 for split-off definitions
  int64_t level = 0;                         // heading 1..6
  bool ordered = false;                      // list
  char delim = 0;                            // list: - + * or . )
  int64_t start = 0;                         // list: first number; 0 for bullets
  bool tight = false;                        // list
  std::string_view marker;                   // item: digits as written
  int64_t markerOffset = 0;                  // item: columns before the marker
  int64_t padding = 0;                       // item: marker plus following spaces
  int8_t task = 0;                           // item: 0 none, 1 open "[ ]", 2 done "[x]"
  bool fenced = false;                       // code block
  char fenceChar = 0;                        // fenced code: ` or ~
  int64_t fenceLen = 0;                      // fenced code
  int64_t fenceOffset = 0;                   // fenced code: indentation of the fence
  std::string_view info;                     // fenced code: info string
  int64_t htmlType = 0;                      // HTML block: 1..7
  uint8_t ukind = 0;                         // unknown block: unknownFootnote...
  int64_t ucount = 0;                        // colon fence: colons that opened it
  std::vector<std::string_view> align;       // table: "left", "center", "right", "none"
  std::string_view header;                   // table: the header row, raw
  int64_t endLine = 0;                       // 1-based last source line; 0 for an empty document

  // Kept for the canonical writer (format.h); the parser never sets them.
  std::vector<std::string> canon;            // canonical lines, once canonDone
  bool canonDone = false;
  bool alt = false;                          // list: written with the other marker

  // Text the parse rewrote; only the document holds any. A list whose
  // elements never move, so views into them stay valid.
  std::forward_list<std::string> texts;

  node* lastChild() const { return kids.empty() ? nullptr : kids.back().get(); }
  // The block in canonical form, without the prefixes of its containers;
  // computed once into canon (format.cc).
  const std::vector<std::string>& canonLines();
  // The source lines first to endLine (1-based) of source, each followed by a
  // line feed (format.cc).
  std::string raw(const lineList& source, int64_t first) const;
};

// Parses text into a tree whose blocks are all closed. depth is the nesting
// level of the document; the nesting limit counts from it. Never fails.
std::unique_ptr<node> parseBlocks(std::string_view text, int64_t depth);

// State of one parse. The starters and finalisers read and move it directly.
struct parser {
  node* doc = nullptr;
  node* tip = nullptr;          // innermost open block
  node* oldtip = nullptr;       // tip when the current line began
  node* lastMatched = nullptr;  // innermost block the current line continued
  std::string_view ln;          // the current line
  size_t offset = 0;            // bytes of ln consumed
  int64_t column = 0;           // visual column at offset
  size_t nextNonspace = 0;      // first byte at or after offset that is not space or tab
  int64_t nextNonspaceColumn = 0;
  int64_t indent = 0;           // nextNonspaceColumn - column
  bool indented = false;        // indent >= 4
  bool blank = false;           // only spaces and tabs remain
  bool partialTab = false;      // the tab at offset is partly consumed
  bool allClosed = true;
  bool lineConsumed = false;    // a starter used the whole line
  int64_t lineNo = 0;

  void incorporateLine(std::string_view line);
  void advanceOffset(int64_t count, bool columns);
  void advanceToEnd();
  void findNextNonspace();
  void advanceNextNonspace();
  node* addChild(nodeKind kind);
  void closeUnmatchedBlocks();
  int cont(node* n);
  void addLine();
  void afterAddLine(node* n);
  void finalize(node* n);
  // Records the current line as the last line of n and its ancestors.
  void touch(node* n);
  bool nonInterrupting(const node* container) const;
  // Keeps s alive as long as the tree and returns a view of it.
  std::string_view own(std::string s);

  // The byte at i, or 0 past the end of the line.
  char peek(size_t i) const { return i < ln.size() ? ln[i] : '\0'; }
  // The current line from the first non-space byte on.
  std::string_view rest() const { return ln.substr(nextNonspace); }
};

}  // namespace quill::markdown
