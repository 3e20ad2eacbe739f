// Emphasis resolution: which runs of '*', '_' and '~' may open or close
// (flanking, with Unicode white space and punctuation), and the matching of
// the runs' marks into emphasis, strong emphasis and strikethrough.
#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "core/notes/markdown/internal/bytes.h"
#include "core/notes/markdown/internal/inline.h"
#include "core/notes/markdown/internal/inline_parser.h"
#include "core/notes/markdown/internal/work.h"
#include "core/text/text.h"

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

// The class of the character that ends at s[end] (exclusive), or that
// begins at s[start]; invalid UTF-8 is U+FFFD, a symbol.
static side sideBefore(std::string_view s, size_t end) {
  unsigned char b = static_cast<unsigned char>(s[end - 1]);
  if (b < 0x80) return asciiSides[b];
  size_t lim = end >= 4 ? end - 4 : 0;
  size_t i = end - 1;
  while (i > lim && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) i--;
  text::rune r = text::decode(s, i);
  if (!r.valid || i + static_cast<size_t>(r.len) != end) return side::punct;
  return wideSide(r.cp);
}

static side sideAfter(std::string_view s, size_t start) {
  unsigned char b = static_cast<unsigned char>(s[start]);
  if (b < 0x80) return asciiSides[b];
  text::rune r = text::decode(s, start);
  if (!r.valid) return side::punct;
  return wideSide(r.cp);
}

// The answer for each pair of classes, for '_' and for the other runs:
// indexed by (underscore, class before, class after).
constexpr size_t sideClasses = 3;
constexpr auto flankRules = [] {
  std::array<flanks, 2 * sideClasses * sideClasses> t{};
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
  size_t u = c == '_' ? 1 : 0;
  return flankRules[(u * sideClasses + static_cast<size_t>(before)) * sideClasses +
                    static_cast<size_t>(after)];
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

// A closer that finds no opener tells the closers like it (same character,
// same answer to whether it may open, same length modulo 3, so the same
// openers refused) not to search below it: one floor each. A floor is a
// mark's index, not a run on the list: marks are numbered in the order of
// the text, and a floor must hold even after the run beside it has been
// matched and taken off the list, or the next closer walks past it down to
// the first run again.
constexpr int floorSlots = 3 * 2 * 3;

static int floorSlot(const mark& closer) {
  int c = closer.delim == '*' ? 0 : closer.delim == '_' ? 1 : 2;
  return 6 * c + 3 * (closer.canOpen ? 1 : 0) + static_cast<int>(closer.length() % 3);
}

// Whether opener and closer may pair by their lengths: tildes need equal
// runs; '*' and '_' follow the rule of 3 (a run that may both open and close
// pairs only when the lengths do not add up to a multiple of 3, unless both
// are multiples of 3).
static bool lengthsPair(const mark& opener, const mark& closer) {
  if (closer.delim == '~') return opener.unmatched == closer.unmatched;
  return !((closer.canOpen || opener.canClose) && closer.length() % 3 != 0 &&
           (opener.length() + closer.length()) % 3 == 0);
}

void inlParser::unlistRun(uint32_t r) {
  mark& m = marks[r];
  if (m.prev != none)
    marks[m.prev].next = m.next;
  else
    firstRun = m.next;
  if (m.next != none)
    marks[m.next].prev = m.prev;
  else
    lastRun = m.prev;
}

// The closers after bottom, in order, each matched with the nearest opener
// before it that may take it; a closer that still has characters looks for
// the next opener. The match only counts characters: the containers are
// made in the build.
void inlParser::resolveEmphasis(uint32_t bottom) {
  uint32_t cur = bottom == none ? firstRun : marks[bottom].next;
  // An opener's index is at least its closer's floor.
  uint32_t floors[floorSlots];
  std::fill(std::begin(floors), std::end(floors), bottom == none ? 0 : bottom + 1);
  while (cur != none) {
    mark& closer = marks[cur];
    work::count(work::resolveSteps);
    if (!closer.canClose) {
      cur = closer.next;
      continue;
    }
    uint32_t& floor = floors[floorSlot(closer)];
    uint32_t o = closer.prev;
    while (o != none && o >= floor &&
           !(marks[o].delim == closer.delim && marks[o].canOpen && lengthsPair(marks[o], closer))) {
      work::count(work::resolveSteps);
      o = marks[o].prev;
    }
    if (o == none || o < floor) {
      // Every run still listed below the closer refused it.
      floor = cur;
      uint32_t next = closer.next;
      if (!closer.canOpen) unlistRun(cur);
      cur = next;
      continue;
    }

    mark& opener = marks[o];
    uint32_t use = closer.delim == '~' ? closer.unmatched
                                       : (closer.unmatched >= 2 && opener.unmatched >= 2 ? 2 : 1);
    opener.unmatched -= use;
    closer.unmatched -= use;
    opener.outermost = scratch.matches.push(match{use, opener.outermost, 0});
    closer.closes++;
    // The runs between the two can match nothing any more.
    opener.next = cur;
    closer.prev = o;
    if (opener.unmatched == 0) unlistRun(o);
    if (closer.unmatched == 0) {
      uint32_t next = closer.next;
      unlistRun(cur);
      cur = next;
    }
  }
  // Runs left unmatched stay text; none of them can match later.
  lastRun = bottom;
  if (bottom == none)
    firstRun = none;
  else
    marks[bottom].next = none;
}

}  // namespace quill::markdown
