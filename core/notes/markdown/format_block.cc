// Format: the canonical writer of blocks (node::canonLines; inline text goes
// to format_inline.cc) and the proof that what it wrote means what the note
// meant. A canonical line can read differently in its new place, so no
// result is kept before it is parsed again and compared (sameMeaning); the
// proof goes block by block, so that a long note costs about one parse more,
// with passes over the whole note, then the note as typed, to fall back on.
#include "core/notes/markdown/markdown.h"

#include <utf8proc.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_set>
#include <utility>

#include "core/notes/markdown/internal/block_start.h"
#include "core/notes/markdown/internal/block_table.h"
#include "core/notes/markdown/internal/format.h"
#include "core/notes/markdown/internal/format_inline.h"
#include "core/notes/markdown/internal/inline.h"
#include "core/notes/markdown/internal/store_pages.h"
#include "core/notes/markdown/internal/work.h"
#include "core/text/text.h"

namespace quill::markdown {

namespace {

// Rounds of putting back source lines before Format gives up on the note.
constexpr int maxRounds = 4;

// Source lines from to to (1-based, inclusive), each with its line feed.
std::string sourceLines(lineSpan source, int64_t from, int64_t to) {
  std::string out;
  for (int64_t l = std::max<int64_t>(from, 1); l <= to; l++)
    out.append(source[static_cast<size_t>(l - 1)]).push_back('\n');
  return out;
}

// The longest run of c in the lines.
size_t longestRun(lineSpan lines, char c) {
  size_t best = 0;
  for (std::string_view l : lines) {
    size_t run = 0;
    for (char b : l) {
      run = b == c ? run + 1 : 0;
      best = std::max(best, run);
    }
  }
  return best;
}

// Columns that text takes on a terminal: East Asian wide characters count
// two, combining marks none; a byte that is not UTF-8 counts one.
size_t displayWidth(std::string_view text) {
  size_t w = 0;
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      w++;
      i++;
      continue;
    }
    text::rune r = text::decode(text, i);
    if (!r.valid) {
      w++;
      i++;
      continue;
    }
    w += static_cast<size_t>(std::max(0, utf8proc_charwidth(static_cast<utf8proc_int32_t>(r.cp))));
    i += static_cast<size_t>(r.len);
  }
  return w;
}

// Whether canonInline would return s as it is, judged from its bytes alone:
// the inline writer rewrites only '_' emphasis, single-tilde strikethrough,
// blanks at the ends of lines (hard breaks typed with trailing spaces among
// them) and NUL before a line feed; text with none of these bytes is written
// back unchanged. Most text of most notes passes, and skips a parse.
bool plainlyCanonical(std::string_view s) {
  if (!s.empty() && isSpaceTab(s.back())) return false;
  for (char c : {'_', '~', '\0'})
    if (s.find(c) != std::string_view::npos) return false;
  for (size_t lf = s.find('\n'); lf != std::string_view::npos; lf = s.find('\n', lf + 1))
    if ((lf > 0 && isSpaceTab(s[lf - 1])) || (lf + 1 < s.size() && isSpaceTab(s[lf + 1])))
      return false;
  return true;
}

// Texts that canonInline gave back unchanged while formatting one note (it
// is deterministic, so they are their own canonical form): proving that the
// note's canonical form is stable meets them again, and a text with many
// '_' would otherwise be parsed twice. Set for the length of a Format call
// on its thread; FormatInline, which a caller may also use, takes no context.
struct fixedTexts {
  std::unordered_set<std::string_view> seen;
  std::deque<std::string> kept;
};
thread_local fixedTexts* knownFixed = nullptr;

struct rememberFixed {
  fixedTexts texts;
  fixedTexts* before = std::exchange(knownFixed, &texts);
  ~rememberFixed() { knownFixed = before; }
};

std::string canonText(std::string_view s, bool cell) {
  if (plainlyCanonical(s)) return std::string(s);
  if (knownFixed && knownFixed->seen.contains(s)) return std::string(s);
  std::string out = canonInline(s, cell);
  if (knownFixed && out == s) knownFixed->seen.insert(knownFixed->kept.emplace_back(out));
  return out;
}

