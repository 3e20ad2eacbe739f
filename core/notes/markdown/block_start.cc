// The block starters: for each line, in table order, whether a quote,
// heading, fence, HTML block, setext underline, thematic break, list item or
// indented code begins on it. Tables and verbatim blocks have their own
// files; the table here lists them in their place.
#include "core/notes/markdown/internal/block_start.h"

#include "core/notes/markdown/internal/block_refdef.h"
#include "core/notes/markdown/internal/block_table.h"
#include "core/notes/markdown/internal/block_verbatim.h"
#include "core/notes/markdown/internal/pattern.h"

namespace quill::markdown {

namespace {

// HTML block start and end patterns, types 1 to 7 (index 0 unused).
constinit const bytePattern htmlStarts[8] = {
    bytePattern(""),
    bytePattern(R"((?i)^<(?:script|pre|textarea|style)(?:\s|>|$))"),
    bytePattern(R"(^<!--)"),
    bytePattern(R"(^<\?)"),
    bytePattern(R"(^<![A-Za-z])"),
    bytePattern(R"(^<!\[CDATA\[)"),
    bytePattern(
        R"((?i)^</?(?:address|article|aside|base|basefont|blockquote|body|caption|center|col|colgroup|dd|details|dialog|dir|div|dl|dt|fieldset|figcaption|figure|footer|form|frame|frameset|h1|h2|h3|h4|h5|h6|head|header|hr|html|iframe|legend|li|link|main|menu|menuitem|nav|noframes|ol|optgroup|option|p|param|search|section|summary|table|tbody|td|tfoot|th|thead|title|tr|track|ul)(?:\s|/?>|$))"),
    bytePattern(
        R"(^(?:<[A-Za-z][A-Za-z0-9-]*(?:\s+[a-zA-Z_:][a-zA-Z0-9:._-]*(?:\s*=\s*(?:[^"'=<>`\x00-\x20]+|'[^']*'|"[^"]*"))?)*\s*/?>|</[A-Za-z][A-Za-z0-9-]*\s*>)\s*$)"),
};
// Only types 1 to 5 have an end pattern; htmlBlockEnds answers false for any other type.
constinit const bytePattern htmlEnds[6] = {
    bytePattern(""),       bytePattern(R"((?i)</(?:script|pre|style|textarea)>)"),
    bytePattern(R"(-->)"), bytePattern(R"(\?>)"),
    bytePattern(R"(>)"),   bytePattern(R"(\]\]>)"),
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Cheap test on the byte after "<" before a start pattern runs.
bool mayStartHTML(int type, char second) {
  // Type 1 checks the first letter of script, pre, textarea or style. Types 2, 4 and 5 all begin
  // "<!". Types 6 and 7 need "/" or an ASCII letter.
  switch (type) {
    case 1:
      return second == 's' || second == 'S' || second == 'p' || second == 'P' || second == 't' ||
             second == 'T';
    case 2:
    case 4:
    case 5:
      return second == '!';
    case 3:
      return second == '?';
    default:
      return second == '/' || isLetter(second);
  }
}

// The run of c starting at i.
size_t runOf(std::string_view s, size_t i, char c) {
  // Gives 0 when s[i] is not c or i is past the end.
  size_t j = i;
  while (j < s.size() && s[j] == c) j++;
  return j - i;
}

}  // namespace

bool htmlBlockEnds(int64_t htmlType, std::string_view text) {
  // This cheap "no '>' on the line" test lets most lines skip the regex.
  if (htmlType < 1 || htmlType > 5) return false;
  // Every end pattern ends with ">".
  if (text.find('>') == std::string_view::npos) return false;
  return RE2::PartialMatch(text, htmlEnds[htmlType].get());
}

// Climbs from n through its parents to the first node that may hold kind, or null if none can.
node* parentFor(node* n, nodeKind kind) {
  while (n && !canContain(n->kind, kind)) n = n->parent;
  return n;
}

startResult startQuote(parser& p, node* container) {
  // The nesting limit is checked against the nearest ancestor that may hold a quote, so a quote
  // that would sit deeper than maxNesting is not started.
  if (p.indented || p.blank || p.ln[p.nextNonspace] != '>') return startNone;
  if (parentFor(container, kindBlockQuote)->depth + 1 > maxNesting) return startNone;
  p.advanceNextNonspace();
  p.advanceOffset(1, false);
  // Consumes the ">" and at most one following space or tab.
  if (isSpaceTab(p.peek(p.offset))) p.advanceOffset(1, true);
  p.closeUnmatchedBlocks();
  p.addChild(kindBlockQuote);
  return startContainer;
}

// Strips a closing run of "#" only when a space or tab stands before it, or when the content is
// nothing but "#". Traced: " Foo ##" gives "Foo", "Foo#" stays "Foo#", and "###" gives "".
std::string_view atxContent(std::string_view s) {
  s = trimST(s);
  std::string_view t = s;
  while (!t.empty() && t.back() == '#') t.remove_suffix(1);
  if (t.empty()) return t;
  if (t.size() < s.size() && isSpaceTab(t.back())) return trimST(t);
  return s;
}

startResult startATX(parser& p, node*) {
  if (p.indented || p.blank || p.ln[p.nextNonspace] != '#') return startNone;
  size_t run = runOf(p.ln, p.nextNonspace, '#');
  // Accepts 1 to 6 "#", followed by a space, a tab or the end of the line. "#foo" and "#######"
  // are not headings.
  if (run > 6) return startNone;
  if (p.nextNonspace + run < p.ln.size() && !isSpaceTab(p.ln[p.nextNonspace + run]))
    return startNone;
  p.advanceNextNonspace();
  p.advanceOffset(static_cast<int64_t>(run), false);
  p.closeUnmatchedBlocks();
  node* h = p.addChild(kindHeading);
  h->level = static_cast<int64_t>(run);
  // The whole heading text is stored as one line, and the line is marked consumed so no later
  // starter sees it.
  p.store.append(h->lines, atxContent(p.ln.substr(p.offset)));
  p.advanceToEnd();
  p.lineConsumed = true;
  return startLeaf;
}

startResult startFence(parser& p, node*) {
  if (p.indented || p.blank) return startNone;
  char c = p.ln[p.nextNonspace];
  if (c != '`' && c != '~') return startNone;
  size_t run = runOf(p.ln, p.nextNonspace, c);
  if (run < 3) return startNone;
  // A backtick fence is refused if any backtick appears later on the line. Tilde fences have no
  // such limit.
  if (c == '`' && p.ln.find('`', p.nextNonspace + run) != std::string_view::npos) return startNone;
  p.closeUnmatchedBlocks();
  node* code = p.addChild(kindCodeBlock);
  code->fenced = true;
  code->fenceChar = c;
  code->fenceLen = static_cast<int64_t>(run);
  // The fence's own indent is kept on the node. Only the fence run is consumed, which leaves the
  // rest of the line unconsumed.
  code->fenceOffset = p.indent;
  p.advanceNextNonspace();
  p.advanceOffset(static_cast<int64_t>(run), false);
  return startLeaf;
}

startResult startHTML(parser& p, node* container) {
  if (p.indented || p.blank || p.ln[p.nextNonspace] != '<') return startNone;
  std::string_view rest = p.rest();
  char second = rest.size() > 1 ? rest[1] : '\0';
  // Types are tried in order and the first match wins. Type 7 is the last one tried and is refused
  // when p.nonInterrupting(container) is false.
  for (int type = 1; type <= 7; type++) {
    if (!mayStartHTML(type, second)) continue;
    if (!RE2::PartialMatch(rest, htmlStarts[type].get())) continue;
    if (type == 7 && !p.nonInterrupting(container)) return startNone;
    p.closeUnmatchedBlocks();
    node* html = p.addChild(kindHTMLBlock);
    html->htmlType = type;
    // Only the leading indent is consumed, so the line from "<" onwards remains unconsumed.
    p.advanceNextNonspace();
    return startLeaf;
  }
  return startNone;
}

startResult startSetext(parser& p, node* container) {
  if (p.indented || p.blank || container->kind != kindParagraph) return startNone;
  char c = p.ln[p.nextNonspace];
  if (c != '=' && c != '-') return startNone;
  // The line must be one run of "=" or "-" with nothing after it but spaces and tabs.
  if (!isBlank(p.ln.substr(p.nextNonspace + runOf(p.ln, p.nextNonspace, c)))) return startNone;
  p.closeUnmatchedBlocks();
  // Reference definitions at the paragraph's front are split off. A paragraph made only of
  // definitions yields no heading.
  refDefs split = extractRefDefs(p.store, container->lines);
  if (split.rest.empty()) return startNone;

  node* parent = container->parent;
  setDefLines(split.defs, container->endLine - static_cast<int64_t>(container->lines.size()) + 1);
  // The paragraph node is replaced in its parent's kids: the definitions go first, then the
  // heading.
  blockStore::dropBack(parent->kids);  // the paragraph, dropped without finalising
  for (node* d : split.defs) {
    d->parent = parent;
    d->depth = parent->depth;
    p.store.append(parent->kids, d);
  }
  node* h = p.store.newNode();
  h->kind = kindHeading;
  h->parent = parent;
  h->depth = parent->depth;
  // The heading's start line is the current line, the underline.
  h->startLine = p.lineNo;
  h->level = c == '=' ? 1 : 2;
  if (split.rest.size() == 1) {
    p.store.append(h->lines, trimST(split.rest[0]));
  } else {
    std::string text;
    for (std::string_view l : split.rest) {
      if (!text.empty()) text.push_back(' ');
      text.append(trimST(l));
    }
    // Several lines are joined with single spaces into a local string, so the text is handed to
    // p.own before it is stored as a view.
    p.store.append(h->lines, p.own(text));
  }
  p.tip = h;
  p.store.append(parent->kids, h);
  p.touch(p.tip);
  p.advanceToEnd();
  p.lineConsumed = true;
  return startLeaf;
}

bool isThematic(std::string_view s) {
  // Needs three or more of one of "*", "-" or "_", with only spaces and tabs between them. "- - -"
  // passes; "-*-" and "--" fail.
  if (s.empty() || (s[0] != '*' && s[0] != '-' && s[0] != '_')) return false;
  int n = 0;
  for (char b : s) {
    if (b == s[0]) {
      n++;
    } else if (!isSpaceTab(b)) {
      return false;
    }
  }
  return n >= 3;
}

startResult startHR(parser& p, node*) {
  if (p.indented || p.blank || !isThematic(p.rest())) return startNone;
  p.closeUnmatchedBlocks();
  p.addChild(kindThematicBreak);
  p.advanceToEnd();
  p.lineConsumed = true;
  return startLeaf;
}

std::optional<listData> parseListMarker(parser& p, node* container) {
  // An indent of 4 or more columns, or a blank line, never starts an item.
  if (p.indent >= 4 || p.blank) return std::nullopt;
  listData d;
  d.markerOffset = p.indent;
  std::string_view rest = p.rest();
  size_t w;
  char c = rest[0];
  if (c == '*' || c == '+' || c == '-') {
    d.delim = c;
    w = 1;
  } else if (c >= '0' && c <= '9') {
    size_t n = 0;
    while (n < rest.size() && n < 10 && rest[n] >= '0' && rest[n] <= '9') n++;
    // Takes at most 9 digits, so a run of 10 or more is refused and the start number cannot
    // overflow. The digits must be followed by "." or ")".
    if (n >= 10 || n == rest.size() || (rest[n] != '.' && rest[n] != ')')) return std::nullopt;
    d.digits = rest.substr(0, n);
    d.ordered = true;
    d.delim = rest[n];
    for (char digit : d.digits) d.start = d.start * 10 + (digit - '0');
    // Inside a paragraph, an ordered item interrupts only when it starts at 1, and no item may be
    // empty.
    if (container->kind == kindParagraph && d.start != 1) return std::nullopt;
    w = n + 1;
  } else {
    return std::nullopt;
  }
  // The marker must be followed by a space, a tab or the end of the line.
  if (w < rest.size() && !isSpaceTab(rest[w])) return std::nullopt;
  if (container->kind == kindParagraph && isBlank(rest.substr(w))) return std::nullopt;

  p.advanceNextNonspace();
  p.advanceOffset(static_cast<int64_t>(w), true);
  int64_t c0 = p.column;
  size_t o0 = p.offset;
  // Steps one column, then keeps stepping while spaces or tabs follow, up to 5 columns. For "-
  // foo" this is s = 3, so padding = 1 + 3 = 4.
  do {
    p.advanceOffset(1, true);
  } while (p.column - c0 < 5 && isSpaceTab(p.peek(p.offset)));
  int64_t s = p.column - c0;
  if (s >= 1 && s <= 4 && p.offset < p.ln.size()) {
    d.padding = static_cast<int64_t>(w) + s;
  } else {
    // Content 5 or more columns in starts after one column of space, so the
    // rest of the line reads as indented code; an empty item likewise.
    d.padding = static_cast<int64_t>(w) + 1;
    // Rewinds to just after the marker and takes at most one space. For "-      foo", s reaches 5,
    // so padding = 2.
    p.column = c0;
    p.offset = o0;
    if (isSpaceTab(p.peek(p.offset))) p.advanceOffset(1, true);
  }
  return d;
}

startResult startList(parser& p, node* container) {
  if (p.indented) return startNone;
  // parseListMarker advances the parser, so the position is saved here to be restored when the
  // depth limit refuses the item.
  size_t offset = p.offset;
  int64_t column = p.column;
  bool partialTab = p.partialTab;
  std::optional<listData> d = parseListMarker(p, container);
  if (!d) return startNone;
  // A marker of the same kind and delimiter as the container list adds an item to it at depth + 1.
  // Otherwise a new list and item sit 2 levels below the containing ancestor.
  bool joins = container->kind == kindList && container->ordered == d->ordered &&
               container->delim == d->delim;
  int64_t depth = joins ? container->depth + 1 : parentFor(container, kindList)->depth + 2;
  if (depth > maxNesting) {
    p.offset = offset;
    p.column = column;
    p.partialTab = partialTab;
    return startNone;
  }
  p.closeUnmatchedBlocks();
  if (!joins) {
    node* list = p.addChild(kindList);
    list->ordered = d->ordered;
    list->delim = d->delim;
    list->start = d->start;
    // A new list starts out tight.
    list->tight = true;
  }
  node* item = p.addChild(kindItem);
  item->markerOffset = d->markerOffset;
  item->padding = d->padding;
  item->marker = d->digits;
  return startContainer;
}

startResult startIndentedCode(parser& p, node*) {
  // Indented code cannot interrupt a paragraph. The 4 columns of indent are consumed before the
  // block opens.
  if (!p.indented || p.tip->kind == kindParagraph || p.blank) return startNone;
  p.advanceOffset(4, true);
  p.closeUnmatchedBlocks();
  p.addChild(kindCodeBlock);
  return startLeaf;
}

// Order matters. Setext comes before table and break, so "---" under a paragraph is a heading. The
// break comes before list, so "* * *" is a break, not an item. Indented code comes last.
const std::array<blockStart, 10> blockStarts = {
    startQuote, startATX, startFence,   startHTML, startSetext,
    startTable, startHR,  startUnknown, startList, startIndentedCode,
};

}  // namespace quill::markdown
