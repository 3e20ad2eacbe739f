// Block starters: for each line, which new blocks begin on it. The per-line
// algorithm calls the starters of blockStarts in table order until one
// applies (a startResult other than startNone).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/notes/markdown/internal/block.h"

namespace quill::markdown {

using blockStart = startResult (*)(parser& p, node* container);

// Blocks nest at most this many levels below the document's depth.
constexpr int64_t maxNesting = 16;

// Table order matters: setext before thematic break, table before list.
extern const std::array<blockStart, 10> blockStarts;

startResult startQuote(parser& p, node* container);
startResult startATX(parser& p, node* container);
startResult startFence(parser& p, node* container);
startResult startHTML(parser& p, node* container);
startResult startSetext(parser& p, node* container);
startResult startHR(parser& p, node* container);
startResult startList(parser& p, node* container);
startResult startIndentedCode(parser& p, node* container);

// A list marker as read from the current line.
struct listData {
  bool ordered = false;
  char delim = 0;            // - + * or . )
  int64_t start = 0;         // 0 for bullets
  std::string_view digits;   // 1 to 9 digits; empty for bullets
  int64_t padding = 0;       // columns from the marker's start to the content
  int64_t markerOffset = 0;  // indentation before the marker
};

// Reads a list marker at the parser's position and moves past it and its
// following spaces; nullopt (without moving) when there is none.
std::optional<listData> parseListMarker(parser& p, node* container);

// The nearest of n and its ancestors that may hold a block of kind.
node* parentFor(node* n, nodeKind kind);

// The text of an ATX heading line after its # run.
std::string_view atxContent(std::string_view s);

// A thematic break: three or more of one of * - _ with only spaces and tabs.
bool isThematic(std::string_view s);

// End test of HTML block types 1 to 5 on text; false for other types.
bool htmlBlockEnds(int64_t htmlType, std::string_view text);

}  // namespace quill::markdown