// Whether line, written after the paragraph line prev, would start a block
// of its own rather than continue the paragraph. prev matters to a table: a
// delimiter row opens one only under a row of as many cells.
bool interrupts(std::string_view prev, std::string_view line) {
  // Footnotes, math and colon fences never interrupt a paragraph, and
  // definitions only start one; a delimiter row may begin with ':'.
  if (!maybeSpecial(line[0]) || line[0] == '[' || line[0] == '$') return false;
  std::string three = "p\n";
  three.append(prev).append("\n").append(line);
  work::count(work::proofs, three.size());
  blockTree doc = parseBlocks(three, 0);
  return doc->kids.size() != 1 || doc->kids[0]->kind != kindParagraph ||
         doc->kids[0]->lines.size() != 3;
}

// The canonical lines of a paragraph. A continuation line that would start a
// block of its own (it continued the paragraph lazily, or was indented) is
// indented by four columns, where nothing but the paragraph can take it.
void canonParagraph(std::vector<std::string>& out, const node& n) {
  std::string buf;
  std::string text = canonText(inlineText(n.lines, buf), false);
  size_t from = 0;
  for (;;) {
    size_t lf = text.find('\n', from);
    std::string_view line =
        std::string_view(text).substr(from, lf == std::string::npos ? lf : lf - from);
    if (from > 0 && !line.empty() && interrupts(out.back(), line))
      out.push_back("    " + std::string(line));
    else
      out.emplace_back(line);
    if (lf == std::string::npos) break;
    from = lf + 1;
  }
}

// Whether list, after prev in its container, is written with the other
// marker ("*" or ")"): prev is a list of its kind (ordered or not) that is
// not written so itself (prevAlt), so that the two stay two lists.
bool writtenAlt(const node* prev, bool prevAlt, const node& list) {
  return list.kind == kindList && prev && prev->kind == kindList && prev->ordered == list.ordered &&
         !prevAlt;
}

// Appends lines under prefix, the first line under first. Prefixes end in a
// space that an empty line does without.
void appendPrefixed(std::vector<std::string>& out, const std::vector<std::string>& lines,
                    std::string_view first, std::string_view rest) {
  bool isFirst = true;
  for (const std::string& l : lines) {
    work::count(work::formatSteps, 1 + l.size());
    std::string_view p = isFirst ? first : rest;
    isFirst = false;
    if (l.empty()) {
      out.emplace_back(trimRightST(p));
    } else {
      std::string s(p);
      s.append(l);
      out.push_back(std::move(s));
    }
  }
}

// Whether block quote q ends in a paragraph of its own or of a quote within
// it: one that a paragraph line written right under q would continue lazily.
bool endsInParagraph(const node& q) {
  const node* last = &q;
  while (last->kind == kindBlockQuote && !last->kids.empty()) last = last->lastChild();
  return last->kind == kindParagraph;
}

// The first source line of a block; definitions split off a paragraph
// know only their last.
int64_t firstLine(const node& n) {
  return n.startLine > 0 ? n.startLine : n.endLine - static_cast<int64_t>(n.lines.size()) + 1;
}

// Whether b is a definition of the same kind as a (link reference or
// footnote) typed on the line right after a's last: such a run stays one
// block of lines, with no blank line between its definitions.
bool adjacentDefs(const node& a, const node& b) {
  if (a.kind != kindUnknown || b.kind != kindUnknown || a.ukind != b.ukind ||
      (a.ukind != unknownRefDef && a.ukind != unknownFootnote))
    return false;
  return firstLine(b) == firstLine(a) + static_cast<int64_t>(a.lines.size());
}

std::vector<std::string> blockLines(const node& n, bool alt);

// The children of a container under prefix, one blank line between them
// unless tight. In a tight item a paragraph right under a block quote that
// ends in a paragraph would continue that one; an empty quote line ends it
// first. (A quote whose list ends in a paragraph is never followed so: the
// empty quote line that would end it makes the item's list loose.) listAlt:
// n is an item of a list written with the other marker.
void appendKids(std::vector<std::string>& out, const node& n, bool tight, std::string_view prefix,
                bool listAlt) {
  bool alt = false;
  for (size_t i = 0; i < n.kids.size(); i++) {
    const node& kid = *n.kids[i];
    const node* prev = i > 0 ? n.kids[i - 1] : nullptr;
    if (prev && !tight && !adjacentDefs(*prev, kid)) out.emplace_back(trimRightST(prefix));
    if (prev && tight && kid.kind == kindParagraph && prev->kind == kindBlockQuote &&
        endsInParagraph(*prev))
      out.emplace_back(std::string(prefix) + ">");
    alt = writtenAlt(prev, alt, kid);
    appendPrefixed(out, blockLines(kid, kid.kind == kindThematicBreak ? listAlt : alt), prefix,
                   prefix);
  }
}

