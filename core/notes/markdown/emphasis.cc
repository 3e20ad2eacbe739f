// Emphasis resolution: which runs of '*', '_' and '~' may open or close
// (flanking, with Unicode white space and punctuation), and the matching of
// recorded runs into emphasis, strong emphasis and strikethrough.
#include <utf8proc.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "core/notes/markdown/internal/inline.h"
#include "core/notes/markdown/internal/inlparser.h"
#include "core/notes/markdown/internal/source.h"

namespace quill::markdown {

// What flanking asks of the character beside a run: white space (Zs and the
// ASCII spaces), punctuation (P, S and ASCII punctuation) or neither.
enum class side : uint8_t { other, space, punct };

// The class of each ASCII character, so that the common case is one load.
constexpr auto asciiSides = [] {
  std::array<side, 128> t{};
  for (char b : std::string_view("\t\n\f\r ")) t[static_cast<unsigned char>(b)] = side::space;
  for (int c = 0; c < 128; c++)
    if (isASCIIPunct(static_cast<char>(c))) t[c] = side::punct;
  return t;
}();

static side wideSide(char32_t ch) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(ch))) {
    case UTF8PROC_CATEGORY_ZS:
      return side::space;
    case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD:
    case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM:
    case UTF8PROC_CATEGORY_SC:
    case UTF8PROC_CATEGORY_SK:
    case UTF8PROC_CATEGORY_SO:
      return side::punct;
    default:
      return side::other;
  }
}

// Decodes the character at s[i, end) into cp; returns its length, or a
// negative number for bytes that are not UTF-8.
static utf8proc_ssize_t decode(std::string_view s, size_t i, size_t end, utf8proc_int32_t& cp) {
  return utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data()) + i,
                          static_cast<utf8proc_ssize_t>(end - i), &cp);
}

// The class of the character that ends at s[end] (exclusive), or that
// begins at s[start]; invalid UTF-8 is U+FFFD, a symbol.
static side sideBefore(std::string_view s, size_t end) {
  unsigned char b = static_cast<unsigned char>(s[end - 1]);
  if (b < 0x80) return asciiSides[b];
  size_t lim = end >= 4 ? end - 4 : 0;
  size_t i = end - 1;
  while (i > lim && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) i--;
  utf8proc_int32_t cp;
  if (decode(s, i, end, cp) != static_cast<utf8proc_ssize_t>(end - i)) return side::punct;
  return wideSide(static_cast<char32_t>(cp));
}

static side sideAfter(std::string_view s, size_t start) {
  unsigned char b = static_cast<unsigned char>(s[start]);
  if (b < 0x80) return asciiSides[b];
  utf8proc_int32_t cp;
  if (decode(s, start, s.size(), cp) <= 0) return side::punct;
  return wideSide(static_cast<char32_t>(cp));
}

// The answer for each pair of classes, for '_' and for the other runs.
constexpr auto flankRules = [] {
  std::array<flanks, 18> t{};
  for (int u = 0; u < 2; u++)
    for (int b = 0; b < 3; b++)
      for (int a = 0; a < 3; a++) {
        bool bS = b == static_cast<int>(side::space), bP = b == static_cast<int>(side::punct);
        bool aS = a == static_cast<int>(side::space), aP = a == static_cast<int>(side::punct);
        bool left = !aS && (!aP || bS || bP);
        bool right = !bS && (!bP || aS || aP);
        t[(u * 3 + b) * 3 + a] =
            u ? flanks{left && (!right || bP), right && (!left || aP)} : flanks{left, right};
      }
  return t;
}();

static flanks rule(side before, side after, char c) {
  int u = c == '_' ? 1 : 0;
  return flankRules[(u * 3 + static_cast<int>(before)) * 3 + static_cast<int>(after)];
}

// A space stands before the input and after it.
[[gnu::noinline]] static flanks wideFlanking(std::string_view input, size_t start, size_t end,
                                             char c) {
  return rule(start > 0 ? sideBefore(input, start) : side::space,
              end < input.size() ? sideAfter(input, end) : side::space, c);
}

flanks flanking(std::string_view input, size_t start, size_t end, char c) {
  // Nearly every run stands beside ASCII: that case is two loads, and the
  // rest goes out of line so that it costs the common case nothing.
  unsigned char b = start > 0 ? static_cast<unsigned char>(input[start - 1]) : ' ';
  unsigned char a = end < input.size() ? static_cast<unsigned char>(input[end]) : ' ';
  if ((a | b) >= 0x80) return wideFlanking(input, start, end, c);
  return rule(asciiSides[b], asciiSides[a], c);
}

