// Blocks kept verbatim: footnote definitions, "$$" math, ":::" colon
// fences. Their starter, how a line continues one, and what a line does to
// it.
#pragma once

#include <string_view>

#include "core/notes/markdown/internal/block.h"

namespace quill::markdown {

startResult startUnknown(parser& p, node* container);
bool isFootnoteDef(std::string_view s);
contResult contUnknown(const parser& p, const node* n);
void afterUnknownLine(parser& p, node* n);

}  // namespace quill::markdown
