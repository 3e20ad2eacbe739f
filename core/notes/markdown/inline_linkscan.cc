// The scanners of a link's destination and title, bounded for every input.
// Inline links and link reference definitions (a block) both use them; they
// belong to the inline syntax, hence the name.
#include "core/notes/markdown/internal/inline_linkscan.h"

#include "core/notes/markdown/internal/bytes.h"
#include "core/notes/markdown/internal/work.h"

namespace quill::markdown {

// A bare destination nested deeper than this is refused; it keeps what a
// destination may be small and predictable for every consumer.
constexpr int maxDestParens = 32;

size_t skipSpaces(std::string_view text, size_t pos) {
  size_t from = pos;
  while (pos < text.size() && isSpaceTab(text[pos])) pos++;
  work::count(work::linkTails, pos - from);
  return pos;
}

size_t skipSpNl(std::string_view text, size_t pos) {
  pos = skipSpaces(text, pos);
  if (pos < text.size() && text[pos] == '\n') pos = skipSpaces(text, pos + 1);
  return pos;
}

std::optional<size_t> eolOrEnd(std::string_view text, size_t pos) {
  pos = skipSpaces(text, pos);
  if (pos == text.size()) return pos;
  if (text[pos] == '\n') return pos + 1;
  return std::nullopt;
}

std::optional<size_t> parseLinkDest(std::string_view text, size_t pos) {
  if (pos < text.size() && text[pos] == '<') {
    for (size_t i = pos + 1; i < text.size(); i++) {
      work::count(work::linkTails);
      if (isEscape(text, i)) {
        i++;
        continue;
      }
      char c = text[i];
      if (c == '>') return i + 1;
      if (c == '\n' || c == '<') return std::nullopt;
    }
    return std::nullopt;
  }
  int depth = 0;
  size_t i = pos;
  while (i < text.size()) {
    work::count(work::linkTails);
    if (isEscape(text, i)) {
      i += 2;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c <= 0x20 || c == 0x7F) break;
    if (c == '(') {
      if (++depth > maxDestParens) return std::nullopt;
    } else if (c == ')') {
      if (depth == 0) break;
      depth--;
    }
    i++;
  }
  if (depth != 0) return std::nullopt;
  return i;
}

std::optional<size_t> parseLinkTitle(std::string_view text, size_t pos) {
  if (pos >= text.size()) return std::nullopt;
  char open = text[pos];
  char close;
  switch (open) {
    case '"':
      close = '"';
      break;
    case '\'':
      close = '\'';
      break;
    case '(':
      close = ')';
      break;
    default:
      return std::nullopt;
  }
  for (size_t i = pos + 1; i < text.size(); i++) {
    work::count(work::linkTails);
    if (isEscape(text, i)) {
      i++;
      continue;
    }
    char c = text[i];
    if (c == close) return i + 1;
    if (open == '(' && c == '(') return std::nullopt;
    if (c == '\n') {
      size_t j = skipSpaces(text, i + 1);
      if (j < text.size() && text[j] == '\n') return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace quill::markdown
