// Markdown for notes: the one header a program that reads notes includes.
//
// The dialect is CommonMark's with tables, task-list items, strikethrough
// ("~a~", "~~a~~") and blocks kept verbatim (footnote definitions, "$$" math,
// ":::" colon fences); it has no reference links and no entity references.
// Nothing is decoded: backslash escapes stay in the text, and every node
// keeps the exact bytes it came from.
//
// Parse reads a note into a tree of blocks and attaches to every paragraph
// and heading the tree of its inline content (a table's cells are read a row
// at a time, with tableReader):
//
//   #include "core/notes/markdown/markdown.h"
//   namespace md = quill::markdown;
//
//   md::Document doc = md::Parse("# Plan\n\nBuy *milk*\ntoday.\n");
//   for (const auto& block : doc.root->kids)
//     std::cout << md::KindName(block->kind) << " at line " << block->startLine << "\n";
//   // heading at line 1
//   // paragraph at line 3
//
//   const md::node& para = *doc.root->kids[1];
//   // para.lines: "Buy *milk*", "today."
//   // para.inlines: text "Buy ", emph (holding text "milk"), soft_break, text "today."
//
// Walk visits every block, and with a visitor that also takes inline nodes,
// every inline node of the attached trees and of the tables' cells:
//
//   struct {
//     int headings = 0, emphasis = 0;
//     void operator()(const md::node& b) { headings += b.kind == md::kindHeading; }
//     void operator()(const md::inl& i) { emphasis += i.kind == md::inlEmph; }
//   } count;
//   md::Walk(*doc.root, count);
//   // count.headings == 1, count.emphasis == 1
//
// Parsing never fails: every byte sequence, invalid UTF-8 and NUL bytes
// included, gives a tree. Nesting is bounded (16 levels of blocks, 16 of
// inline containers; deeper inline text is read without emphasis, links and
// images), and the time and memory a parse takes grow linearly with the size
// of the note, whatever its shape: a note from another device costs a bounded
// multiple of its size (scripts/bench-hostile measures the hostile shapes).
//
// Format writes a note back in one canonical form that means the same
// (Formatting), and HTML shows it (HTML, at the end).
//
// A parse uses only its own Document; separate parses may run on separate
// threads at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quill::markdown {

// ---------------------------------------------------------------------------
// Parsing

struct node;
struct blockStore;
struct inlStore;

// A parsed note. The tree refers to the text instead of copying it, so the
// two travel together; both are on the heap, so moving a Document keeps
// every view valid. The tree is read-only once Parse returns; its nodes and
// lists live in chunks of memory that the Document releases all at once:
// a small note's from the heap, a large note's in pieces of 2 MiB and more
// straight from the system, asked for as huge pages (Linux, with transparent
// huge pages on request or always), so that a tree of hundreds of megabytes
// costs few page faults.
struct Document {
  std::unique_ptr<const std::string> text;  // the input, each CR LF read as LF
  const node* root = nullptr;               // kindDocument; every block closed

  Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

 private:
  friend Document Parse(std::string text);
  friend Document ParseBlocks(std::string text);
  std::unique_ptr<blockStore> blockNodes_;  // the block tree's memory
  std::unique_ptr<inlStore> inlineNodes_;   // the inline trees'; none after ParseBlocks
};

// Parses a note: its blocks, and the inline trees of its paragraphs and
// headings (node::inlines).
// Each CR LF pair is read as LF first (a lone CR stays an ordinary byte), so
// a note written on Windows gives the same tree.
Document Parse(std::string text);

// The block tree alone, as Parse gives it but with no inline trees attached
// (those fields stay empty): about half the work of Parse, for a caller that
// needs only the blocks or reads the inline text itself.
Document ParseBlocks(std::string text);

// ---------------------------------------------------------------------------
// Front matter
//
// Notes apps and site generators keep a note's metadata (YAML or TOML) in a
// block at its very start: a first line "---" up to the next line "---" or
// "...", or a first line "+++" up to the next line "+++" (each line may end
// in spaces or tabs, and in LF or CR LF). The dialect itself has no such
// block: Parse reads "---" / "title: x" / "---" as a thematic break and a
// setext heading. Format keeps front matter as typed and formats what
// follows it as a note of its own.
//
//   md::FrontMatter("---\ntitle: Plan\n---\n# Plan\n");
//   // "---\ntitle: Plan\n---\n"
//   md::FrontMatter("---\nno closing line\n");
//   // "" (an opening line alone is a thematic break)

