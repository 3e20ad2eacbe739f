// What happens to blocks beyond the per-line algorithm: clean-up when lists,
// items and paragraphs close (tight lists, task items, splitting off link
// reference definitions), the two dialect starters (tables and blocks kept
// verbatim: footnote definitions, math, colon fences) with their row and end
// scanners, and link reference definitions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/notes/markdown/internal/block.h"

namespace quill::markdown {

// Closing clean-up, called by parser::finalize after open was cleared.
void finalizeList(node* list);
void finalizeItem(parser& p, node* item);
void finalizePara(parser& p, node* para);

// The node, or its last descendant through lists and items, ended with a
// blank line.
bool endsWithBlankLine(const node* n);

// text, parsed alone at depth, is a single paragraph.
bool startsAsParagraph(std::string_view text, int64_t depth);
// The first line of the canonical inline form of a paragraph's lines.
std::string canonFirstLine(lineSpan lines);

// Tables: a delimiter row under a paragraph line turns that line into the
// header; body rows follow until a blank line or another block.
startResult startTable(parser& p, node* container);
// Cells of a row: outer pipes optional, "\|" does not split, cells trimmed.
// The second form fills cells, so that a reader of many rows reuses one list.
std::vector<std::string_view> splitRow(std::string_view text);
void splitRow(std::string_view text, std::vector<std::string_view>& cells);
// Alignments ("left", "center", "right", "none") of a delimiter row such as
// "| :-- | --: |", or nullopt when text is not one.
std::optional<std::vector<std::string_view>> parseDelimRow(std::string_view text);

// Verbatim blocks: footnote definitions, "$$" math, ":::" colon fences.
startResult startUnknown(parser& p, node* container);
bool isFootnoteDef(std::string_view s);
contResult contUnknown(const parser& p, const node* n);
void afterUnknownLine(parser& p, node* n);

// Link reference definitions at the start of a paragraph's lines: the
// definition blocks (made in store; closed, kindUnknown/unknownRefDef, one
// per definition, holding the trimmed source lines it spans) and the lines
// that remain.
struct refDefs {
  std::vector<node*> defs;
  lineSpan rest;
};
refDefs extractRefDefs(blockStore& store, lineSpan lines);
// Sets the endLine of definitions split off lines that began on source line
// first (each definition spans as many source lines as it holds).
void setDefLines(const std::vector<node*>& defs, int64_t first);

// One definition starting at text[start] == '['; the position after it (and
// after its line end) or nullopt.
std::optional<size_t> parseRefDef(std::string_view text, size_t start);

}  // namespace quill::markdown
