// Escaping plain text for a note's Markdown, so that brackets and
// backslashes read as themselves: a backslash goes before every backslash,
// "[" and "]", and nothing else changes.
//
//   EscapeMarkdown("a[b]\\c") == "a\\[b\\]\\\\c"   // a\[b\]\\c
#pragma once

#include <string>
#include <string_view>

namespace quill::notes {

// One left-to-right pass: the backslashes it inserts are not escaped again.
// Works on bytes; any input is accepted.
std::string EscapeMarkdown(std::string_view text);

}  // namespace quill::notes
