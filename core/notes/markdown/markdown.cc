// The library's entry points: Parse as the block parse followed by the
// inline parse of every paragraph, heading and table row, the Document that
// owns both trees, and inline text parsed on its own.
#include "core/notes/markdown/markdown.h"

#include <functional>
#include <optional>
#include <utility>

#include "core/notes/markdown/internal/block.h"
#include "core/notes/markdown/internal/block_table.h"
#include "core/notes/markdown/internal/bytes.h"
#include "core/notes/markdown/internal/inline.h"
#include "core/notes/markdown/internal/inline_parser.h"

namespace quill::markdown {

Document::Document() = default;
Document::Document(Document&& o) noexcept
    : text(std::move(o.text)),
      root(std::exchange(o.root, nullptr)),
      blockNodes_(std::move(o.blockNodes_)),
      inlineNodes_(std::move(o.inlineNodes_)) {}
Document& Document::operator=(Document&& o) noexcept {
  text = std::move(o.text);
  root = std::exchange(o.root, nullptr);
  blockNodes_ = std::move(o.blockNodes_);
  inlineNodes_ = std::move(o.inlineNodes_);
  return *this;
}
Document::~Document() = default;

Document ParseBlocks(std::string text) {
  std::string lf;
  if (reduceCRLF(text, lf).size() != text.size()) text = std::move(lf);
  Document d;
  d.text = std::make_unique<const std::string>(std::move(text));
  d.blockNodes_ = std::make_unique<blockStore>();
  d.root = parseBlocks(*d.blockNodes_, *d.text, 0);
  return d;
}

namespace {

// Parses the inline content of every paragraph and heading under n into one
// store.
struct attacher {
  inlStore& store;
  std::string_view note;  // the text parsed
  std::string buf;        // joined paragraph lines
  inlScratch scratch;

  // Each line but the last ends with the LF of the note that the next line
  // follows: the lines joined are a piece of the note itself.
  bool followOneAnother(lineSpan lines) const {
    std::less<const char*> before;
    const char* end = note.data() + note.size();
    for (size_t i = 0; i + 1 < lines.size(); i++) {
      const char* lf = lines[i].data() + lines[i].size();
      if (before(lines[i].data(), note.data()) || !before(lf, end) || *lf != '\n' ||
          lines[i + 1].data() != lf + 1)
        return false;
    }
    return true;
  }

  // The inline text of a paragraph, as inlineText gives it, kept as long as
  // the tree refers to it.
  std::string_view paragraphText(lineSpan lines) {
    if (lines.size() > 1 && followOneAnother(lines)) {
      const char* first = lines.front().data();
      const char* last = lines.back().data() + lines.back().size();
      return trimRightST(std::string_view(first, static_cast<size_t>(last - first)));
    }
    std::string_view text = inlineText(lines, buf);
    if (text.data() != buf.data()) return text;
    std::string_view kept = store.keep(text);
    // The join of a long paragraph is not held twice while the rest parse.
    if (buf.capacity() >= pages::hugePage) buf = std::string();
    return kept;
  }

  void attach(node& n) {
    switch (n.kind) {
      case kindParagraph:
        n.inlines = parseInlines(store, scratch, paragraphText(n.lines), false);
        break;
      case kindHeading:
        n.inlines =
            parseInlines(store, scratch, n.lines.empty() ? std::string_view() : n.lines[0], false);
        break;
      default:
        break;
    }
    for (node* k : n.kids) attach(*k);
  }
};

}  // namespace

Document Parse(std::string text) {
  Document d = ParseBlocks(std::move(text));
  d.inlineNodes_ = std::make_unique<inlStore>();
  // The tree is read-only to readers once Parse returns; until then it is
  // this parse's own to finish.
  attacher{*d.inlineNodes_, *d.text, {}, {}}.attach(const_cast<node&>(*d.root));
  return d;
}

inlTree::inlTree() = default;
inlTree::inlTree(inlTree&&) noexcept = default;
inlTree& inlTree::operator=(inlTree&&) noexcept = default;
inlTree::~inlTree() = default;

inlTree ParseInline(std::string_view text, bool cell) {
  inlTree t;
  t.store_ = std::make_unique<inlStore>();
  inlScratch scratch;
  t.nodes_ = parseInlines(*t.store_, scratch, text, cell);
  return t;
}

// A row's trees go into a store of its own, made again for each row: the
// store's first piece is small and comes from the heap, so a row costs one
// allocation, and the scratch lists stay from row to row.
struct tableReader::state {
  std::optional<inlStore> store;
  inlScratch scratch;
  std::vector<std::string_view> text;
  std::vector<inlList> cells;
};

tableReader::tableReader(const node& table) : table_(table), state_(std::make_unique<state>()) {}
tableReader::~tableReader() = default;

size_t tableReader::rows() const { return 1 + table_.lines.size(); }

std::span<const inlList> tableReader::row(size_t r) {
  state& s = *state_;
  splitRow(r == 0 ? table_.header : table_.lines[r - 1], s.text);
  s.store.emplace();
  s.cells.clear();
  for (std::string_view cell : s.text)
    s.cells.push_back(parseInlines(*s.store, s.scratch, cell, true));
  return s.cells;
}

std::string_view KindName(nodeKind k) {
  static constexpr std::string_view names[] = {
      "document",   "block_quote",    "list",       "item",    "paragraph", "heading",
      "code_block", "thematic_break", "html_block", "unknown", "table",
  };
  return k <= kindTable ? names[k] : std::string_view();
}

std::string_view KindName(inlKind k) {
  static constexpr std::string_view names[] = {
      "text",   "code", "html",  "autolink",   "emph",       "strong",
      "strike", "link", "image", "hard_break", "soft_break",
  };
  return k <= inlSoftBreak ? names[k] : std::string_view();
}

std::string_view UnknownKindName(uint8_t ukind) {
  switch (ukind) {
    case unknownFootnote:
      return "footnote";
    case unknownRefDef:
      return "refdef";
    case unknownMath:
      return "math";
    case unknownColonFence:
      return "colon_fence";
    default:
      return {};
  }
}

}  // namespace quill::markdown
