// The scanning loop of the inline parser, code spans, line breaks, the node
// list operations, the text that holds delimiter runs (nodes made when a
// match needs them) and the tree's storage. Matching runs, "<" and "]" are
// handed to emphasis.cc, autolink.cc and link.cc.
#include "core/notes/markdown/internal/inline.h"

#include <algorithm>
#include <array>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/notes/markdown/internal/inlparser.h"
#include "core/notes/markdown/internal/linkscan.h"
#include "core/notes/markdown/internal/source.h"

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
static size_t skipText(std::string_view s, size_t pos) {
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

std::string_view inlStore::keep(std::string s) {
  texts.push_back(std::make_unique<std::string>(std::move(s)));
  return *texts.back();
}

inl** inlStore::slots(size_t count) {
  if (count > slotsLeft) {
    // Chunks grow like the pools, so one small tree costs little and the
    // many trees of a Document share few allocations.
    slotChunk = slotChunk == 0 ? 16 : std::min<size_t>(slotChunk * 2, 4096);
    size_t size = std::max(count, slotChunk);
    slotChunks.push_back(std::make_unique_for_overwrite<inl*[]>(size));
    slotNext = slotChunks.back().get();
    slotsLeft = size;
  }
  inl** s = slotNext;
  slotNext += count;
  slotsLeft -= count;
  return s;
}

inlParser::inlParser(inlStore& store, inlScratch& scratch, std::string_view input, bool cell,
                     bool flat)
    : input(input),
      flat(flat),
      cell(cell),
      scratch(scratch),
      brackets(scratch.brackets),
      tickRuns(scratch.tickRuns),
      tickNext(scratch.tickNext),
      store(store) {
  brackets.clear();
  tickRuns.clear();
  tickNext.clear();
  scratch.delims.clear();
  root = newNode(inlText);
}

void inlParser::appendNode(inl* node) {
  node->prev = root->last;
  node->next = nullptr;
  if (root->last)
    root->last->next = node;
  else
    root->first = node;
  root->last = node;
}

void inlParser::insertAfter(inl* ref, inl* node) {
  node->prev = ref;
  node->next = ref->next;
  if (ref->next)
    ref->next->prev = node;
  else
    root->last = node;
  ref->next = node;
}

void inlParser::insertBefore(inl* ref, inl* node) {
  node->next = ref;
  node->prev = ref->prev;
  if (ref->prev)
    ref->prev->next = node;
  else
    root->first = node;
  ref->prev = node;
}

void inlParser::unlink(inl* node) {
  if (node->prev)
    node->prev->next = node->next;
  else
    root->first = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else
    root->last = node->prev;
  node->prev = node->next = nullptr;
}

void inlParser::adopt(inl* container, inl* first, inl* last) {
  int depth = 0;
  if (first) {
    if (first->prev)
      first->prev->next = last->next;
    else
      root->first = last->next;
    if (last->next)
      last->next->prev = first->prev;
    else
      root->last = first->prev;
    first->prev = nullptr;
    last->next = nullptr;
    container->first = first;
    container->last = last;
    for (inl* k = first; k; k = k->next) depth = std::max<int>(depth, k->depth);
  }
  container->depth = static_cast<int16_t>(depth + 1);
  if (container->depth > maxInlineDepth) tooDeep = true;
}

void inlParser::removeDelim(delim* d) {
  if (d->prev) d->prev->next = d->next;
  if (d->next)
    d->next->prev = d->prev;
  else
    lastDelim = d->prev;
  d->prev = d->next = nullptr;
}

inl* inlParser::ownNode(delim& d) {
  d.node = textNode(input.substr(d.start, static_cast<size_t>(d.orig)));
  d.lazy = false;
  return d.node;
}

// Hands emit the nodes of input[from, to), which holds the runs
// scratch.delims[first, last), in order: text nodes and a node per run.
template <typename Emit>
void inlParser::runPieces(size_t from, size_t to, size_t first, size_t last, Emit&& emit) {
  for (size_t i = first; i < last; i++) {
    delim& d = scratch.delims[i];
    if (from < d.start) emit(textNode(input.substr(from, d.start - from)));
    from = d.start + static_cast<size_t>(d.orig);
    emit(ownNode(d));
  }
  if (from < to) emit(textNode(input.substr(from, to - from)));
}

// The same, but one lazy node for more than a few runs: nodes made now for
// many runs would be thrown away if the text turns out too deep.
template <typename Emit>
void inlParser::textNodes(size_t from, size_t to, size_t first, size_t last, Emit&& emit) {
  constexpr size_t fewRuns = 8;
  if (last - first <= fewRuns) return runPieces(from, to, first, last, emit);
  inl* lazy = textNode(input.substr(from, to - from));
  for (size_t i = first; i < last; i++) {
    scratch.delims[i].node = lazy;
    scratch.delims[i].lazy = true;
  }
  firstLazy = std::min(firstLazy, first);
  emit(lazy);
}

// A run after the last node: what precedes it becomes nodes, the runs after
// it stay pending.
inl* inlParser::tailRun(delim* d) {
  size_t i = d->idx;
  size_t runEnd = d->start + static_cast<size_t>(d->orig);
  textNodes(tailFrom, d->start, tailFirst, i, [&](inl* n) { appendNode(n); });
  appendNode(ownNode(*d));
  tailFirst = i + 1;
  tailFrom = runEnd;
  return d->node;
}

inl* inlParser::splitRun(delim* d) {
  inl* lazy = d->node;
  size_t i = d->idx;
  size_t runEnd = d->start + static_cast<size_t>(d->orig);
  inl* run = ownNode(*d);
  // The runs that share the lazy node are found outward from d, a step to
  // each side in turn, until one side ends. That side, the smaller, gets
  // nodes of its own; the other keeps the lazy node. So a run moves at most
  // log n times, and the search costs no more than the moves.
  delimStore& ds = scratch.delims;
  size_t l = i, r = i + 1;
  bool moreLeft, moreRight;
  for (;;) {
    moreLeft = l > 0 && ds[l - 1].node == lazy;
    moreRight = r < ds.size() && ds[r].node == lazy;
    if (!moreLeft || !moreRight) break;
    l--;
    r++;
  }
  size_t from = static_cast<size_t>(lazy->src.data() - input.data());
  size_t to = from + lazy->src.size();
  if (moreLeft) {
    lazy->src = input.substr(from, d->start - from);
    insertAfter(lazy, run);
    inl* at = run;
    textNodes(runEnd, to, i + 1, r, [&](inl* n) {
      insertAfter(at, n);
      at = n;
    });
  } else if (moreRight) {
    lazy->src = input.substr(runEnd, to - runEnd);
    insertBefore(lazy, run);
    textNodes(from, d->start, l, i, [&](inl* n) { insertBefore(run, n); });
  } else {
    textNodes(from, d->start, l, i, [&](inl* n) { insertBefore(lazy, n); });
    insertBefore(lazy, run);
    textNodes(runEnd, to, i + 1, r, [&](inl* n) { insertBefore(lazy, n); });
    unlink(lazy);
  }
  return run;
}

void inlParser::closeText(size_t end) {
  size_t runs = scratch.delims.size();
  if (tailFirst == runs) {
    if (textStart < end) appendNode(textNode(input.substr(textStart, end - textStart)));
    return;
  }
  textNodes(tailFrom, end, tailFirst, runs, [&](inl* n) { appendNode(n); });
  tailFirst = runs;
}

// Turns lazy, whose first run is scratch.delims[i], into the nodes it stands
// for: lazy itself becomes the first of them, the others follow it. Returns
// the place after its last run.
size_t inlParser::expandLazy(inl* lazy, size_t i) {
  size_t last = i;
  while (last < scratch.delims.size() && scratch.delims[last].node == lazy) last++;
  size_t from = static_cast<size_t>(lazy->src.data() - input.data());
  inl* next = lazy->next;
  inl* at = nullptr;
  runPieces(from, from + lazy->src.size(), i, last, [&](inl* n) {
    if (!at) {
      lazy->src = n->src;
      at = lazy;
      return;
    }
    n->prev = at;
    at->next = n;
    at = n;
  });
  at->next = next;
  if (next) next->prev = at;
  return last;
}

void inlParser::finishKids(inl* node) {
  size_t count = 0;
  for (inl* k = node->first; k; k = k->next) count++;
  if (count > 0) {
    inl** slots = store.slots(count);
    size_t i = 0;
    for (inl* k = node->first; k; k = k->next) {
      slots[i++] = k;
      if (k->first) finishKids(k);
    }
    node->kids = std::span<inl* const>(slots, count);
  }
  node->first = node->last = nullptr;
}

inlList inlParser::finish() {
  // Lazy nodes are expanded in place, found through their runs, which lie in
  // source order. A list that ended in one keeps a stale last link, which
  // nothing reads from here on.
  for (size_t i = firstLazy; i < scratch.delims.size();) {
    if (scratch.delims[i].lazy)
      i = expandLazy(scratch.delims[i].node, i);
    else
      i++;
  }
  finishKids(root);
  return root->kids;
}

void inlParser::buildTicks() {
  for (size_t i = 0; i < input.size();) {
    size_t start = input.find('`', i);
    if (start == std::string_view::npos) break;
    i = start;
    while (i < input.size() && input[i] == '`') i++;
    tickRuns.emplace_back(i - start, start);
  }
  // By length, then offset: the runs were found in offset order, and a sort
  // on both keys needs no buffer, where a stable sort allocates one.
  std::sort(tickRuns.begin(), tickRuns.end());
  tickNext.resize(tickRuns.size());
  for (size_t g = 0; g < tickRuns.size(); g++) tickNext[g] = g;
  ticksBuilt = true;
}

std::optional<size_t> inlParser::findTickClose(size_t k, size_t from) {
  if (!ticksBuilt) buildTicks();
  auto group = std::lower_bound(tickRuns.begin(), tickRuns.end(), std::pair<size_t, size_t>(k, 0));
  if (group == tickRuns.end() || group->first != k) return std::nullopt;
  size_t& cursor = tickNext[static_cast<size_t>(group - tickRuns.begin())];
  while (cursor < tickRuns.size() && tickRuns[cursor].first == k && tickRuns[cursor].second < from)
    cursor++;
  if (cursor == tickRuns.size() || tickRuns[cursor].first != k) return std::nullopt;
  return tickRuns[cursor].second;
}

// Drops one space at each end of a code span's content that begins and ends
// with one, unless it is all spaces.
static std::string_view stripOneSpace(std::string_view c) {
  if (c.size() >= 2 && c.front() == ' ' && c.back() == ' ' &&
      c.find_first_not_of(' ') != std::string_view::npos)
    return c.substr(1, c.size() - 2);
  return c;
}

inl* inlParser::codeNode(std::string_view whole, std::string_view content) {
  bool multiline = content.find('\n') != std::string_view::npos;
  bool pipes = cell && content.find("\\|") != std::string_view::npos;
  inl* n = newNode(inlCode);
  n->src = whole;
  n->multiline = multiline;
  n->aux = store.newAux();
  if (!multiline && !pipes) {
    n->aux->text = stripOneSpace(content);
    return n;
  }
  std::string joined(content);
  std::replace(joined.begin(), joined.end(), '\n', ' ');
  std::string_view v = stripOneSpace(joined);
  std::string text;
  text.reserve(v.size());
  for (size_t i = 0; i < v.size(); i++) {
    if (pipes && v[i] == '\\' && i + 1 < v.size() && v[i + 1] == '|') continue;
    text.push_back(v[i]);
  }
  n->aux->text = store.keep(std::move(text));
  return n;
}

// The handlers below are compiled into run, as the loop was before it was
// split: as calls of their own they cost a few per cent of an inline parse.

// The text before a line feed loses its trailing blanks; two or more spaces
// make the break hard. The next line's leading blanks belong to no node.
[[gnu::always_inline]] inline void inlParser::handleNewline() {
  std::string_view seg = input.substr(textStart, pos - textStart);
  size_t spaces = 0;
  while (spaces < seg.size() && seg[seg.size() - 1 - spaces] == ' ') spaces++;
  closeText(textStart + trimRightST(seg).size());
  appendNode(spaces >= 2 ? breakNode(2) : newNode(inlSoftBreak));
  pos = textStart = skipSpaces(input, pos + 1);
}

// A backslash before a line feed is a hard break; before punctuation it
// escapes it, and both bytes stay in the text.
[[gnu::always_inline]] inline void inlParser::handleBackslash() {
  char next = pos + 1 < input.size() ? input[pos + 1] : '\0';
  if (next == '\n') {
    flush();
    appendNode(breakNode(1));
    pos = textStart = skipSpaces(input, pos + 2);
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
  std::optional<size_t> close = findTickClose(k, pos + k);
  if (!close) {
    pos += k;
    return;
  }
  flush();
  appendNode(
      codeNode(input.substr(pos, *close + k - pos), input.substr(pos + k, *close - pos - k)));
  pos = textStart = *close + k;
}

// A run of '*', '_' or '~' that may open or close becomes an entry on the
// delimiter list, for processEmphasis when a "]" makes a link, for
// matchEarly after every 65,536 runs, or for matchClosers at the end.
[[gnu::always_inline]] inline void inlParser::handleDelimRun() {
  char c = input[pos];
  size_t end = pos;
  while (end < input.size() && input[end] == c) end++;
  // A run's place in the records is 32 bits: in the unlikely text with more
  // runs, the rest are plain text.
  size_t runs = scratch.delims.size();
  if (flat || (c == '~' && end - pos > 2) || runs == UINT32_MAX) {
    pos = end;
    return;
  }
  flanks f = flanking(input, pos, end, c);
  if (!f.canOpen && !f.canClose) {
    pos = end;
    return;
  }
  if (tailFirst == runs) tailFrom = textStart;
  int n = static_cast<int>(end - pos);
  delim* d =
      scratch.delims.push(delim{pos, lastDelim, nullptr, nullptr, n, n, static_cast<uint32_t>(runs),
                                static_cast<uint8_t>(c), f.canOpen, f.canClose, false});
  if (lastDelim) lastDelim->next = d;
  lastDelim = d;
  pos = textStart = end;
  if (!unmatched) unmatched = d;
  if (runs % 65536 == 65535) matchEarly();
}

// "[" may open a link.
[[gnu::always_inline]] inline void inlParser::handleOpenBracket() {
  if (flat) {
    pos++;
    return;
  }
  flush();
  appendNode(textNode(input.substr(pos, 1)));
  brackets.push_back({root->last, false, lastDelim, brackets.size()});
  pos = textStart = pos + 1;
}

// "![" may open an image; any other "!" is text.
[[gnu::always_inline]] inline void inlParser::handleBang() {
  if (flat || pos + 1 >= input.size() || input[pos + 1] != '[') {
    pos++;
    return;
  }
  flush();
  appendNode(textNode(input.substr(pos, 2)));
  brackets.push_back({root->last, true, lastDelim, brackets.size()});
  pos = textStart = pos + 2;
}

// "]" may close a link or image (link.cc).
[[gnu::always_inline]] inline void inlParser::handleCloseBracket() {
  if (flat) {
    pos++;
    return;
  }
  flush();
  textStart = closeBracket();
}

// "<" may begin an autolink or raw HTML (autolink.cc).
[[gnu::always_inline]] inline void inlParser::handleLeftAngle() {
  angled a = angle(pos);
  if (!a.node) {
    pos++;
    return;
  }
  flush();
  appendNode(a.node);
  pos = textStart = a.end;
}

void inlParser::run() {
  while (pos < input.size() && !tooDeep) {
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
  }
  if (tooDeep) return;
  closeText(input.size());
  if (unmatched) matchClosers(unmatched, nullptr, openersBottom, true);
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

inlList parseInlines(inlStore& store, inlScratch& scratch, std::string_view input, bool cell) {
  inlParser p(store, scratch, input, cell, false);
  p.run();
  if (!p.tooDeep) return p.finish();
  // The nodes of the first pass stay in the store unused.
  inlParser flat(store, scratch, input, cell, true);
  flat.run();
  return flat.finish();
}

inlTree parseInlines(std::string_view input, bool cell) {
  inlTree t;
  inlScratch scratch;
  t.nodes_ = parseInlines(t.store_, scratch, input, cell);
  return t;
}

}  // namespace quill::markdown