void canonCode(std::vector<std::string>& out, const node& n) {
  char c = n.info.find('`') == std::string_view::npos ? '`' : '~';
  std::string fence(std::max<size_t>(3, longestRun(n.lines, c) + 1), c);
  // Info that starts with the fence's own character would lengthen it.
  std::string_view gap = !n.info.empty() && n.info[0] == c ? " " : "";
  out.push_back(fence + std::string(gap) + std::string(n.info));
  for (std::string_view l : n.lines) out.emplace_back(l);
  out.push_back(std::move(fence));
}

// Widest a table is written aligned; a wider one is written compact, so that
// one long cell does not pad every row of its column.
constexpr size_t maxAlignedWidth = 120;

void canonTable(std::vector<std::string>& out, const node& n) {
  std::vector<std::vector<std::string>> rows;
  auto addRow = [&rows](std::string_view text) {
    std::vector<std::string>& row = rows.emplace_back();
    for (std::string_view cell : splitRow(text)) row.push_back(canonText(cell, true));
  };
  addRow(n.header);
  for (std::string_view l : n.lines) addRow(l);
  std::vector<size_t> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 3);
    for (size_t c = 0; c < row.size(); c++) widths[c] = std::max(widths[c], displayWidth(row[c]));
  }
  size_t aligned = 1;  // the first pipe, then per column a space, the cell, a space, a pipe
  for (size_t w : widths) aligned += w + 3;
  bool pad = aligned <= maxAlignedWidth;
  auto writeRow = [&out, &widths, pad](const std::vector<std::string>& row) {
    std::string s = "|";
    for (size_t c = 0; c < row.size(); c++) {
      s.push_back(' ');
      s.append(row[c]);
      s.append(pad ? widths[c] - displayWidth(row[c]) + 1 : 1, ' ');
      s.push_back('|');
    }
    out.push_back(std::move(s));
  };
  writeRow(rows[0]);
  std::string delim = "|";
  for (size_t c = 0; c < n.align.size(); c++) {
    std::string cell(pad ? widths[c] : 3, '-');
    if (n.align[c] == "left" || n.align[c] == "center") cell.front() = ':';
    if (n.align[c] == "right" || n.align[c] == "center") cell.back() = ':';
    delim.append(" ").append(cell).append(" |");
  }
  out.push_back(std::move(delim));
  for (size_t r = 1; r < rows.size(); r++) writeRow(rows[r]);
}

// A thematic break: "---", or "***" where "---" would be read otherwise: as
// the first line of an item written "-" ("- ---" is a break of its own) and
// right under a paragraph line in a tight item (it would underline a setext
// heading). listAlt: the item's list is written with the other marker.
std::string breakLine(const node& n, bool listAlt) {
  const node* item = n.parent;
  if (!item || item->kind != kindItem) return "---";
  const node& list = *item->parent;
  auto at =
      std::find_if(item->kids.begin(), item->kids.end(), [&n](const node* k) { return k == &n; });
  if (at == item->kids.begin()) return list.ordered || listAlt ? "---" : "***";
  return list.tight && (*(at - 1))->kind == kindParagraph ? "***" : "---";
}

// The largest number a list marker can hold: nine digits.
constexpr int64_t maxItemNumber = 999999999;

// The marker of item i of list n, alt when written with the other marker.
// Numbers count up from the list's start and stay at the largest marker once
// they reach it; only the first one counts.
std::string itemMarker(const node& list, size_t i, bool alt) {
  if (!list.ordered) return alt ? "*" : "-";
  std::string m = std::to_string(std::min(list.start + static_cast<int64_t>(i), maxItemNumber));
  m.push_back(alt ? ')' : '.');
  return m;
}

