// Scanners for the pieces of a link: destination, title, and the white space
// and line ends around them. Shared by link reference definitions (block
// level) and inline links. Positions are byte offsets into text; a scanner
// returns the position just after what it recognised, or nullopt when the
// text there is not what it scans for. Every scanner is bounded so that
// malformed input cannot make it run long or deep.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quill::markdown {

// Advances pos over spaces and tabs.
size_t skipSpaces(std::string_view text, size_t pos);

// skipSpaces, then over at most one LF and the spaces and tabs after it.
size_t skipSpNl(std::string_view text, size_t pos);

// skipSpaces; succeeds at the end of text (returning it) or at an LF
// (returning the position after it); fails at any other byte.
std::optional<size_t> eolOrEnd(std::string_view text, size_t pos);

// A link destination at pos: "<...>" without LF or "<" inside, or a bare run
// without spaces or control bytes whose parentheses balance (nesting at most
// 32). A bare destination may be empty; callers decide whether to accept it.
// Backslash before ASCII punctuation escapes it.
std::optional<size_t> parseLinkDest(std::string_view text, size_t pos);

// A link title at pos, delimited by "...", '...' or (...). It may span lines
// but never a blank line; inside (...) an unescaped "(" fails.
std::optional<size_t> parseLinkTitle(std::string_view text, size_t pos);

}  // namespace quill::markdown
