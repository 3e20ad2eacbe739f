// The scan of the inline parser: the loop over the bytes, code spans, line
// breaks and delimiter runs, each found as a mark; "<" and "]" are handed to
// inline_autolink.cc and inline_link.cc, and plain text to the fast skip (inline_skip.h).
// Then the entry point, which runs the phases in order (parseOnce).
#include "core/notes/markdown/internal/inline.h"

#include <algorithm>
#include <utility>

#include "core/notes/markdown/internal/bytes.h"
#include "core/notes/markdown/internal/inline_linkscan.h"
#include "core/notes/markdown/internal/inline_parser.h"
#include "core/notes/markdown/internal/inline_skip.h"
#include "core/notes/markdown/internal/work.h"

namespace quill::markdown {

inlParser::inlParser(inlStore& store, inlScratch& scratch, std::string_view input, bool cell,
                     bool flat)
    : input(input), flat(flat), cell(cell), scratch(scratch), marks(scratch.marks), store(store) {
  marks.clear();
  scratch.matches.clear();
  scratch.brackets.clear();
  scratch.links.clear();
  scratch.tickRuns.clear();
  scratch.tickNext.clear();
}

// Compiled into parseOnce (see there).
[[gnu::always_inline]] inline inlParser::~inlParser() {
  marks.trim();
  scratch.matches.trim();
  scratch.brackets.trim();
}

void inlParser::buildTicks() {
  auto& tickRuns = scratch.tickRuns;
  for (size_t i = 0; i < input.size();) {
    size_t start = input.find('`', i);
    if (start == std::string_view::npos) break;
    i = start;
    while (i < input.size() && input[i] == '`') i++;
    tickRuns.emplace_back(i - start, start);
  }
  work::count(work::ticks, input.size() + tickRuns.size());
  // By length, then offset: the runs were found in offset order, and a sort
  // on both keys needs no buffer, where a stable sort allocates one.
  std::sort(tickRuns.begin(), tickRuns.end());
  scratch.tickNext.resize(tickRuns.size());
  for (size_t g = 0; g < tickRuns.size(); g++) scratch.tickNext[g] = g;
  ticksBuilt = true;
}

std::optional<size_t> inlParser::findTickClose(size_t k, size_t from) {
  if (!ticksBuilt) {
    // Nearly every span closes at the next run of backticks, found without
    // the index; the index is built the first time that is not so, which
    // keeps the searches before it from covering any byte twice.
    size_t at = input.find('`', from);
    work::count(work::ticks, (at == std::string_view::npos ? input.size() : at) - from);
    if (at == std::string_view::npos) return std::nullopt;
    size_t end = at;
    while (end < input.size() && input[end] == '`') end++;
    work::count(work::ticks, end - at);
    if (end - at == k) return at;
    buildTicks();
  }
  auto& tickRuns = scratch.tickRuns;
  auto group = std::lower_bound(tickRuns.begin(), tickRuns.end(), std::pair<size_t, size_t>(k, 0));
  if (group == tickRuns.end() || group->first != k) return std::nullopt;
  size_t& cursor = scratch.tickNext[static_cast<size_t>(group - tickRuns.begin())];
  while (cursor < tickRuns.size() && tickRuns[cursor].first == k &&
         tickRuns[cursor].second < from) {
    work::count(work::ticks);
    cursor++;
  }
  if (cursor == tickRuns.size() || tickRuns[cursor].first != k) return std::nullopt;
  return tickRuns[cursor].second;
}

// The handlers below are compiled into scan, as one loop: as calls of
// their own they cost a few per cent of an inline parse.

// The text before a line feed loses its trailing blanks; two or more spaces
// make the break hard. The next line's leading blanks belong to no node.
[[gnu::always_inline]] inline void inlParser::handleNewline() {
  std::string_view seg = input.substr(textStart, pos - textStart);
  size_t spaces = 0;
  while (spaces < seg.size() && seg[seg.size() - 1 - spaces] == ' ') spaces++;
  work::count(work::inlineBytes, spaces);
  size_t next = skipSpaces(input, pos + 1);
  size_t textEnd = textStart + trimRightST(seg).size();
  if (spaces >= 2)
    addMark(markHardBreak, textEnd, next, ' ');
  else
    addMark(markSoftBreak, textEnd, next);
  pos = next;
}

// A backslash before a line feed is a hard break; before punctuation it
// escapes it, and both bytes stay in the text.
[[gnu::always_inline]] inline void inlParser::handleBackslash() {
  char next = pos + 1 < input.size() ? input[pos + 1] : '\0';
  if (next == '\n') {
    size_t after = skipSpaces(input, pos + 2);
    addMark(markHardBreak, pos, after, '\\');
    pos = after;
  } else if (isEscape(input, pos)) {
    pos += 2;
  } else {
    pos++;
  }
}

// A code span runs to the next backtick run of the same length; without one
// the opening run is text.
[[gnu::always_inline]] inline void inlParser::handleBacktick() {
  size_t k = 0;
  while (pos + k < input.size() && input[pos + k] == '`') k++;
  work::count(work::ticks, k);
  std::optional<size_t> close = findTickClose(k, pos + k);
  if (!close) {
    pos += k;
    return;
  }
  addMark(markCode, pos, *close + k);
  pos = *close + k;
}

// A run of '*', '_' or '~' that may open or close joins the list of runs
// that may still match.
[[gnu::always_inline]] inline void inlParser::handleDelimRun() {
  char c = input[pos];
  size_t end = pos;
  while (end < input.size() && input[end] == c) end++;
  if (flat || (c == '~' && end - pos > 2)) {
    pos = end;
    return;
  }
  flanks f = flanking(input, pos, end, c);
  if (!f.canOpen && !f.canClose) {
    pos = end;
    return;
  }
  uint32_t r = addMark(markRun, pos, end, static_cast<uint8_t>(c));
  mark& m = marks[r];
  m.canOpen = f.canOpen;
  m.canClose = f.canClose;
  m.unmatched = static_cast<uint32_t>(end - pos);
  m.prev = lastRun;
  if (lastRun != none)
    marks[lastRun].next = r;
  else
    firstRun = r;
  lastRun = r;
  pos = end;
}

// "[" may open a link.
[[gnu::always_inline]] inline void inlParser::handleOpenBracket() {
  if (flat) {
    pos++;
    return;
  }
  scratch.brackets.push({addMark(markOpen, pos, pos + 1), lastRun});
  pos++;
}

// "![" may open an image; any other "!" is text.
[[gnu::always_inline]] inline void inlParser::handleBang() {
  if (flat || pos + 1 >= input.size() || input[pos + 1] != '[') {
    pos++;
    return;
  }
  scratch.brackets.push({addMark(markOpen, pos, pos + 2, '!'), lastRun});
  pos += 2;
}

// "]" may close a link or image (inline_link.cc).
[[gnu::always_inline]] inline void inlParser::handleCloseBracket() {
  if (flat) {
    pos++;
    return;
  }
  closeBracket();
}

// "<" may begin an autolink or raw HTML (inline_autolink.cc).
[[gnu::always_inline]] inline void inlParser::handleLeftAngle() {
  angled a = angle(pos);
  if (a.end == pos) {
    pos++;
    return;
  }
  addMark(a.kind, pos, a.end);
  pos = a.end;
}

void inlParser::scan() {
  while (pos < input.size()) {
    size_t from = pos;
    switch (input[pos]) {
      case '\n':
        handleNewline();
        break;
      case '\\':
        handleBackslash();
        break;
      case '`':
        handleBacktick();
        break;
      case '*':
      case '_':
      case '~':
        handleDelimRun();
        break;
      case '[':
        handleOpenBracket();
        break;
      case '!':
        handleBang();
        break;
      case ']':
        handleCloseBracket();
        break;
      case '<':
        handleLeftAngle();
        break;
      default:
        pos = skipText(input, pos + 1);
        break;
    }
    work::count(work::inlineBytes, pos - from);
  }
}

std::string_view inlineText(lineSpan lines, std::string& buf) {
  if (lines.size() == 1) return trimRightST(lines[0]);
  buf.clear();
  for (size_t i = 0; i < lines.size(); i++) {
    if (i > 0) buf.push_back('\n');
    buf.append(lines[i]);
  }
  return trimRightST(buf);
}

// One parse, phase by phase; the scan and the build are the costly phases.
// Nothing when containers nest too deep. It and the parser's destructor are
// compiled into parseInlines, which runs for every paragraph, heading and
// cell: as calls of their own they add almost 1% to the instructions of a
// full parse of a large note.
[[gnu::always_inline]] static inline std::optional<inlList> parseOnce(inlStore& store,
                                                                      inlScratch& scratch,
                                                                      std::string_view input,
                                                                      bool cell, bool flat) {
  work::count(work::inlineParses);
  inlParser p(store, scratch, input, cell, flat);
  p.scan();
  p.resolveEmphasis(none);
  std::optional<uint32_t> top = p.shape();
  if (!top) return std::nullopt;
  return p.build(*top);
}

inlList parseInlines(inlStore& store, inlScratch& scratch, std::string_view input, bool cell) {
  // Plain text (a short heading, most table cells) needs no phases.
  if (input.size() >= none || skipText(input, 0) == input.size())
    return input.empty() ? inlList() : wholeAsText(store, input);
  std::optional<inlList> tree = parseOnce(store, scratch, input, cell, false);
  // Text nested too deep is read again with nothing that could nest.
  if (!tree) tree = parseOnce(store, scratch, input, cell, true);
  return *tree;
}

}  // namespace quill::markdown