// The dump of inline text; cell selects table-cell mode.
std::string inlineDump(std::string_view text, bool cell) {
  work::count(work::proofs, text.size());
  return InlineDump(ParseInline(text, cell).nodes());
}

bool sameCells(std::string_view a, std::string_view b) {
  std::vector<std::string_view> ca = splitRow(a), cb = splitRow(b);
  if (ca.size() != cb.size()) return false;
  for (size_t i = 0; i < ca.size(); i++)
    if (ca[i] != cb[i] && inlineDump(ca[i], true) != inlineDump(cb[i], true)) return false;
  return true;
}

// The fields of a and b (same kind) that are not presentation.
bool sameFields(const node& a, const node& b) {
  switch (a.kind) {
    case kindList:
      return a.ordered == b.ordered && a.start == b.start && a.tight == b.tight;
    case kindItem:
      return a.task == b.task;
    case kindParagraph:
    case kindHeading: {
      if (a.kind == kindHeading && a.level != b.level) return false;
      std::string bufA, bufB;
      std::string_view ta = inlineText(a.lines, bufA), tb = inlineText(b.lines, bufB);
      return ta == tb || inlineDump(ta, false) == inlineDump(tb, false);
    }
    case kindCodeBlock:
      return a.info == b.info && a.lines == b.lines;
    case kindHTMLBlock:
      return a.lines == b.lines;
    case kindUnknown:
      return a.ukind == b.ukind && a.lines == b.lines;
    case kindTable:
      if (a.align != b.align || a.lines.size() != b.lines.size()) return false;
      if (!sameCells(a.header, b.header)) return false;
      for (size_t i = 0; i < a.lines.size(); i++)
        if (!sameCells(a.lines[i], b.lines[i])) return false;
      return true;
    default:
      return true;
  }
}

// Where the assembled note goes. While it matches the note as typed nothing
// is copied, so a note already in canonical form costs no second copy.
struct writer {
  std::string_view typed;
  std::string out;  // the output, once it differs from typed
  size_t pos = 0;   // bytes written so far
  bool diverged = false;

  void put(std::string_view s) {
    work::count(work::formatBytes, s.size());
    if (!diverged) {
      if (typed.size() - pos >= s.size() && typed.compare(pos, s.size(), s) == 0) {
        pos += s.size();
        return;
      }
      diverged = true;
      out.reserve(typed.size() + typed.size() / 8);
      pages::advise(out.data(), out.capacity());
      out.assign(typed.substr(0, pos));
    }
    out.append(s);
    pos += s.size();
  }
  // The whole note came and it was typed.
  bool same() const { return !diverged && pos == typed.size(); }
  std::string take() { return diverged ? std::move(out) : std::string(typed.substr(0, pos)); }
};

// Where a top-level block went in the output, and whether it differs there
// from its source bytes.
struct placed {
  size_t from, to;  // its bytes, its last line end included
  bool changed;
};

// Finds where the lines of a text start, moving only forward through it, so
// that a note costs one scan however its blocks ask.
struct lineCursor {
  std::string_view text;
  int64_t line = 1;  // the line that starts at at
  size_t at = 0;

  // The offset of line l (at least the current one); past the last line,
  // the end of the text.
  size_t start(int64_t l) {
    while (line < l && at < text.size()) {
      size_t lf = text.find('\n', at);
      work::count(work::formatSteps, 1 + (lf == std::string_view::npos ? text.size() : lf) - at);
      at = lf == std::string_view::npos ? text.size() : lf + 1;
      line++;
    }
    return at;
  }
  // The first line from l before last that is not blank, or last.
  int64_t firstFilled(int64_t l, int64_t last) {
    start(l);
    while (line < last && at < text.size()) {
      size_t lf = text.find('\n', at);
      work::count(work::formatSteps, 1 + (lf == std::string_view::npos ? text.size() : lf) - at);
      if (lf == std::string_view::npos || !isBlank(text.substr(at, lf - at))) break;
      at = lf + 1;
      line++;
    }
    return std::max(line, l);
  }
  // Lines from to to, the line end of the last included where it has one.
  std::string_view bytes(int64_t from, int64_t to) {
    size_t a = start(from);
    return text.substr(a, start(to + 1) - a);
  }
};