// The front matter at the start of text, its closing line and that line's
// end included; empty when the note has none.
std::string_view FrontMatter(std::string_view text);

// text with its front matter read as blank lines: each of its bytes but the
// line ends made a space, so that Parse finds no block in it and every
// offset and line after it stays what it was in text. For the programs that
// read a note's Markdown in place (an index of links and headings, an
// editor's server): to them "title: x" is no heading.
std::string BlankFrontMatter(std::string text);

// ---------------------------------------------------------------------------
// Blocks

enum nodeKind : uint8_t {
  kindDocument = 0,    // the root
  kindBlockQuote = 1,  // "> "
  kindList = 2,        // bullet or ordered; holds only items
  kindItem = 3,
  kindParagraph = 4,
  kindHeading = 5,        // ATX ("# x") or setext ("x" over "===")
  kindCodeBlock = 6,      // fenced or indented
  kindThematicBreak = 7,  // "---"
  kindHTMLBlock = 8,
  kindUnknown = 9,  // kept verbatim; ukind says what it is
  kindTable = 10,
};

// What a kindUnknown block holds (node::ukind).
enum : uint8_t {
  unknownFootnote = 1,    // "[^1]: ..."
  unknownRefDef = 2,      // "[a]: /url" (this dialect does not resolve references)
  unknownMath = 3,        // "$$ ... $$"
  unknownColonFence = 4,  // "::: ... :::"
};

// node::task of an item.
enum : int8_t {
  taskNone = 0,
  taskOpen = 1,  // "[ ] "
  taskDone = 2,  // "[x] " or "[X] "
};