// The openersBottom slot of a closer.
static int bottomIndex(const delim* closer) {
  int c = closer->cc == '*' ? 0 : closer->cc == '_' ? 1 : 2;
  return 6 * c + 3 * (closer->canOpen ? 1 : 0) + closer->orig % 3;
}

// Whether opener and closer may pair by their lengths: tildes need equal
// runs; '*' and '_' follow the rule of 3.
static bool lengthsPair(const delim* opener, const delim* closer) {
  if (closer->cc == '~') return opener->num == closer->num;
  return !((closer->canOpen || opener->canClose) && closer->orig % 3 != 0 &&
           (opener->orig + closer->orig) % 3 == 0);
}

delim* inlParser::matchClosers(delim* cur, delim* bottom, delim* (&bottoms)[18], bool settle,
                               const delim* last) {
  while (cur && !tooDeep && (!last || cur->start <= last->start)) {
    if (!cur->canClose) {
      cur = cur->next;
      continue;
    }
    int slot = bottomIndex(cur);
    delim* opener = cur->prev;
    while (opener && opener != bottom && opener != bottoms[slot] &&
           !(opener->cc == cur->cc && opener->canOpen && lengthsPair(opener, cur)))
      opener = opener->prev;
    if (!opener || opener == bottom || opener == bottoms[slot]) {
      if (!settle) return cur;
      bottoms[slot] = cur->prev;
      delim* next = cur->next;
      if (!cur->canOpen) removeDelim(cur);
      cur = next;
      continue;
    }

    int use = cur->cc == '~' ? cur->num : (cur->num >= 2 && opener->num >= 2 ? 2 : 1);
    opener->num -= use;
    cur->num -= use;
    inl* on = runNode(opener);
    inl* cn = runNode(cur);
    on->src.remove_suffix(use);
    cn->src.remove_prefix(use);

    inl* box = newNode(cur->cc == '~' ? inlStrike : use == 1 ? inlEmph : inlStrong);
    box->marker = cur->cc;
    box->n = static_cast<int8_t>(use);
    if (on->next != cn)
      adopt(box, on->next, cn->prev);
    else
      adopt(box, nullptr, nullptr);
    insertAfter(on, box);

    opener->next = cur;
    cur->prev = opener;
    if (opener->num == 0) {
      unlink(on);
      removeDelim(opener);
    }
    if (cur->num == 0) {
      unlink(cn);
      delim* next = cur->next;
      removeDelim(cur);
      cur = next;
    }
  }
  return cur;
}

void inlParser::processEmphasis(delim* bottom) {
  if (bottom == lastDelim) return;
  delim* bottoms[18];
  for (delim*& slot : bottoms) slot = bottom;
  delim* cur = lastDelim;
  while (cur->prev && cur->prev != bottom) cur = cur->prev;
  matchClosers(cur, bottom, bottoms, true);
  while (lastDelim && lastDelim != bottom) removeDelim(lastDelim);
  if (unmatched && (!bottom || unmatched->start > bottom->start)) unmatched = nullptr;
}

// Matching a closer early gives the final answer when nothing later can
// change which opener it takes:
// - before the first "[" waiting, every closer: a link after it cannot reach
//   back to its openers;
// - after the last "[" waiting, the closers that find an opener after it, in
//   order: link or not, that opener is the nearest one they may take.
// The first closer after that "[" that finds none waits until the "[" is
// decided, and so do the closers after it; so do the closers between two
// waiting brackets.
void inlParser::matchEarly() {
  if (brackets.empty()) {
    unmatched = matchClosers(unmatched, nullptr, openersBottom, true);
    return;
  }
  delim* first = brackets.front().prevDelim;
  if (first && unmatched->start <= first->start) {
    unmatched = matchClosers(unmatched, nullptr, openersBottom, true, first);
    if (tooDeep) return;
    // The run before the first "[" may have been matched away: the brackets
    // that stood after it now stand after the last run left before them.
    delim* left = unmatched ? unmatched->prev : lastDelim;
    for (bracket& b : brackets) {
      if (b.prevDelim != first) break;
      b.prevDelim = left;
    }
    if (!unmatched) return;
  }
  const bracket& last = brackets.back();
  if (last.node == waitingOn) return;
  delim* bottom = last.prevDelim;
  if (bottom && unmatched->start <= bottom->start) return;
  unmatched = matchClosers(unmatched, bottom, openersBottom, false);
  if (unmatched) waitingOn = last.node;
}

}  // namespace quill::markdown