// Writes the note to dst from its top-level blocks, canonical or (where
// raw[i], which takes the note's lines as source) as typed, one blank line
// between blocks but in runs of definitions; where[i] tells where block i
// went. After a block kept as typed come the blank lines that followed it in
// the source, as many as there were: a block that runs to the end of its
// container (an unclosed fence) would take an added blank line in.
void assemble(const node& doc, const std::vector<bool>& raw, lineSpan source, writer& dst,
              std::vector<placed>& where) {
  where.clear();
  lineCursor lines{dst.typed};
  int64_t prevEnd = 0;
  bool alt = false;
  for (size_t i = 0; i < doc.kids.size(); i++) {
    work::count(work::formatSteps);
    const node& kid = *doc.kids[i];
    alt = writtenAlt(i > 0 ? doc.kids[i - 1] : nullptr, alt, kid);
    // The block's first source line: blank lines before it belong to no
    // block. Needed only where the source is copied or compared.
    int64_t first = prevEnd + 1;
    if (raw[i] || (i > 0 && raw[i - 1])) first = lines.firstFilled(prevEnd + 1, kid.endLine);
    if (i > 0) {
      if (raw[i - 1])
        dst.put(sourceLines(source, prevEnd + 1, first - 1));
      else if (!adjacentDefs(*doc.kids[i - 1], kid))
        dst.put("\n");
    }
    size_t from = dst.pos;
    if (raw[i]) {
      dst.put(sourceLines(source, first, kid.endLine));
    } else {
      for (const std::string& l : blockLines(kid, alt)) {
        dst.put(l);
        dst.put("\n");
      }
    }
    // While the output is the note as typed, so is the block.
    bool changed = false;
    if (dst.diverged) {
      if (!raw[i] && !(i > 0 && raw[i - 1])) first = lines.firstFilled(prevEnd + 1, kid.endLine);
      std::string_view was = lines.bytes(first, kid.endLine),
                       now = std::string_view(dst.out).substr(from);
      // The note's last line gaining the line feed it lacked is no change a
      // parse can see, and needs no proof.
      changed = now != was && !(!was.ends_with('\n') && now.size() == was.size() + 1 &&
                                now.starts_with(was) && now.ends_with('\n'));
    }
    where.push_back({from, dst.pos, changed});
    prevEnd = kid.endLine;
  }
}

// Marks the top-level blocks of a that do not come back the same in b; false
// when no block was left to mark.
bool markChanged(const node& a, const node& b, std::vector<bool>& raw) {
  size_t na = a.kids.size(), nb = b.kids.size();
  bool marked = false;
  auto mark = [&](size_t i) {
    if (!raw[i]) marked = true;
    raw[i] = true;
  };
  if (na == nb) {
    for (size_t i = 0; i < na; i++) {
      work::count(work::formatSteps);
      if (!sameMeaning(*a.kids[i], *b.kids[i])) mark(i);
    }
    return marked;
  }
  // Blocks merged or split: put back everything between the equal prefix and
  // the equal suffix.
  size_t lo = 0;
  while (lo < na && lo < nb && sameMeaning(*a.kids[lo], *b.kids[lo])) lo++;
  size_t hi = 0;
  while (hi < na - lo && hi < nb - lo && sameMeaning(*a.kids[na - 1 - hi], *b.kids[nb - 1 - hi]))
    hi++;
  for (size_t i = lo; i < na - hi; i++) mark(i);
  if (!marked && lo < na) mark(lo);
  return marked;
}

// One pass of the writer over the whole of text (LF line ends), whose tree
// is doc. True when the result is text itself; otherwise out becomes a text
// that means the same, and, when reparsed is given, *reparsed receives its
// tree, which refers into out.
bool formatOnce(std::string_view text, const node& doc, std::string& out, blockTree* reparsed) {
  std::vector<std::string_view> source;  // from the second round on, when blocks keep their lines
  std::vector<bool> raw(doc.kids.size(), false);
  std::vector<placed> where;
  for (int round = 0; round < maxRounds; round++) {
    if (round == 1) source = splitLines(text);
    writer w{text, {}};
    assemble(doc, raw, source, w, where);
    if (w.same()) return true;
    out = w.take();
    work::count(work::proofs, out.size());
    blockTree again = parseBlocks(out, 0);
    if (sameMeaning(doc, *again)) {
      if (reparsed) *reparsed = std::move(again);
      return false;
    }
    if (!markChanged(doc, *again, raw)) break;
  }
  return true;
}

