// Tables: the block starter, and the row and delimiter-row scanners that
// the parser, the writer and the readers of cells share.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/notes/markdown/internal/block.h"

namespace quill::markdown {

// A delimiter row under a paragraph line turns that line into the header;
// body rows follow until a blank line or another block.
startResult startTable(parser& p, node* container);
// Cells of a row: outer pipes optional, "\|" does not split, cells trimmed.
// The second form fills cells, so that a reader of many rows reuses one list.
std::vector<std::string_view> splitRow(std::string_view text);
void splitRow(std::string_view text, std::vector<std::string_view>& cells);
// Alignments ("left", "center", "right", "none") of a delimiter row such as
// "| :-- | --: |", or nullopt when text is not one.
std::optional<std::vector<std::string_view>> parseDelimRow(std::string_view text);

}  // namespace quill::markdown
