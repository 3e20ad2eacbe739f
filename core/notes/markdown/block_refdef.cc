// Link reference definitions: extractRefDefs and parseRefDef.
#include <algorithm>

#include "core/notes/markdown/internal/block_refdef.h"
#include "core/notes/markdown/internal/inline_linkscan.h"
#include "core/notes/markdown/internal/work.h"
#include "core/text/text.h"

namespace quill::markdown {

// Label bytes scanned before giving up, so an unclosed "[" costs little.
constexpr size_t maxLabelScan = 999;

// label holds something other than white space; an invalid UTF-8 byte counts
// as something.
static bool hasContent(std::string_view label) {
  // Walks the label one decoded rune at a time and returns at the first invalid or non-white-space
  // rune, so an empty label or one made only of white space gives false.
  size_t i = 0;
  while (i < label.size()) {
    text::rune r = text::decode(label, i);
    if (!r.valid || !text::isWhiteSpace(r.cp)) return true;
    i += static_cast<size_t>(r.len);
  }
  return false;
}

// text[start] is the opening "[". On success returns the end offset that eolOrEnd gives after the
// title or destination, otherwise nullopt. The label must close with "]" within maxLabelScan
// bytes, hold no unescaped "[", have content and be followed at once by ":".
std::optional<size_t> parseRefDef(std::string_view text, size_t start) {
  size_t i = start + 1;
  // An escape skips both of its bytes, so "\]" and "\[" neither end nor reject the label.
  while (i < text.size() && i - (start + 1) <= maxLabelScan) {
    work::count(work::refdefs);
    char c = text[i];
    if (isEscape(text, i)) {
      i += 2;
      continue;
    }
    if (c == '[') return std::nullopt;
    if (c == ']') break;
    i++;
  }
  // Reached when the scan ran off the text or hit the byte limit before a "]".
  if (i >= text.size() || text[i] != ']') return std::nullopt;
  if (!hasContent(text.substr(start + 1, i - start - 1))) return std::nullopt;
  if (i + 1 >= text.size() || text[i + 1] != ':') return std::nullopt;

  size_t p = skipSpNl(text, i + 2);
  if (p == text.size() || text[p] == '\n') return std::nullopt;
  std::optional<size_t> d = parseLinkDest(text, p);
  // An empty destination is rejected, as is one that parseLinkDest refuses.
  if (!d || *d == p) return std::nullopt;
  size_t q = skipSpNl(text, *d);
  // A title is tried only when white space separated it from the destination. If the title or what
  // follows it fails, the definition still ends after the destination.
  if (q > *d && q < text.size()) {
    if (std::optional<size_t> t = parseLinkTitle(text, q))
      if (std::optional<size_t> end = eolOrEnd(text, *t)) return end;
  }
  return eolOrEnd(text, *d);
}

// The lines are joined with '\n' so one definition may span lines. Definitions are taken from the
// front while the next byte is "[", and each becomes a closed kindUnknown/unknownRefDef node. A
// node's lines are trimmed views of the input lines, not of the joined string, which dies on
// return.
refDefs extractRefDefs(blockStore& store, lineSpan lines) {
  refDefs out;
  if (lines.empty() || !lines[0].starts_with('[') ||
      lines[0].find("]:") == std::string_view::npos) {
    out.rest = lines;
    return out;
  }
  std::string text;
  for (size_t k = 0; k < lines.size(); k++) {
    work::count(work::refdefs, 1 + lines[k].size());
    if (k > 0) text.push_back('\n');
    text.append(lines[k]);
  }
  size_t pos = 0;
  size_t used = 0;
  while (pos < text.size() && text[pos] == '[') {
    std::optional<size_t> end = parseRefDef(text, pos);
    if (!end) break;
    std::string_view span(text.data() + pos, *end - pos);
    work::count(work::refdefs, span.size());
    // A span that stops at the end of the text has no final '\n', so its last line is counted
    // here. For example, "[a]:\n/u\n" is 2 lines, and a closing "[b]: /v" is 1.
    size_t n = static_cast<size_t>(std::count(span.begin(), span.end(), '\n'));
    if (!span.ends_with('\n')) n++;
    node* def = store.newNode();
    def->kind = kindUnknown;
    def->ukind = unknownRefDef;
    blockStore::work(def).open = false;
    for (size_t k = used; k < used + n && k < lines.size(); k++)
      store.append(def->lines, trimST(lines[k]));
    out.defs.push_back(def);
    pos = *end;
    used += n;
  }
  out.rest = lines.subspan(std::min(used, lines.size()));
  return out;
}

}  // namespace quill::markdown
