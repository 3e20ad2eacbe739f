#include "core/cmd/quillmd/quillmd.h"
#include "core/notes/markdown/blockfin.h"
#include "core/notes/markdown/inline.h"
#include "core/notes/markdown/markdown.h"

namespace quillmd {

using namespace quill::markdown;

static void writeInlinesOf(jsonOut& j, std::string_view text, bool cell) {
  inlTree t = parseInlines(text, cell);
  writeInlines(j, t.nodes());
}

static void writeCells(jsonOut& j, std::string_view row) {
  std::vector<std::string_view> cells = splitRow(row);
  j.array(std::span(cells), [&j](std::string_view c) { writeInlinesOf(j, c, true); });
}

int runParse(const std::vector<std::string>& args, const io& s) {
  std::expected<std::string, int> text = readInput(args, s);
  if (!text) return text.error();
  Document d = Parse(std::move(*text));
  jsonOut j(s.out);
  std::string buf;  // joined paragraph lines, reused
  // The inline trees of paragraphs, headings and table cells, beside the
  // members every block has.
  writeBlock(j, *d.root, [&](const node& n, std::vector<jsonOut::member>& m) {
    switch (n.kind) {
      case kindParagraph:
        m.push_back({"inlines", [&] { writeInlinesOf(j, inlineText(n.lines, buf), false); }});
        break;
      case kindHeading:
        m.push_back({"inlines", [&] {
                       writeInlinesOf(j, n.lines.empty() ? std::string_view() : n.lines[0], false);
                     }});
        break;
      case kindTable:
        m.push_back({"header_cells", [&] { writeCells(j, n.header); }});
        m.push_back({"cells", [&] {
                       j.array(std::span(n.lines), [&j](std::string_view row) { writeCells(j, row); });
                     }});
        break;
      default:
        break;
    }
  });
  j.finish();
  return 0;
}

}  // namespace quillmd
