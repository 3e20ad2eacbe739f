/*
 * Implements the UTF-8 helpers by walking input one rune at a time with decode and advancing by
 * its len, never below 1, so every loop ends and each invalid byte is handled alone. oneLine
 * combines isWhiteSpace, safe and countChars; toLower and equalFold use utf8proc's simple case
 * mappings.
 */
#include "core/text/text.h"

#include <utf8proc.h>

namespace text {

// Picks 1 to 4 bytes by range; e.g. U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) =
// 0xA9.
void appendUTF8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool validUTF8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    rune r = decode(s, i);
    if (!r.valid) return false;
    i += r.len;
  }
  return true;
}

std::size_t countChars(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += decode(s, i).len) n++;
  return n;
}

// Widths count characters: "\xC3\xA9t\xC3\xA9" is 3 characters in 5 bytes, so width 5 adds two
// blanks.
std::string padRight(std::string_view s, std::size_t width) {
  std::string out(s);
  std::size_t n = countChars(s);
  if (n < width) out.append(width - n, ' ');
  return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); i++) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

std::string oneLine(std::string_view s, std::size_t n) {
  std::string joined;
  bool gap = false;
  for (std::size_t i = 0; i < s.size();) {
    rune r = decode(s, i);
    // The valid check matters: an invalid byte 0x85 or 0xA0 carries that value as cp and would
    // count as White_Space. A blank is added only before a later character and after some text, so
    // leading and trailing runs vanish.
    if (r.valid && isWhiteSpace(r.cp)) {
      gap = true;
    } else {
      if (gap && !joined.empty()) joined += ' ';
      gap = false;
      joined.append(s.substr(i, r.len));
    }
    i += r.len;
  }
  std::string shown = safe(joined);
  if (countChars(shown) <= n) return shown;
  // Cut character by character of the text, so that no escape is cut in two.
  std::string cut;
  std::size_t used = 0;
  // One character's safe form at a time; the +1 keeps room for the ellipsis. With n=5 and
  // "abcdefg", e brings used to 5 and 6>5 stops, giving "abcd…"; an escape that would overflow is
  // dropped whole.
  for (std::size_t i = 0; i < joined.size();) {
    std::size_t len = decode(joined, i).len;
    std::string piece = safe(joined.substr(i, len));
    used += countChars(piece);
    if (used + 1 > n) break;
    cut += piece;
    i += len;
  }
  return cut + "\u2026";
}

bool isWhiteSpace(char32_t cp) {
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string toLower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    rune r = decode(s, i);
    if (r.valid)
      appendUTF8(out, static_cast<char32_t>(utf8proc_tolower(r.cp)));
    else
      out += s[i];
    i += r.len;
  }
  return out;
}

static bool foldEqual(char32_t a, char32_t b) {
  return a == b || utf8proc_tolower(a) == utf8proc_tolower(b) ||
         utf8proc_toupper(a) == utf8proc_toupper(b);
}

bool equalFold(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    rune ra = decode(a, i), rb = decode(b, j);
    if (ra.valid != rb.valid) return false;
    // Invalid bytes compare exactly; characters go through foldEqual, whose upper-case test
    // catches final sigma U+03C2 against capital sigma. Byte lengths may differ: "k" matches the
    // 3-byte Kelvin sign.
    if (ra.valid ? !foldEqual(ra.cp, rb.cp) : ra.cp != rb.cp) return false;
    i += ra.len;
    j += rb.len;
  }
  return i == a.size() && j == b.size();
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

}  // namespace

std::string percentDecoded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); i++) {
    int hi, lo;
    // Both digits must exist; i += 2 plus the loop's i++ skips three bytes, and output is not
    // rescanned, so "%252F" gives "%2F".
    if (s[i] == '%' && i + 2 < s.size() && (hi = hexValue(s[i + 1])) >= 0 &&
        (lo = hexValue(s[i + 2])) >= 0) {
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace text
