// Blocks kept verbatim: footnote definitions, "$$" math, ":::" colon fences.
#include "core/notes/markdown/internal/block_verbatim.h"

namespace quill::markdown {

// Needs "[^", then a non-empty label with no space, tab or "[", then "]:". Traced: "[^1]: x"
// passes; "[^]: x" and "[^a b]:" fail.
bool isFootnoteDef(std::string_view s) {
  if (!s.starts_with("[^")) return false;
  for (size_t i = 2; i < s.size(); i++) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '[') return false;
    if (c == ']') return i != 2 && i + 1 < s.size() && s[i + 1] == ':';
  }
  return false;
}

startResult startUnknown(parser& p, node* container) {
  if (p.indented || p.blank || !p.nonInterrupting(container)) return startNone;
  std::string_view rest = p.rest();
  uint8_t ukind;
  int64_t ucount = 0;
  if (isFootnoteDef(rest)) {
    ukind = unknownFootnote;
  } else if (rest.starts_with("$$")) {
    ukind = unknownMath;
  } else if (rest.starts_with(":::")) {
    ukind = unknownColonFence;
    // The opening colon run's length is recorded. For a line of only colons, npos converts to a
    // negative value, so the length becomes the line's size.
    ucount = static_cast<int64_t>(rest.find_first_not_of(':'));
    if (ucount < 0) ucount = static_cast<int64_t>(rest.size());
  } else {
    return startNone;
  }
  p.closeUnmatchedBlocks();
  node* n = p.addChild(kindUnknown);
  n->ukind = ukind;
  n->ucount = ucount;
  p.advanceNextNonspace();
  return startLeaf;
}

contResult contUnknown(const parser& p, const node* n) {
  // A footnote definition goes on until a line that is neither blank nor
  // indented; the other verbatim blocks until their own end line.
  if (n->ukind == unknownFootnote && !p.blank && p.indent < 4) return contUnmatched;
  return contMatched;
}

// Math ends on its first line when a second "$$" follows the opening one, and on later lines when
// a line ends with "$$". A colon fence ends on a later line made only of colons, at least as many
// as opened it.
void afterUnknownLine(parser& p, node* n) {
  std::string_view t = trimST(p.ln.substr(p.offset));
  bool ends = false;
  if (n->ukind == unknownMath) {
    ends = n->lines.size() == 1 ? t.find("$$", 2) != std::string_view::npos : t.ends_with("$$");
  } else if (n->ukind == unknownColonFence) {
    ends = n->lines.size() >= 2 && static_cast<int64_t>(t.size()) >= n->ucount &&
           t.find_first_not_of(':') == std::string_view::npos;
  }
  if (ends) p.finalize(n);
}

}  // namespace quill::markdown
