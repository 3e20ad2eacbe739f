// Emphasis resolution: which runs of '*', '_' and '~' may open or close
// (flanking, with Unicode white space and punctuation), and the matching of
// recorded runs into emphasis, strong emphasis and strikethrough.
#include <utf8proc.h>

#include "core/notes/markdown/internal/inline.h"
#include "core/notes/markdown/internal/inlparser.h"
#include "core/notes/markdown/internal/source.h"

namespace quill::markdown {

constexpr char32_t replacementChar = 0xFFFD;

bool isUniSpace(char32_t ch) {
  if (ch < 0x80) return ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r' || ch == ' ';
  return utf8proc_category(static_cast<utf8proc_int32_t>(ch)) == UTF8PROC_CATEGORY_ZS;
}

bool isUniPunct(char32_t ch) {
  if (ch < 0x80) return isASCIIPunct(static_cast<char>(ch));
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(ch))) {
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
      return true;
    default:
      return false;
  }
}

// Decodes the character at s[i, j); U+FFFD unless those bytes are exactly one
// valid UTF-8 character.
static char32_t decodeExactly(std::string_view s, size_t i, size_t j) {
  utf8proc_int32_t cp;
  utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data()) + i,
                                        static_cast<utf8proc_ssize_t>(j - i), &cp);
  if (n <= 0 || i + static_cast<size_t>(n) != j) return replacementChar;
  return static_cast<char32_t>(cp);
}

// The character that ends just before start; a space at the beginning.
static char32_t charBefore(std::string_view s, size_t start) {
  if (start == 0) return ' ';
  unsigned char b = static_cast<unsigned char>(s[start - 1]);
  if (b < 0x80) return b;
  size_t lim = start >= 4 ? start - 4 : 0;
  size_t i = start - 1;
  while (i > lim && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) i--;
  return decodeExactly(s, i, start);
}

// The character that begins at end; a space at the end of the input.
static char32_t charAfter(std::string_view s, size_t end) {
  if (end == s.size()) return ' ';
  unsigned char b = static_cast<unsigned char>(s[end]);
  if (b < 0x80) return b;
  utf8proc_int32_t cp;
  utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data()) + end,
                                        static_cast<utf8proc_ssize_t>(s.size() - end), &cp);
  return n <= 0 ? replacementChar : static_cast<char32_t>(cp);
}

flanks flanking(std::string_view input, size_t start, size_t end, char c) {
  char32_t before = charBefore(input, start);
  char32_t after = charAfter(input, end);
  bool bS = isUniSpace(before), bP = isUniPunct(before);
  bool aS = isUniSpace(after), aP = isUniPunct(after);
  bool left = !aS && (!aP || bS || bP);
  bool right = !bS && (!bP || aS || aP);
  if (c == '_') return {left && (!right || bP), right && (!left || aP)};
  return {left, right};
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

void inlParser::matchClosers(delim* cur, delim* bottom, delim* (&bottoms)[18]) {
  while (cur && !tooDeep) {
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
}

void inlParser::processEmphasis(delim* bottom) {
  if (bottom == lastDelim) return;
  delim* bottoms[18];
  for (delim*& slot : bottoms) slot = bottom;
  delim* cur = lastDelim;
  while (cur->prev && cur->prev != bottom) cur = cur->prev;
  matchClosers(cur, bottom, bottoms);
  while (lastDelim && lastDelim != bottom) removeDelim(lastDelim);
  if (unmatched && (!bottom || unmatched->start > bottom->start)) unmatched = nullptr;
}

}  // namespace quill::markdown
