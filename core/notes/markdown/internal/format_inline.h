// The canonical inline writer: rewrites the inline text of a paragraph into
// one canonical form and proves, by parsing its own output again, that the
// rewrite means the same.
//
// The canonical form writes hard breaks as a backslash before the line feed,
// emphasis and strong emphasis with '*', strikethrough with two tildes, and
// no blanks at the end of a line or the start of a continuation line;
// everything else (text with its escapes, code spans, raw HTML, autolinks,
// the "(...)" of links and images) stays exactly as typed. Where a rewrite
// would change the parsed structure, the writer falls back step by step to
// forms that keep more of the input; the last resort changes nothing but
// blanks.
//
// Meaning is compared through the structural dump (InlineDump), which ignores
// emphasis markers, tilde counts, the form of hard breaks, how adjacent text
// is split, the content of multi-line code spans, link tails and autolink
// source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/notes/markdown/internal/inline.h"

namespace quill::markdown {

// The canonical form of inline text s; cell is the table-cell flag passed to
// every parse. Never fails; invalid UTF-8 passes through.
std::string canonInline(std::string_view s, bool cell);

// How genInline writes a hard break typed with trailing spaces.
enum : uint8_t {
  breakBackslash = 0,   // always as backslash and line feed
  breakAfterDelim = 1,  // as the break marker right after '*', '_' or '~'
  breakSpaces = 2,      // always as the break marker
};

struct genResult {
  std::string text;
  // A trailing-spaces hard break was written right after '*', '_' or '~',
  // where a backslash would join the delimiter run.
  bool risky;
  // A trailing-spaces hard break was written as a backslash, which can join
  // the text before it (say, finish a link destination).
  bool respelled;
};

// Writes nodes back as text; normalize writes emphasis with '*' and
// strikethrough with "~~". Hard breaks kept in trailing-spaces form are
// written as the break marker, NUL and LF (see spaceBreaks).
genResult genInline(inlList nodes, bool normalize, uint8_t breakMode);

// Whether nodes hold, at any depth, '_' emphasis or single-tilde
// strikethrough.
bool hasConvertible(inlList nodes);

// Appends the InlineDump of nodes to b.
void dumpTo(std::string& b, inlList nodes);

// Every NUL LF (the break marker) as two spaces and LF.
std::string spaceBreaks(std::string_view s);

// Trailing spaces and tabs off every line, then spaceBreaks.
std::string finishInline(std::string s);

// The number of backslashes at the very end of s.
size_t trailingBackslashes(std::string_view s);

}  // namespace quill::markdown