// A list that lives in the memory of the tree it belongs to (a node's
// children, lines, table alignments); read it as a span. Only the parse that
// builds the tree changes it.
template <class T>
class seq {
 public:
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  const T* data() const { return data_; }
  const T& operator[](size_t i) const { return data_[i]; }
  const T& front() const { return data_[0]; }
  const T& back() const { return data_[size_ - 1]; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  friend bool operator==(const seq& a, const seq& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  friend struct blockStore;
  T* data_ = nullptr;
  size_t size_ = 0;
};

// Lines of a leaf block: views into the note's text, or into text the tree
// keeps where the parse had to rewrite a line.
using lineList = seq<std::string_view>;

struct inl;

// An inline tree, or a container's children: nodes that lie one after
// another in the tree's memory, read as a range of `const inl*`.
//
//   for (const md::inl* i : para.inlines) ...
//   para.inlines[0]->kind
class inlList {
 public:
  class iterator {
   public:
    using value_type = const inl*;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(const inl* p) : p_(p) {}
    const inl* operator*() const { return p_; }
    iterator& operator++();
    iterator operator++(int) {
      iterator was = *this;
      ++*this;
      return was;
    }
    friend bool operator==(iterator, iterator) = default;

   private:
    const inl* p_ = nullptr;
  };

  inlList() = default;
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const inl* operator[](size_t i) const;
  const inl* front() const { return (*this)[0]; }
  const inl* back() const { return (*this)[size_ - 1]; }
  iterator begin() const { return iterator(first_); }
  iterator end() const;

 private:
  friend struct inl;
  friend struct inlAccess;
  inlList(const inl* first, size_t size) : first_(first), size_(size) {}
  const inl* first_ = nullptr;
  size_t size_ = 0;
};

// One block. Which fields mean something depends on kind; the others keep
// their defaults. Lines are numbered from 1.
struct node {
  nodeKind kind = kindDocument;
  node* parent = nullptr;  // back reference; owns nothing
  seq<node*> kids;         // child blocks in source order
  // Leaf text, without the markers of the enclosing blocks:
  //   paragraph  one entry per line, leading blanks removed, trailing kept
  //   heading    exactly one entry, the heading text
  //   code       the content lines (fenced: without the fence lines)
  //   HTML and unknown blocks  the lines as typed, tabs in leading blanks
  //              expanded, trailing blanks removed
  //   table      the body rows, raw
  lineList lines;
  int64_t depth = 0;            // nesting level; the document's is 0
  int64_t startLine = 0;        // where it opened; 0 for the document and
                                // for definitions split off a paragraph
  int64_t endLine = 0;          // the last source line; 0 for an empty document
  int64_t level = 0;            // heading: 1 to 6
  bool ordered = false;         // list: "1." rather than "-"
  char delim = 0;               // list: the bullet - + *, or . ) after digits
  int64_t start = 0;            // list: number of the first item; 0 for bullets
  bool tight = false;           // list: no blank line between items or inside them
  std::string_view marker;      // item: the digits as written ("007")
  int64_t markerOffset = 0;     // item: columns before the marker
  int64_t padding = 0;          // item: marker plus following spaces, in columns
  int8_t task = taskNone;       // item: taskOpen, taskDone
  bool fenced = false;          // code block
  char fenceChar = 0;           // fenced code: ` or ~
  int64_t fenceLen = 0;         // fenced code: length of the opening fence
  int64_t fenceOffset = 0;      // fenced code: indentation of the fence
  std::string_view info;        // fenced code: the info string ("cpp")
  int64_t htmlType = 0;         // HTML block: CommonMark start condition 1 to 7
  uint8_t ukind = 0;            // unknown block: unknownFootnote ...
  int64_t ucount = 0;           // colon fence: colons of the opening line
  seq<std::string_view> align;  // table: per column "left", "center", "right", "none"
  std::string_view header;      // table: the header row, raw

  // The inline tree, attached by Parse (none after ParseBlocks); it lives as
  // long as the Document.
  inlList inlines;  // paragraph: its lines joined with LF; heading: its text

  node* lastChild() const { return kids.empty() ? nullptr : kids.back(); }
};

// ---------------------------------------------------------------------------
// Inline content

enum inlKind : uint8_t {
  inlText = 0,       // src: the text as typed, backslash escapes included
  inlCode = 1,       // src: the whole span with its backtick runs; codeText(): the content
  inlHTML = 2,       // src: the raw HTML
  inlAutolink = 3,   // src: "<...>" whole; destRaw(): the target
  inlEmph = 4,       // container; marker '*' or '_', n 1
  inlStrong = 5,     // container; marker '*' or '_', n 2
  inlStrike = 6,     // container; marker '~', n 1 or 2
  inlLink = 7,       // container (the link text); destRaw(), titleRaw(), tailSrc()
  inlImage = 8,      // container (the description); as a link
  inlHardBreak = 9,  // n 1: backslash before the line feed; n 2: trailing spaces
  inlSoftBreak = 10,
};

// Extra texts of code spans, autolinks, links and images.
struct inlAux {
  std::string_view text;   // code span: its content, normalised
  std::string_view dest;   // autolink, link, image: the target as typed
  std::string_view title;  // link, image: the title without its delimiters
  std::string_view tail;   // link, image: "(...)" exactly as typed
};

// One inline node, read-only: the parser builds each node once, in the
// tree's memory, and a reader sees only what it holds. Adjacent text is not
// merged: a delimiter run that matched nothing stays a text node of its own.
struct inl {
  inlKind kind;
  uint8_t marker;  // emphasis kinds: '*', '_' or '~'
  bool multiline;  // code span whose content held a line feed
  int8_t n;        // emphasis kinds: delimiters on each side; hard break: its form
  int16_t depth;   // 0 without children; a container: 1 + its deepest child

  // The text the node stands for, as typed; empty for containers and breaks.
  std::string_view src() const {
    return isContainer() ? std::string_view()
                         : std::string_view(static_cast<const char*>(at_), size_);
  }
  // The children of a container (emphasis kinds, links, images), in order.
  inlList kids() const {
    return isContainer() ? inlList(static_cast<const inl*>(at_), size_) : inlList();
  }
  std::string_view codeText() const { return aux_ ? aux_->text : std::string_view(); }
  std::string_view destRaw() const { return aux_ ? aux_->dest : std::string_view(); }
  std::string_view titleRaw() const { return aux_ ? aux_->title : std::string_view(); }
  std::string_view tailSrc() const { return aux_ ? aux_->tail : std::string_view(); }

 private:
  friend struct inlAccess;
  bool isContainer() const { return kind >= inlEmph && kind <= inlImage; }
  size_t size_;        // bytes of src, or children
  const void* at_;     // src's first byte, or the first child
  const inlAux* aux_;  // code spans, autolinks, links and images
};

inline inlList::iterator& inlList::iterator::operator++() {
  ++p_;
  return *this;
}
inline const inl* inlList::operator[](size_t i) const { return first_ + i; }
inline inlList::iterator inlList::end() const { return iterator(first_ + size_); }

// ---------------------------------------------------------------------------
// Inline text on its own
//
// Parse gives paragraphs and headings their inline trees. A text that is
// inline content by itself (a title typed in a field, a table cell) is read
// with ParseInline, and written in canonical form with FormatInline, the
// writer Format puts every paragraph, heading and cell through:
//
//   md::inlTree t = md::ParseInline("_a_ [b](c)");
//   // t.nodes(): emph (holding text "a"), text " ", link (holding text "b")
//   md::FormatInline("_a_ [b](c)");                    // "*a* [b](c)"
//   md::InlineDump(t.nodes());                         // "<e>t\"a\"</e>t\" \"L\"c\"\"\"[t\"b\"]"
//   md::InlineDump(md::ParseInline("*a* [b](c)").nodes()) == md::InlineDump(t.nodes());  // true

// An inline tree parsed on its own, with the memory it lives in. Its nodes
// refer into the text parsed: they are valid while that text is, and while
// the inlTree is (moving it keeps them).
class inlTree {
 public:
  inlTree();
  inlTree(inlTree&&) noexcept;
  inlTree& operator=(inlTree&&) noexcept;
  ~inlTree();
  inlList nodes() const { return nodes_; }

 private:
  friend inlTree ParseInline(std::string_view text, bool cell);
  std::unique_ptr<inlStore> store_;
  inlList nodes_;
};

// Parses text as inline content: lines joined with LF, as a paragraph's
// are. With cell, as a table cell: "\|" in a code span stands for "|". Never
// fails; the time and memory it takes grow linearly with the text.
inlTree ParseInline(std::string_view text, bool cell = false);

// The canonical form of inline text (Formatting, below): hard breaks as a
// backslash before the line feed, emphasis and strong emphasis with "*",
// strikethrough with "~~", no blanks at the end of a line or the start of a
// continuation line; everything else (text with its escapes, code spans, raw
// HTML, autolinks, the "(...)" of links and images) as typed. Where a
// rewrite would change what the text means, the writer keeps more of the
// input, at worst everything but blanks. cell as for ParseInline. Never
// fails; bytes that are not UTF-8 pass through.
std::string FormatInline(std::string_view text, bool cell = false);

// What inline nodes mean, as one line of text: two inline texts mean the
// same when their dumps are equal, which is how Format proves that its
// output means what the note did. Left out: emphasis markers ("*" or "_"),
// the number of tildes, the form of hard breaks, how adjacent text is split
// into nodes, the content of code spans that hold a line feed, the "(...)"
// of links and images beyond their destination and title, and autolinks'
// brackets. Text and code are quoted with C-style escapes, "\uXXXX" for
// characters outside ASCII; the form is for comparing and reading, not for
// parsing back.
std::string InlineDump(inlList nodes);

// ---------------------------------------------------------------------------
// Names of the kinds, as quillmd's JSON writes them

// "document", "block_quote", "list", "item", "paragraph", "heading",
// "code_block", "thematic_break", "html_block", "unknown", "table".
std::string_view KindName(nodeKind k);
// "text", "code", "html", "autolink", "emph", "strong", "strike", "link",
// "image", "hard_break", "soft_break".
std::string_view KindName(inlKind k);
// "footnote", "refdef", "math", "colon_fence".
std::string_view UnknownKindName(uint8_t ukind);

// ---------------------------------------------------------------------------
// Table cells
//
// A table keeps its header and body rows as text (node::header and
// node::lines). A tableReader reads the cells of one row at a time: it splits
// the row at the pipes that are not escaped, trims each cell, and parses each
// cell on its own in table-cell mode (in a code span "\|" stands for "|").
// The trees of a row live in the reader's own storage, which the next row
// takes over: a table of millions of cells costs its text, not a tree of
// every cell at once.
//
//   md::tableReader cells(table);            // table.kind == md::kindTable
//   for (size_t r = 0; r < cells.rows(); r++)      // row 0 is the header
//     for (md::inlList cell : cells.row(r)) ...    // valid until the next row()
class tableReader {
 public:
  explicit tableReader(const node& table);
  ~tableReader();
  tableReader(const tableReader&) = delete;
  tableReader& operator=(const tableReader&) = delete;

  // The header row and the body rows.
  size_t rows() const;
  // The cells of row r, r < rows(): 0 is the header, r the body row
  // node::lines[r - 1]. Valid until the next call of row or the reader's end.
  std::span<const inlList> row(size_t r);

 private:
  struct state;
  const node& table_;
  std::unique_ptr<state> state_;
};

// ---------------------------------------------------------------------------
// Walking the tree

// Calls visit(n) for each inline node of tree and below it, each node before
// its children.
template <class Visit>
void Walk(inlList tree, Visit&& visit) {
  for (const inl* i : tree) {
    visit(*i);
    Walk(i->kids(), visit);
  }
}

// Calls visit(b) for the block b and every block below it, each before its
// children, children in source order. When visit can also take a
// `const inl&`, the nodes of a block's inline tree follow the block's own
// call; for a table, the nodes of its cells, row by row (header first), read
// with a tableReader, so they live only during their visit.
template <class Visit>
void Walk(const node& b, Visit&& visit) {
  visit(b);
  if constexpr (std::is_invocable_v<Visit&, const inl&>) {
    Walk(b.inlines, visit);
    if (b.kind == kindTable) {
      tableReader cells(b);
      for (size_t r = 0; r < cells.rows(); r++)
        for (inlList cell : cells.row(r)) Walk(cell, visit);
    }
  }
  for (const auto& k : b.kids) Walk(*k, visit);
}

// ---------------------------------------------------------------------------
// Formatting
//
// Format gives a note in one canonical form, so that the same note typed two
// ways is stored and synced as the same bytes, and proves that the form means
// the same by parsing it again.
//
// The canonical form, block by block:
//
//   Typed                      Written
//   Title\n=====               # Title
//   * a\n* b                   - a\n- b
//   3) x\n7) y                 3. x\n4. y
//   ~~~ js\ncode\n~~~          ```js\ncode\n```
//       indented code          ```\nindented code\n```
//   ***                        ---
//   >quote                     > quote
//   |a|bb|\n|-|:-:|            | a   | bb  |\n| --- | :-: |
//   _a_ and b  \nc            *a* and b\\nc   (FormatInline)
//
// - Headings are ATX ("#" to "######", one space, the text; a closing "#"
//   only when the text itself ends in a run of "#" that would be read as
//   one).
// - Bullet lists use "-", ordered lists "." and the numbers start, start+1,
//   ... up to 999999999, the most a marker's nine digits hold, which then
//   repeats; a list right after a list of the same kind is written with the
//   other marker ("*" or ")"), so that the two stay two lists. Item content
//   is indented by the marker's width plus one. Tight lists stay tight, loose
//   lists get one blank line between items and between the blocks of an
//   item.
// - Code is fenced with backticks, the fence one longer than the longest
//   backtick run inside (at least three); with tildes when the info string
//   holds a backtick. Content and info are kept byte for byte; the info
//   follows the fence directly, or after one space when it starts with the
//   fence's character.
// - Thematic breaks are "---", or "***" where "---" would be read otherwise:
//   as the first line of an item written "-" and right under a paragraph
//   line in a tight item. Block quotes prefix "> " (">" on an empty line).
// - Tables get one space inside each pipe and every column padded to its
//   widest cell in display width (East Asian wide characters count two);
//   delimiter cells are "---", ":--", "--:" or ":-:" stretched to the width.
//   A table that would be wider than 120 columns so is written compact
//   instead, one space inside each pipe and no padding, so that one long
//   cell does not widen every row:
//     | a | b |\n| --- | --: |\n| [a long link](https://...) | 1 |
// - Paragraph, heading and cell text goes through FormatInline (cells in
//   cell mode).
// - HTML blocks, footnote definitions, math, colon fences and link reference
//   definitions are written as the parser stored them: byte for byte, only
//   their container prefixes renewed.
// - One blank line between blocks, no blank line at the start, exactly one
//   line end at the end (the empty note stays empty). Link reference
//   definitions typed on adjacent lines stay on adjacent lines, and so do
//   footnote definitions: "[a]: /x\n[b]: /y\n" is written as it is.
// - Front matter (FrontMatter) is kept byte for byte, followed by one blank
//   line and the rest of the note formatted as a note of its own:
//     "---\ntitle: x\n---\nTitle\n===\n"  ->  "---\ntitle: x\n---\n\n# Title\n"
//   A note without front matter whose first block is a thematic break and
//   that holds a later line "---" or "..." would come back reading as front
//   matter; that first break is written "***". Line ends are LF, or CR
//   LF when the note's first line ends in CR LF (or when a line's own text
//   ends in CR, which a reading keeps only before CR LF).
//
// The result is proven block by block: the runs of top-level blocks whose
// canonical form differs from what was typed are parsed again (each run
// widened to boundaries that no block can cross: a blank line, and no list
// before it) and compared with the note: the same blocks, equal in every
// field but presentation (line numbers, markers, fences, setext or ATX ...),
// their inline text alike by InlineDump; and each must be its own canonical
// form; so a long note that needs one change costs about what
// one that needs none costs. Where that proof fails, passes over the whole
// note decide: a top-level block whose canonical form does not come back the
// same keeps its source lines; if that does not settle it after a few
// rounds, or if formatting the result would change it again, the note comes
// back as it was typed. So Format never changes what a note means,
// Format(Format(x)) == Format(x) for every x, and a canonical note comes back
// byte for byte.
//
//   std::string out = quill::markdown::Format("Title\n=====\n* a\n");
//   // out == "# Title\n\n- a\n"

// The note text in canonical form (each CR LF pair is read as LF first, as
// Parse does). Never fails; every byte sequence formats.
std::string Format(std::string_view text);

// ---------------------------------------------------------------------------
// Anchors
//
// A heading's anchor is the name a link reaches it by ("notes.md#install"):
// the heading's text content lower-cased, every character dropped that is
// not a letter, a mark, a decimal or letter number, connector punctuation
// ("_"), "-" or a space, and each space made "-". A name already taken by
// an earlier heading of the note gets "-1", then "-2", ..., skipping names
// that are taken. So GitHub names them, and so does the npm package
// github-slugger (the tests compare with it):
//
//   md::Document doc = md::Parse("# Install *now*\n## FAQ?\n## FAQ\n# `x_y` & Ünïcode 🙂\n");
//   for (const md::headingAnchor& a : md::HeadingAnchors(doc)) std::cout << a.name << "\n";
//   // install-now
//   // faq
//   // faq-1
//   // x_y--ünïcode-
//
// The text content is what a browser shows of the heading: text with its
// backslash escapes decoded, code spans' content, autolinks as shown, the
// text of emphasis and links; raw HTML tags and images give nothing (GitHub
// ignores an image's alt text there), a line break gives a line feed, which
// the rule then drops. Lower-casing is Unicode's full mapping as JavaScript
// does it ("İ" gives "i" and a combining dot, a final "Σ" gives "ς").
//
// Raw HTML declares anchors as well: id="x" on any element and name="x" on
// <a>, in HTML blocks and inline HTML (not in code, where it is text).

// Text with its backslash escapes decoded ("\\*a\\*" gives "*a*").
std::string Unescaped(std::string_view text);

// The plain text of inline content, as an image's alt text or a page title
// shows it: text (escapes decoded), code spans' content, autolinks as shown,
// the text inside emphasis and links, images' descriptions as plain text;
// raw HTML gives nothing, a line break a space.
std::string PlainText(inlList content);

// The anchor of a heading whose text content is `text`, before numbering.
std::string Slug(std::string_view text);

struct headingAnchor {
  const node* heading;  // in the Document it came from
  std::string text;     // its text content, as the name was made from it
  std::string name;     // numbered: "faq-1"; a heading that keeps no character gets ""
};
// One anchor per heading of the note, in order, numbered where taken. The
// headings of the note's nested notes (footnotes, colon fences) are not
// among them: those are not in the tree.
std::vector<headingAnchor> HeadingAnchors(const Document& doc);

// The anchors that a piece of raw HTML declares, in order: the attributes'
// values as typed, views into html. Comments and the text between tags
// declare none, and neither does an empty value.
//
//   md::HTMLAnchors("<a name=\"top\"></a><h2 id='x'>");  // "top", "x"
std::vector<std::string_view> HTMLAnchors(std::string_view html);

// ---------------------------------------------------------------------------
// HTML
//
// HTML gives a note as HTML, written out as the tree is read (no second
// tree) and handed on in pieces, in the markup that CommonMark and GFM
// renderers write for the same constructs, so that their style sheets apply:
//
//   std::string html = md::HTML("# Plan\n\n- [x] buy *milk*\n- [ ] call <kbd>Bob</kbd>\n");
//   // <h1>Plan</h1>
//   // <ul>
//   // <li><input type="checkbox" disabled="" checked="" /> buy <em>milk</em></li>
//   // <li><input type="checkbox" disabled="" /> call <kbd>Bob</kbd></li>
//   // </ul>
//
//   md::HTML("<img src=x onerror=alert(1)> [a](javascript:alert(2))\n");
//   // <p><img src="x" /> <a>a</a></p>
//
// Blocks: <p> (none inside the items of a tight list), <h1> to <h6>,
// <blockquote>, <ul> and <ol> (start="N" when the first number is not 1),
// <li>, <pre><code class="language-X"> (X the info string's first word),
// <hr />, and <table> with <thead>, <tbody> (only with body rows) and
// align="..." on every cell; a body row is padded with empty cells or cut to
// the header's width. A task item opens with a disabled checkbox.
// Inlines: <em>, <strong>, <del>, <code>, <br /> for hard breaks, a line feed
// for soft ones, <a href title>, <img src alt title /> (alt: the plain text
// of the description), autolinks (mailto: for addresses). Backslash escapes
// are decoded; "&" is text (&amp;), as the dialect has no entity references.
// Link and image destinations are percent-encoded where a URL may not hold
// the byte, as CommonMark renderers do.
//
// What the dialect keeps verbatim:
// - "$$" math: <div class="math display">\[TeX\]</div>, the TeX escaped;
//   MathJax and KaTeX's auto-render typeset \[...\] where they find it.
// - "::: NAME" colon fences: <div class="NAME"> holding the inside rendered
//   as a note of its own. Notes nested in notes (fences, footnotes) are
//   rendered so up to 4 levels deep; deeper, the inside is shown as text in
//   <pre>, which keeps the time linear in the size of the note.
// - Footnote definitions are rendered, each as a note of its own, in a
//   <section class="footnotes"> at the end, numbered in the order of their
//   definitions, with a link back to the first reference; "[^label]" in text
//   becomes a numbered link to its footnote where a definition with that
//   label exists, and stays text where none does.
// - Link reference definitions: the dialect never resolves "[text][label]",
//   so the reader still sees "[label]" in the text; the definition is shown
//   as the paragraph of text it was typed as, to say where the label points.
// - Front matter (FrontMatter) is metadata, not shown.
//
// Bytes that are not UTF-8, and NUL, are shown as U+FFFD; nothing reaches an
// attribute value unescaped.
//
// Every heading of the note carries its anchor as id (HeadingAnchors: the
// rule the workspace index checks links by), so "[Install](#install)"
// reaches "## Install"; a heading whose anchor is empty gets no id, and the
// headings of nested notes (colon fences, footnotes) none. Anchors that raw
// HTML declares do not renumber headings, as HeadingAnchors has it; where a
// heading and an HTML anchor share a name, the first element with that id
// wins, and an id wins over an <a name>, as a browser picks them.
//
//   md::HTML("# Install\n\n## FAQ\n\n## FAQ\n");
//   // <h1 id="install">Install</h1>
//   // <h2 id="faq">FAQ</h2>
//   // <h2 id="faq-1">FAQ</h2>
//
// With htmlOptions::idPrefix P, every id the HTML holds is P followed by
// the name, written as given ("note-" gives id="note-install", which is how
// it joins: choose the separator as part of P), and a link within the note
// ("[x](#install)", and the footnotes' "fn-N" and "fnref-N") points at
// "#" P name, so that a note embedded in a larger page cannot take over the
// page's ids, and two notes in one page do not collide. A link to another
// note ("a.md#install") is left as typed. A prefix of ASCII letters, digits,
// "-" and "_" works in every place an id goes (CSS selectors, URLs); one
// that holds a "-" makes no id a JavaScript identifier, so none can stand
// for a document property or a global that scripts read as document.x or x
// (below).
//
// Raw HTML, HTML blocks and inline tags alike, follows htmlOptions::raw:
// - sanitize (the default): what an allow-list of elements and attributes
//   keeps (SanitizeHTML), ids and names as below. The inline HTML of one paragraph, heading or table
//   cell is sanitised as one fragment together with the markup around it, so
//   "<kbd>" and "</kbd>" in different inline nodes still pair up, and a tag
//   left open is closed before the paragraph ends. Block elements (div, p,
//   lists, tables ...) are dropped there, their text kept, so that raw HTML
//   cannot break out of the paragraph.
// - escape: every raw HTML byte shown as text; "<b>" reads "<b>".
// - unsafe: passed through untouched; only for notes of trusted origin.
// In every mode but unsafe, link and image destinations go through the URL
// check of SanitizeHTML; a link to a refused URL keeps its text and loses
// its href, an image its src.
//
// Ids and names in sanitised raw HTML: an element whose id or name is
// "forms", "cookie", "getElementById" ... shadows that property of document
// (and an id a global of window) for every script of the page, which a note
// must not be able to do (DOM clobbering). So without a prefix, raw HTML
// keeps no id but the footnotes' ("fn-N", "fnref-N") and no name. With
// idPrefix P, id="x" on any element and name="x" on <a> are kept as id="Px"
// and name="Px", and a raw same-page link href="#x" becomes "#Px", just as
// the note's Markdown links are: so "[a](#x)" still reaches <a name="x">,
// where dropping the attribute would break it, and no kept name is one the
// page's scripts read. In unsafe mode raw HTML is passed on untouched, its
// ids too.

// How raw HTML in a note is written (HTML, above).
enum class rawHTML : uint8_t { sanitize, escape, unsafe };

struct htmlOptions {
  rawHTML raw = rawHTML::sanitize;
  // Written before every id and same-note link (above); empty: none.
  std::string idPrefix = {};
  // A whole HTML5 document: doctype, <meta charset="utf-8">, a viewport for
  // small screens, the plain text of the first heading as <title>, a small
  // style sheet, the note in <body>. The style sheet keeps lines to a
  // readable measure (45rem) in the system's sans-serif font, gives code and
  // <pre> a background, tables borders and padding, block quotes a rule at
  // the side, and follows the reader's light or dark preference
  // (prefers-color-scheme).
  bool page = false;
  // With page: a style sheet linked (<link rel="stylesheet">) in place of
  // the built-in one, when StylesheetURL accepts it; a URL it refuses gives
  // the built-in one.
  std::string css = {};
  // With page: the <title>, in place of the first heading's text.
  std::string title = {};
};

// Whether url may be linked as a page's style sheet: http:, https: or
// relative (a path, or "//host/..."); the scheme is read as for links (any
// letter case, blanks and controls ignored). Any other scheme is
// refused: file: and data: pages do not load from a page that is published,
// javascript: does nothing useful there, and a Windows path ("C:\a.css")
// reads as the scheme "c", which is a mistake worth reporting.
bool StylesheetURL(std::string_view url);

// Where the HTML goes: called with successive pieces of it, each ending at
// the end of a block, about 64 KiB at a time, so that a large note's HTML
// is never held whole.
using htmlSink = std::function<void(std::string_view)>;

// The HTML of a note, as typed (each CR LF read as LF, front matter
// skipped), handed to sink. Never fails.
//
//   md::HTML(text, [&](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), f); });
void HTML(std::string note, const htmlSink& sink, htmlOptions opt = {});
// The same, whole in one string.
std::string HTML(std::string note, htmlOptions opt = {});

// The HTML of a note already parsed (front matter and all, as Parse read it).
void RenderHTML(const Document& doc, const htmlSink& sink, htmlOptions opt = {});

// The raw HTML sanitiser. The fragment is read as a browser reads it inside
// a <div> (an HTML5 parser), and written back with only the elements and
// attributes of an allow-list: text formatting, structure (paragraphs,
// headings, lists, tables, details ...), links and images, each with the
// attributes that belong to it; never an event handler (on*) or style. The
// allow-lists and the rest of the policy are the tables of
// core/notes/markdown/htmlout/policy.h, written to be read as the policy.
// Two of its rules matter to the page that shows the result:
// - ids only for the footnote links the renderer makes ("fn-N", "fnref-N"),
//   and no name, since they can shadow what the page's scripts read (see
//   ids and names under a prefix above, which only HTML applies);
// - no URL (href, src, cite) whose scheme is javascript:, vbscript: or
//   data: (data: only as the src of a PNG, GIF, JPEG or WebP image), read
//   after entities are decoded, in any letter case, with every blank and
//   control byte ignored.
// Other elements are dropped and their content kept in their place (their
// text stays visible), except script and style, which go with their
// content, and SVG and MathML elements, of which only the text is kept.
// Comments, doctypes and processing instructions are dropped, but a comment
// that never ends is shown as text: it would hide the rest of the note.
// Fragments nested far deeper than any page (over 512 open elements) are
// shown as text, which keeps the parser's time linear. Every element
// kept is closed, in order, so a fragment cannot swallow what follows it,
// and the result is a fixed point: SanitizeHTML(SanitizeHTML(x)) ==
// SanitizeHTML(x). A fragment that does not settle within a few rounds is
// shown as text instead. A build without the HTML5 parser (the Windows cross
// build) shows every fragment as text, as rawHTML::escape does.
//
//   md::SanitizeHTML("<b onclick=x>bold</b><script>x()</script><i>open");
//   // "<b>bold</b><i>open</i>"
std::string SanitizeHTML(std::string_view fragment);

}  // namespace quill::markdown
