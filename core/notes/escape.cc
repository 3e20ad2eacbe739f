/*
 * Copies text byte by byte, putting a backslash before each backslash, '[' and ']'.
 */
#include "core/notes/escape.h"

namespace quill::notes {

std::string EscapeMarkdown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == '[' || c == ']') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace quill::notes
