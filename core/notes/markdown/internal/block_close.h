// What happens to lists, items and paragraphs when they close (called by
// parser::finalize after open was cleared): tight or loose lists, task
// items, link reference definitions split off a paragraph's start.
#pragma once

#include <string>
#include <string_view>

#include "core/notes/markdown/internal/block.h"

namespace quill::markdown {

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

}  // namespace quill::markdown
