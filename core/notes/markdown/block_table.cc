// Tables: startTable, splitRow, parseDelimRow.
#include "core/notes/markdown/internal/block_table.h"
#include "core/notes/markdown/internal/block_refdef.h"
#include "core/notes/markdown/internal/work.h"

namespace quill::markdown {

// The same splitting as the two-argument form, into a fresh vector.
std::vector<std::string_view> splitRow(std::string_view text) {
  std::vector<std::string_view> cells;
  splitRow(text, cells);
  return cells;
}

// Trims the row and drops one leading "|", then cuts at each unescaped "|" and trims every cell.
// The piece after the last "|" is kept only when it is not blank or no cell exists yet. Traced: "|
// a | b |" gives "a","b"; "a|b" gives "a","b"; "" gives one empty cell.
void splitRow(std::string_view text, std::vector<std::string_view>& cells) {
  text = trimST(text);
  if (!text.empty() && text[0] == '|') text.remove_prefix(1);
  cells.clear();
  work::count(work::cells, 1 + text.size());
  size_t cellStart = 0;
  for (size_t i = 0; i < text.size(); i++) {
    if (isEscape(text, i)) {
      // Together with the loop's increment, this skips the escaped byte, so "\|" does not cut the
      // row.
      i++;
    } else if (text[i] == '|') {
      cells.push_back(trimST(text.substr(cellStart, i - cellStart)));
      cellStart = i + 1;
    }
  }
  std::string_view tail = text.substr(cellStart);
  if (!isBlank(tail) || cells.empty()) cells.push_back(trimST(tail));
}

// Each cell is an optional ":", one or more "-", and an optional ":". The cell is replaced by its
// alignment name. For example, ":-:" gives center, "--:" right, "-" none; ":", "::" and "-:-" are
// refused.
std::optional<std::vector<std::string_view>> parseDelimRow(std::string_view text) {
  if (text.find('|') == std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> aligns = splitRow(text);
  for (std::string_view& cell : aligns) {
    if (cell.empty()) return std::nullopt;
    bool left = cell.front() == ':';
    bool right = cell.size() >= 2 && cell.back() == ':';
    size_t a = cell.find_first_not_of(':');
    size_t b = cell.find_last_not_of(':');
    if (a == std::string_view::npos) return std::nullopt;
    for (size_t i = a; i <= b; i++)
      if (cell[i] != '-') return std::nullopt;
    cell = left && right ? "center" : left ? "left" : right ? "right" : "none";
  }
  return aligns;
}

// The current line is the delimiter row and the paragraph's last line is the header. Their cell
// counts must match, and the paragraph must hold more than reference definitions.
startResult startTable(parser& p, node* container) {
  if (p.indented || p.blank || container->kind != kindParagraph || container->lines.empty())
    return startNone;
  std::string_view rest = p.rest();
  // A line that starts with "-" and a space or tab is left for the list starter.
  if (rest.size() >= 2 && rest[0] == '-' && isSpaceTab(rest[1])) return startNone;
  std::optional<std::vector<std::string_view>> aligns = parseDelimRow(rest);
  if (!aligns) return startNone;
  std::string_view header = container->lines.back();
  if (aligns->size() != splitRow(header).size()) return startNone;
  if (extractRefDefs(p.store, container->lines).rest.empty()) return startNone;

  p.closeUnmatchedBlocks();
  blockStore::dropBack(container->lines);
  node* parent = container->parent;
  node* table = p.store.newNode();
  table->kind = kindTable;
  table->parent = parent;
  table->depth = parent->depth;
  table->startLine = p.lineNo;
  p.store.assign(table->align, std::span<const std::string_view>(*aligns));
  table->header = header;
  if (container->lines.empty()) {
    // When the header was the paragraph's only line, the table takes the paragraph's slot in the
    // parent's kids.
    blockStore::entries(parent->kids).back() = table;  // the emptied paragraph goes
  } else {
    container->endLine = p.lineNo - 2;  // the header line went to the table
    p.finalize(container);
    p.store.append(parent->kids, table);
  }
  p.tip = table;
  p.touch(p.tip);
  p.advanceToEnd();
  p.lineConsumed = true;
  return startLeaf;
}

}  // namespace quill::markdown
