// Small Unicode and UTF-8 helpers shared by the command-line front end (and,
// for the White_Space set, the notes Markdown parser):
// decoding UTF-8 one character at a time, counting characters for field
// widths, the quoted form of a text for messages, the safe form of text that
// the service or another device chose (no control character, nothing that
// reorders the line), the one-line preview, the White_Space
// set, simple lower-casing and case-insensitive comparison, and the
// percent escapes of URLs and URIs.
//
// Every function accepts arbitrary bytes. A byte that is not part of valid
// UTF-8 (a stray continuation byte, a truncated or overlong sequence, an
// encoded surrogate, anything above U+10FFFF) counts as one character of its
// own and is never merged with its neighbours.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// One decoded character: `cp` is the code point, or the byte value itself when
// `valid` is false; `len` is the number of bytes it takes (1 for an invalid byte).
struct rune {
  char32_t cp;
  int len;
  bool valid;
};

// Decodes the character that starts at byte `i` of `s` (i < s.size()).
// Inline, and each length checked by its own branch, so that a caller that
// wants only `valid` and `len` (the Markdown renderer, for every character
// of a script that is not ASCII) pays for no more.
[[gnu::always_inline]] inline rune decode(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) -> unsigned { return static_cast<unsigned char>(s[i + k]); };
  auto cont = [](unsigned d) { return (d & 0xC0) == 0x80; };
  unsigned c = b(0);
  std::size_t left = s.size() - i;
  rune bad{c, 1, false};
  if (c < 0x80) return {c, 1, true};
  if (c >= 0xC2 && c <= 0xDF) {
    if (left < 2 || !cont(b(1))) return bad;
    return {(c & 0x1F) << 6 | (b(1) & 0x3F), 2, true};
  }
  // The second byte's range excludes overlong forms, surrogates and code
  // points past U+10FFFF.
  if (c >= 0xE0 && c <= 0xEF) {
    unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    if (left < 3 || b(1) < lo || b(1) > hi || !cont(b(2))) return bad;
    return {(c & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F), 3, true};
  }
  if (c >= 0xF0 && c <= 0xF4) {
    unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    if (left < 4 || b(1) < lo || b(1) > hi || !cont(b(2)) || !cont(b(3))) return bad;
    return {(c & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F), 4, true};
  }
  return bad;
}

// Appends the UTF-8 encoding of `cp` (which must be a scalar value) to `out`.
void appendUTF8(std::string& out, char32_t cp);

// Reports whether `s` is entirely valid UTF-8.
bool validUTF8(std::string_view s);

// Number of characters in `s`, an invalid byte counting as one.
std::size_t countChars(std::string_view s);

// `s` followed by blanks up to `width` characters ("%-Ns" with widths counted
// in characters). A longer `s` is returned whole.
std::string padRight(std::string_view s, std::size_t width);

// The parts with `sep` between each two.
std::string join(const std::vector<std::string>& parts, std::string_view sep);

// The quoted form used in messages: `s` between double quotes; a quote or a
// backslash gets a backslash before it; printable characters (letters, marks,
// numbers, punctuation and symbols of any script, and the ASCII space) stand
// unchanged; \a \b \f \n \r \t \v for those controls; \xNN for any other byte
// below 0x20, for 0x7F and for each invalid byte; \uNNNN or \UNNNNNNNN for any
// other non-printable character. Hex digits are lower case.
std::string quote(std::string_view s);

// How much of its layout a text keeps in its safe form.
enum class layout {
  line,   // a field of a table or a message: every control character escaped
  block,  // a text shown whole: line feeds, CR LF line ends and tabs kept
};

// Whether printing `cp` raw could change what a terminal shows beyond the
// character itself: the control characters (C0, tab and line feed included,
// DEL and C1), the bidirectional controls (U+061C, U+200E, U+200F, U+202A to
// U+202E, U+2066 to U+2069), which reorder the text around them, and the
// line and paragraph separators (U+2028, U+2029). The joiners, variation
// selectors and combining marks that names and emoji are made of are not in
// the set.
bool rewritesScreen(char32_t cp);

// `s` made harmless for a terminal: the characters of rewritesScreen and
// invalid bytes become the escapes of the quoted form (\t, \x1b, \u009b,
// \u202e, \xff), everything else stands unchanged. Quotes and backslashes
// are not escaped: the form is for showing a text that the service or
// another device chose, which no one has to read back. Field widths are
// counted on the result.
std::string safe(std::string_view s, layout l = layout::line);

// The preview of `s` on one line: runs of White_Space become single blanks,
// leading and trailing ones go, the rest is made safe (layout::line). When
// more than `n` characters remain, the first n-1 are kept and "…" added: n
// in all, or fewer when that would cut an escape in two.
std::string oneLine(std::string_view s, std::size_t n);

// The Unicode White_Space property (a fixed set of 25 characters).
bool isWhiteSpace(char32_t cp);

// `s` with every character mapped to its simple lower-case form; invalid bytes
// are kept as they are.
std::string toLower(std::string_view s);

// Whether `a` and `b` are equal under simple case folding: character by
// character, equal, or equal once both are lower-cased or both upper-cased.
// Invalid bytes must match exactly.
bool equalFold(std::string_view a, std::string_view b);

// s with each "%" followed by two hex digits read as the byte they stand
// for ("%2F" is "/"); any other "%" stays as it is.
std::string percentDecoded(std::string_view s);

// Appends s to out with each byte for which keep(byte) is false written as
// "%" and two upper-case hex digits.
template <class Keep>
void appendPercentEncoded(std::string& out, std::string_view s, Keep keep) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (unsigned char c : s) {
    if (keep(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
}

}  // namespace text
