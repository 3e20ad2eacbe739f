// The scan of the inline parser: the loop over the bytes, code spans, line
// breaks and delimiter runs, each found as a mark; "<" and "]" are handed to
// autolink.cc and link.cc. Then the phases in order (parseInlines).
#include "core/notes/markdown/internal/inline.h"

#include <algorithm>
#include <array>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/notes/markdown/internal/inlparser.h"
#include "core/notes/markdown/internal/linkscan.h"
#include "core/notes/markdown/internal/source.h"
#include "core/notes/markdown/internal/work.h"

namespace quill::markdown {

// The bytes at which the scanning loop has to stop; every other byte is text.
constexpr std::string_view specialBytes("\\`*_~[]!<\n");
static const std::array<bool, 256> special = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : specialBytes) t[c] = true;
  return t;
}();

// The first special byte at or after pos, or the end of s. Plain text is
// most of every paragraph, so it is skipped 16 bytes at a time where the
// processor allows.
static size_t skipTextSSE2(std::string_view s, size_t pos) {
#if defined(__SSE2__)
  // The special bytes as constants of the compares: the compiler keeps them
  // in registers or memory operands instead of broadcasting each per block.
  auto hits = []<size_t... I>(__m128i v, std::index_sequence<I...>) {
    return (_mm_cmpeq_epi8(v, _mm_set1_epi8(specialBytes[I])) | ...);
  };
  while (pos + 16 <= s.size()) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + pos));
    if (int mask = _mm_movemask_epi8(hits(v, std::make_index_sequence<specialBytes.size()>())))
      return pos + static_cast<size_t>(__builtin_ctz(mask));
    pos += 16;
  }
#endif
  while (pos < s.size() && !special[static_cast<unsigned char>(s[pos])]) pos++;
  return pos;
}

#if defined(__x86_64__)
// The same, 32 bytes at a time with AVX2, where a byte is special when the
// table of its low half and the table of its high half share a bit: each
// high half that a special byte has gets a bit of its own, which the low
// halves of its special bytes carry. Three instructions a block instead of
// ten compares.
struct nibbleTables {
  alignas(32) uint8_t low[32] = {};
  alignas(32) uint8_t high[32] = {};
};
constexpr nibbleTables nibbles = [] {
  nibbleTables t;
  int groups = 0;
  for (unsigned char c : specialBytes) {
    int h = c >> 4, l = c & 15;
    if (!t.high[h]) t.high[h] = t.high[h + 16] = static_cast<uint8_t>(1 << groups++);
    t.low[l] = t.low[l + 16] = t.low[l] | t.high[h];
  }
  return t;
}();
static_assert([] {
  for (int b = 0; b < 256; b++) {
    bool hit = (nibbles.low[b & 15] & nibbles.high[b >> 4]) != 0;
    if (hit != (specialBytes.find(static_cast<char>(b)) != std::string_view::npos)) return false;
  }
  return true;
}());

// Bit i set when byte i of the 32 at p is special.
[[gnu::target("avx2")]] static inline uint32_t specialsAVX2(const char* p) {
  const __m256i low = _mm256_load_si256(reinterpret_cast<const __m256i*>(nibbles.low));
  const __m256i high = _mm256_load_si256(reinterpret_cast<const __m256i*>(nibbles.high));
  const __m256i half = _mm256_set1_epi8(15);
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i l = _mm256_shuffle_epi8(low, _mm256_and_si256(v, half));
  __m256i h = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), half));
  __m256i plain = _mm256_cmpeq_epi8(_mm256_and_si256(l, h), _mm256_setzero_si256());
  return ~static_cast<uint32_t>(_mm256_movemask_epi8(plain));
}

[[gnu::target("avx2")]] static size_t skipTextAVX2(std::string_view s, size_t pos) {
  if (s.size() < 32) return skipTextSSE2(s, pos);
  for (; pos + 32 <= s.size(); pos += 32)
    if (uint32_t mask = specialsAVX2(s.data() + pos))
      return pos + static_cast<size_t>(__builtin_ctz(mask));
  if (pos == s.size()) return pos;
  // The last bytes, read as the last 32 of s with those before pos ignored.
  size_t from = s.size() - 32;
  uint32_t mask = specialsAVX2(s.data() + from) & (~uint32_t{0} << (pos - from));
  return mask ? from + static_cast<size_t>(__builtin_ctz(mask)) : s.size();
}

// Chosen once, by what the processor offers.
static size_t (*const skipText)(std::string_view, size_t) = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? skipTextAVX2 : skipTextSSE2;
}();
#else
static size_t skipText(std::string_view s, size_t pos) { return skipTextSSE2(s, pos); }
#endif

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
  while (cursor < tickRuns.size() && tickRuns[cursor].first == k && tickRuns[cursor].second < from) {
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
  } else if (isASCIIPunct(next)) {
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

// "]" may close a link or image (link.cc).
[[gnu::always_inline]] inline void inlParser::handleCloseBracket() {
  if (flat) {
    pos++;
    return;
  }
  closeBracket();
}

// "<" may begin an autolink or raw HTML (autolink.cc).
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
static inlList parseOnce(inlStore& store, inlScratch& scratch, std::string_view input, bool cell,
                         bool flat, bool& tooDeep) {
  work::count(work::inlineParses);
  inlParser p(store, scratch, input, cell, flat);
  p.scan();
  p.resolveEmphasis(none);
  return p.build(tooDeep);
}

inlList parseInlines(inlStore& store, inlScratch& scratch, std::string_view input, bool cell) {
  // Plain text (a short heading, most table cells) needs no phases.
  if (input.size() >= none || skipText(input, 0) == input.size())
    return input.empty() ? inlList() : wholeAsText(store, input);
  bool tooDeep = false;
  inlList tree = parseOnce(store, scratch, input, cell, false, tooDeep);
  // Text nested too deep is read again with nothing that could nest.
  if (tooDeep) tree = parseOnce(store, scratch, input, cell, true, tooDeep);
  return tree;
}

}  // namespace quill::markdown
