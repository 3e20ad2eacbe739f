// Small text functions shared by the whole Markdown package (block and inline
// level). The package works on bytes: only space (0x20) and tab (0x09) count
// as white space, LF is the only line end, and every other byte (CR, NUL,
// invalid UTF-8) is ordinary text. Functions that may rewrite text take a
// buffer and return a view: into the input when nothing changed, into the
// buffer otherwise, so the common case copies nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/notes/markdown/markdown.h"

namespace quill::markdown {

// b is a space or a tab.
inline bool isSpaceTab(char b) { return b == ' ' || b == '\t'; }

// Every byte of s is a space or a tab; the empty text is blank.
bool isBlank(std::string_view s);

// Remove spaces and tabs from both ends, the start, or the end.
std::string_view trimST(std::string_view s);
std::string_view trimLeftST(std::string_view s);
std::string_view trimRightST(std::string_view s);

// Lines read in order: a leaf block's, or a text's.
using lineSpan = std::span<const std::string_view>;

// Drop lines from the end while the last one is blank.
void trimTrailingBlank(lineList& lines);

// b is one of the 32 ASCII punctuation characters.
constexpr bool isASCIIPunct(char b) {
  unsigned char c = static_cast<unsigned char>(b);
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

// s[i] is a backslash escape: a backslash before ASCII punctuation, which
// then stands for itself.
constexpr bool isEscape(std::string_view s, size_t i) {
  return s[i] == '\\' && i + 1 < s.size() && isASCIIPunct(s[i + 1]);
}

// Cuts text at every LF. The empty text has no lines; a final LF does not
// add an empty line ("a" and "a\n" both give one line). CR stays at the end
// of its line.
std::vector<std::string_view> splitLines(std::string_view text);

// Drops the CR of every CR LF pair (a lone CR stays). Returns text itself
// when it holds no CR LF; otherwise the result is written to buf.
std::string_view reduceCRLF(std::string_view text, std::string& buf);

// Removes trailing spaces and tabs from every LF-separated line. Returns text
// itself when nothing changes; otherwise the result is written to buf.
std::string_view rightTrimLines(std::string_view text, std::string& buf);

// Rewrites the tabs in the leading run of spaces and tabs of text as spaces,
// with tab stops every 4 columns; col is the visual column where text begins.
// Returns text itself when the run holds no tab; otherwise the result is
// written to buf.
std::string_view expandLeadingTabs(std::string_view text, int64_t col, std::string& buf);

}  // namespace quill::markdown
