// The scanning loop of the inline parser, code spans, line breaks, the node
// list operations and the tree's storage. Delimiter runs, "<" and "]" are
// handed to emphasis.cc, autolink.cc and link.cc.
#include "core/notes/markdown/inline.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/notes/markdown/inlparser.h"
#include "core/notes/markdown/linkscan.h"
#include "core/notes/markdown/source.h"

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
  while (pos + 16 <= s.size()) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + pos));
    __m128i hit = _mm_setzero_si128();
    for (char c : specialBytes) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
    if (int mask = _mm_movemask_epi8(hit)) return pos + static_cast<size_t>(__builtin_ctz(mask));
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

inlParser::inlParser(std::string_view input, bool cell, bool flat)
    : input(input), flat(flat), cell(cell) {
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

void inlParser::finishKids(inl* node) {
  size_t count = 0;
  for (inl* k = node->first; k; k = k->next) count++;
  if (count > 0) {
    inl** slots = store.kidSlots.get() + store.kidsUsed;
    store.kidsUsed += count;
    size_t i = 0;
    for (inl* k = node->first; k; k = k->next) {
      slots[i++] = k;
      if (k->first) finishKids(k);
    }
    node->kids = std::span<inl* const>(slots, count);
  }
  node->first = node->last = nullptr;
}

inlTree inlParser::finish() {
  // Every node but the root is at most one child, so this many slots hold
  // every children list of the tree.
  store.kidSlots = std::make_unique<inl*[]>(store.nodePool.taken());
  finishKids(root);
  inlTree t;
  t.root_ = root;
  t.store_ = std::move(store);
  return t;
}

void inlParser::buildTicks() {
  for (size_t i = 0; i < input.size();) {
    size_t start = input.find('`', i);
    if (start == std::string_view::npos) break;
    i = start;
    while (i < input.size() && input[i] == '`') i++;
    tickRuns.emplace_back(i - start, start);
  }
  std::stable_sort(tickRuns.begin(), tickRuns.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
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

void inlParser::run() {
  const size_t len = input.size();
  size_t textStart = 0;
  auto flush = [&] {
    if (textStart < pos) addText(input.substr(textStart, pos - textStart));
  };
  while (pos < len && !tooDeep) {
    unsigned char c = static_cast<unsigned char>(input[pos]);
    if (!special[c]) {
      pos = skipText(input, pos + 1);
      continue;
    }
    switch (c) {
      case '\n': {
        std::string_view seg = input.substr(textStart, pos - textStart);
        size_t spaces = 0;
        while (spaces < seg.size() && seg[seg.size() - 1 - spaces] == ' ') spaces++;
        addText(trimRightST(seg));
        appendNode(spaces >= 2 ? breakNode(2) : newNode(inlSoftBreak));
        pos = textStart = skipSpaces(input, pos + 1);
        break;
      }
      case '\\':
        if (pos + 1 < len && input[pos + 1] == '\n') {
          flush();
          appendNode(breakNode(1));
          pos = textStart = skipSpaces(input, pos + 2);
        } else if (pos + 1 < len && isASCIIPunct(input[pos + 1])) {
          pos += 2;
        } else {
          pos++;
        }
        break;
      case '`': {
        size_t k = 0;
        while (pos + k < len && input[pos + k] == '`') k++;
        std::optional<size_t> close = findTickClose(k, pos + k);
        if (!close) {
          pos += k;
          break;
        }
        flush();
        appendNode(codeNode(input.substr(pos, *close + k - pos),
                            input.substr(pos + k, *close - pos - k)));
        pos = textStart = *close + k;
        break;
      }
      case '*':
      case '_':
      case '~': {
        size_t end = pos;
        while (end < len && input[end] == static_cast<char>(c)) end++;
        if (flat || (c == '~' && end - pos > 2)) {
          pos = end;
          break;
        }
        flanks f = flanking(input, pos, end, static_cast<char>(c));
        if (!f.canOpen && !f.canClose) {
          pos = end;
          break;
        }
        flush();
        inl* run = textNode(input.substr(pos, end - pos));
        appendNode(run);
        delim* d = newDelim();
        *d = delim{c, static_cast<int>(end - pos), static_cast<int>(end - pos), run,
                   f.canOpen, f.canClose, lastDelim, nullptr};
        if (lastDelim) lastDelim->next = d;
        lastDelim = d;
        pos = textStart = end;
        break;
      }
      case '[':
        if (flat) {
          pos++;
          break;
        }
        flush();
        appendNode(textNode(input.substr(pos, 1)));
        brackets.push_back({root->last, false, lastDelim, brackets.size()});
        pos = textStart = pos + 1;
        break;
      case '!':
        if (flat || pos + 1 >= len || input[pos + 1] != '[') {
          pos++;
          break;
        }
        flush();
        appendNode(textNode(input.substr(pos, 2)));
        brackets.push_back({root->last, true, lastDelim, brackets.size()});
        pos = textStart = pos + 2;
        break;
      case ']':
        if (flat) {
          pos++;
          break;
        }
        flush();
        textStart = closeBracket();
        break;
      case '<': {
        angled a = angle(pos);
        if (!a.node) {
          pos++;
          break;
        }
        flush();
        appendNode(a.node);
        pos = textStart = a.end;
        break;
      }
    }
  }
  if (tooDeep) return;
  addText(input.substr(textStart));
  processEmphasis(nullptr);
}

std::string_view inlineText(const lineList& lines, std::string& buf) {
  if (lines.size() == 1) return trimRightST(lines[0]);
  buf.clear();
  for (size_t i = 0; i < lines.size(); i++) {
    if (i > 0) buf.push_back('\n');
    buf.append(lines[i]);
  }
  return trimRightST(buf);
}

inlTree parseInlines(std::string_view input, bool cell) {
  inlParser p(input, cell, false);
  p.run();
  if (!p.tooDeep) return p.finish();
  inlParser flat(input, cell, true);
  flat.run();
  return flat.finish();
}

}  // namespace quill::markdown