// Whether a parse of the output is sure to end every block before block
// i + 1 begins, whatever stands around the two: a blank line is between
// them, and block i is not a list, which would take in an indented block
// or a list after it (two lists of a kind stay two only by their markers).
bool firmAfter(const node& doc, std::string_view out, const std::vector<placed>& where, size_t i) {
  const node& a = *doc.kids[i];
  const node& b = *doc.kids[i + 1];
  if (adjacentDefs(a, b)) return false;
  return a.kind != kindList || (b.kind != kindList && out[where[i + 1].from] != ' ');
}

// Whether blocks lo to hi of the output, parsed as a note of their own, are
// blocks lo to hi of doc in meaning and are their own canonical form.
bool provenRun(const node& doc, std::string_view out, const std::vector<placed>& where, size_t lo,
               size_t hi) {
  std::string_view run = out.substr(where[lo].from, where[hi].to - where[lo].from);
  work::count(work::proofs, run.size());
  blockTree again = parseBlocks(run, 0);
  if (again->kids.size() != hi - lo + 1) return false;
  for (size_t j = 0; j < again->kids.size(); j++)
    if (!sameMeaning(*doc.kids[lo + j], *again->kids[j])) return false;
  std::vector<bool> raw(again->kids.size(), false);
  std::vector<placed> whereAgain;
  writer w{run, {}};
  assemble(*again, raw, {}, w, whereAgain);
  return w.same();
}

// The canonical text of typed, proven block by block: only the runs of
// blocks that changed are parsed again, each run widened to boundaries that
// no block crosses, and each must mean what it meant and be its own
// canonical form. Nothing when a run fails that proof: then only the
// whole-note passes can tell.
std::optional<std::string> formatByBlocks(std::string_view typed, const node& doc) {
  rememberFixed fixed;
  std::vector<bool> raw(doc.kids.size(), false);
  std::vector<placed> where;
  writer w{typed, {}};
  assemble(doc, raw, {}, w, where);
  if (w.same()) return std::string(typed);
  std::string out = w.take();
  size_t n = where.size();
  for (size_t i = 0; i < n; i++) {
    work::count(work::formatSteps);
    if (!where[i].changed) continue;
    size_t lo = i, hi = i;
    while (lo > 0 && !firmAfter(doc, out, where, lo - 1)) {
      work::count(work::formatSteps);
      lo--;
    }
    while (hi + 1 < n && (where[hi + 1].changed || !firmAfter(doc, out, where, hi))) {
      work::count(work::formatSteps);
      hi++;
    }
    if (!provenRun(doc, out, where, lo, hi)) return std::nullopt;
    i = hi;
  }
  return out;
}

// The first line of text ends in CR LF.
bool firstLineCRLF(std::string_view text) {
  size_t lf = text.find('\n');
  return lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r';
}

std::string withCRLF(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// The canonical text of typed by passes over the whole note: the first
// writes it, putting back the source lines of blocks that do not come back
// the same, and a second must change nothing.
std::string formatByWholePasses(std::string_view typed, const node& doc) {
  std::string once, twice;
  blockTree reparsed;
  if (formatOnce(typed, doc, once, &reparsed)) return std::string(typed);
  // A second pass must change nothing; where it would, the note keeps its
  // text, which a second pass then also keeps.
  if (formatOnce(once, *reparsed, twice, nullptr)) return once;
  return std::string(typed);
}

}  // namespace

std::optional<std::string> formatProvenByBlocks(std::string_view typed) {
  blockTree doc = parseBlocks(typed, 0);
  return formatByBlocks(typed, *doc);
}

std::string formatByWholePasses(std::string_view typed) {
  blockTree doc = parseBlocks(typed, 0);
  return formatByWholePasses(typed, *doc);
}

namespace {

// The canonical text of a note whose CR LF pairs were read as LF.
std::string formatLF(std::string_view typed) {
  blockTree doc = parseBlocks(typed, 0);
  if (std::optional<std::string> out = formatByBlocks(typed, *doc)) return std::move(*out);
  return formatByWholePasses(typed, *doc);
}

}  // namespace

