// Windows only: conversions between the program's UTF-8 text and the UTF-16
// of Windows' wide-character calls (command-line words, environment
// variables, pipe names, console output).
//
// Neither conversion fails: a byte that is not part of valid UTF-8, or a
// UTF-16 surrogate without its partner, becomes U+FFFD. Texts must be
// shorter than 2^31 units, the most one system call converts.
#pragma once

#include <string>
#include <string_view>

namespace text {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace text
