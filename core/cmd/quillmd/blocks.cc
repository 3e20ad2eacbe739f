/*
 * Turns a parsed Markdown block tree into JSON. runBlocks reads the input, parses its blocks and
 * hands the root to writeBlock. writeBlock builds each node's members as deferred writers and lets
 * jsonOut emit them as one object, recursing into child blocks through the same call. Which
 * members appear depends only on the node's kind; inline trees and table cells are added only when
 * inlines is set.
 */
#include <ranges>

#include "core/cmd/quillmd/quillmd.h"
#include "core/notes/markdown/markdown.h"

namespace quillmd {

using namespace quill::markdown;

// A table row as a list of cells, each an inline tree.
static void writeCells(jsonOut& j, std::span<const inlList> cells) {
  // Each cell is written as its own inline tree by writeInlines, so a row becomes an array of
  // those.
  j.array(cells, [&j](inlList c) { writeInlines(j, c); });
}

// The members of a block's JSON follow from its kind, not from what the
// node happens to hold: "children" for the kinds that hold blocks, "lines"
// for those that hold lines of text (a heading's one line is its "text").
static bool holdsBlocks(nodeKind k) {
  return k == kindDocument || k == kindBlockQuote || k == kindList || k == kindItem;
}
static bool holdsLines(nodeKind k) {
  return k == kindParagraph || k == kindCodeBlock || k == kindHTMLBlock || k == kindUnknown ||
         k == kindTable;
}

void writeBlock(jsonOut& j, const node& n, bool inlines) {
  std::vector<jsonOut::member> m{j.str("kind", std::string(KindName(n.kind))),
                                 j.num("line", n.startLine)};
  if (holdsBlocks(n.kind))
    m.push_back({"children", [&] {
                   j.array(std::span(n.kids), [&](const auto& k) { writeBlock(j, *k, inlines); });
                 }});
  switch (n.kind) {
    case kindList:
      m.push_back(j.flag("ordered", n.ordered));
      // delim is the single marker character, such as ')' for the list item "3)" in the tests.
      m.push_back(j.str("delim", std::string(1, n.delim)));
      m.push_back(j.num("start", n.start));
      m.push_back(j.flag("tight", n.tight));
      break;
    case kindItem:
      m.push_back(j.str("marker", std::string(n.marker)));
      m.push_back(j.num("marker_offset", n.markerOffset));
      m.push_back(j.num("padding", n.padding));
      m.push_back(j.num("task", n.task));
      break;
    case kindHeading:
      m.push_back(j.num("level", n.level));
      // A heading with no line gets an empty text instead of reading past the end of lines.
      m.push_back(j.str("text", n.lines.empty() ? std::string() : std::string(n.lines[0])));
      break;
    case kindCodeBlock:
      m.push_back(j.flag("fenced", n.fenced));
      m.push_back(j.str("info", std::string(n.info)));
      // Fence details are only written for fenced blocks; an indented block gets fenced:false and
      // an info of its own.
      if (n.fenced) {
        m.push_back(j.str("fence_char", std::string(1, n.fenceChar)));
        m.push_back(j.num("fence_len", n.fenceLen));
        m.push_back(j.num("fence_offset", n.fenceOffset));
      }
      break;
    case kindHTMLBlock:
      m.push_back(j.num("html_type", n.htmlType));
      break;
    case kindUnknown:
      m.push_back(j.str("ukind", std::string(UnknownKindName(n.ukind))));
      m.push_back(j.num("ucount", n.ucount));
      break;
    case kindTable:
      m.push_back(j.strs("align", n.align));
      m.push_back(j.str("header", std::string(n.header)));
      break;
    default:
      break;
  }
  if (holdsLines(n.kind)) m.push_back(j.strs("lines", n.lines));
  if (inlines) {
    if (n.kind == kindParagraph || n.kind == kindHeading)
      m.push_back({"inlines", [&] { writeInlines(j, n.inlines); }});
    if (n.kind == kindTable) {
      // Row 0 of the table is its header, so it goes out separately from the body rows.
      m.push_back({"header_cells", [&] { writeCells(j, tableReader(n).row(0)); }});
      m.push_back({"cells", [&] {
                     tableReader cells(n);
                     // iota(1, rows()) skips the header row; a table with only a header row yields
                     // an empty cells array.
                     j.array(std::views::iota(size_t{1}, cells.rows()),
                             [&](size_t r) { writeCells(j, cells.row(r)); });
                   }});
    }
  }
  // Member order in the output is set by jsonOut, not by push order: the tests expect keys sorted
  // by name.
  j.object(std::move(m));
}

int runBlocks(const std::vector<std::string>& args, const io& s) {
  std::expected<std::string, int> text = readInput(args, s);
  // readInput's error is already an exit status and is returned unchanged: 1 for an unreadable
  // file, 2 for wrong usage.
  if (!text) return text.error();
  Document d = ParseBlocks(std::move(*text));
  jsonOut j(s.out);
  writeBlock(j, *d.root);
  j.finish();
  return 0;
}

}  // namespace quillmd