namespace {

// The lines of block n in canonical form, without the prefixes of its
// containers. alt: n is a list written with the other marker, or a thematic
// break in an item of one.
std::vector<std::string> blockLines(const node& n, bool alt) {
  std::vector<std::string> out;
  switch (n.kind) {
    case kindDocument:
      appendKids(out, n, false, "", false);
      break;
    case kindBlockQuote:
      appendKids(out, n, false, "> ", false);
      if (n.kids.empty()) out.emplace_back(">");
      break;
    case kindList:
      for (size_t i = 0; i < n.kids.size(); i++) {
        if (i > 0 && !n.tight) out.emplace_back();
        std::string marker = itemMarker(n, i, alt);
        std::vector<std::string> item = blockLines(*n.kids[i], alt);
        if (item.empty()) {
          out.push_back(std::move(marker));
          continue;
        }
        std::string first = marker + " ";
        appendPrefixed(out, item, first, std::string(first.size(), ' '));
      }
      break;
    case kindItem:
      appendKids(out, n, n.parent && n.parent->tight, "", alt);
      break;
    case kindParagraph:
      canonParagraph(out, n);
      break;
    case kindHeading: {
      std::string h(static_cast<size_t>(n.level), '#');
      std::string text = n.lines.empty() ? std::string() : canonText(n.lines[0], false);
      if (!text.empty()) h.append(" ").append(text);
      // A closing run would be read as the end of the heading, not its text.
      if (atxContent(text) != text) h.append(" #");
      out.push_back(std::move(h));
      break;
    }
    case kindCodeBlock:
      canonCode(out, n);
      break;
    case kindThematicBreak:
      out.emplace_back(breakLine(n, alt));
      break;
    case kindHTMLBlock:
    case kindUnknown:
      for (std::string_view l : n.lines) out.emplace_back(l);
      break;
    case kindTable:
      canonTable(out, n);
      break;
  }
  return out;
}

}  // namespace

std::vector<std::string> canonLines(const node& n) { return blockLines(n, false); }

std::string FormatInline(std::string_view text, bool cell) { return canonText(text, cell); }

bool sameMeaning(const node& a, const node& b) {
  work::count(work::formatSteps);
  if (a.kind != b.kind || a.kids.size() != b.kids.size() || !sameFields(a, b)) return false;
  for (size_t i = 0; i < a.kids.size(); i++)
    if (!sameMeaning(*a.kids[i], *b.kids[i])) return false;
  return true;
}

namespace {

// The canonical text of a note without front matter.
std::string formatNote(std::string_view text) {
  std::string lf;
  std::string out = formatLF(reduceCRLF(text, lf));
  // A line whose own text ends in CR survives a reading only with CR LF ends.
  if (firstLineCRLF(text) || out.find("\r\n") != std::string::npos) out = withCRLF(out);
  return out;
}

// text without the blank lines it starts with.
std::string_view dropBlankLines(std::string_view text) {
  for (;;) {
    size_t lf = text.find('\n');
    if (lf == std::string_view::npos) return isBlank(text) ? std::string_view() : text;
    std::string_view line = text.substr(0, lf);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!isBlank(line)) return text;
    text.remove_prefix(lf + 1);
  }
}

}  // namespace

std::string Format(std::string_view text) {
  std::string_view meta = FrontMatter(text);
  if (meta.empty()) {
    std::string out = formatNote(text);
    if (FrontMatter(out).empty()) return out;
    // The note would come back starting with what reads as front matter: a
    // thematic break "---" and a later line "---" or "...". The break is
    // written "***" there; anything else keeps the note as typed.
    if (!out.starts_with("---")) return std::string(text);
    out.replace(0, 3, "***");
    return out;
  }
  std::string eol = firstLineCRLF(meta) ? "\r\n" : "\n";
  std::string out(meta);
  if (!out.ends_with('\n')) out.append(eol);
  std::string_view body = dropBlankLines(text.substr(meta.size()));
  if (!body.empty()) out.append(eol).append(formatNote(body));
  return out;
}

}  // namespace quill::markdown
