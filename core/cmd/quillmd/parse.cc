#include "core/cmd/quillmd/quillmd.h"
#include "core/notes/markdown/blockfin.h"
#include "core/notes/markdown/inline.h"
#include "core/notes/markdown/markdown.h"

namespace quillmd {

using namespace quill::markdown;

static json::Value inlinesOf(std::string_view text, bool cell) {
  inlTree t = parseInlines(text, cell);
  return inlineJSON(t.nodes());
}

static json::Value cellsOf(std::string_view row) {
  json::Array cells;
  for (std::string_view c : splitRow(row)) cells.push_back(inlinesOf(c, true));
  return cells;
}

// Adds the inline trees of n and its descendants to v, the block JSON of n.
static void attachInlines(json::Value& v, const node& n, std::string& buf) {
  json::Object& o = std::get<json::Object>(v.v);
  switch (n.kind) {
    case kindParagraph:
      o["inlines"] = inlinesOf(inlineText(n.lines, buf), false);
      break;
    case kindHeading:
      o["inlines"] = inlinesOf(n.lines.empty() ? std::string_view() : n.lines[0], false);
      break;
    case kindTable: {
      o["header_cells"] = cellsOf(n.header);
      json::Array rows;
      for (std::string_view row : n.lines) rows.push_back(cellsOf(row));
      o["cells"] = std::move(rows);
      break;
    }
    default:
      break;
  }
  auto kids = o.find("children");
  if (kids == o.end()) return;
  json::Array& a = std::get<json::Array>(kids->second.v);
  for (size_t i = 0; i < a.size(); i++) attachInlines(a[i], *n.kids[i], buf);
}

int runParse(const std::vector<std::string>& args, const io& s) {
  std::expected<std::string, int> text = readInput(args, s);
  if (!text) return text.error();
  Document d = Parse(std::move(*text));
  json::Value v = blockJSON(*d.root);
  std::string buf;
  attachInlines(v, *d.root, buf);
  return print(s, json::write(v));
}

}  // namespace quillmd
