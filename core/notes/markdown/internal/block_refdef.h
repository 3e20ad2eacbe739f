// Link reference definitions: split off the start of a paragraph when it
// closes, and kept as blocks of their own, byte for byte.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/notes/markdown/internal/block.h"

namespace quill::markdown {

// The definitions at the start of a paragraph's lines: the definition blocks
// (made in store; closed, kindUnknown/unknownRefDef, one per definition,
// holding the trimmed source lines it spans) and the lines that remain.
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
