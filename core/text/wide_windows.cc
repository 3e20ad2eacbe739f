/*
 * Converts between UTF-8 and UTF-16 with the Windows code-page calls, each in two passes: the
 * first, with no buffer, returns the length needed, and the second fills a string of that size.
 */
#include <windows.h>

#include "core/text/wide.h"

namespace text {

std::wstring widen(std::string_view utf8) {
  // A zero length is an error for these calls, so empty input returns early.
  if (utf8.empty()) return {};
  int n = static_cast<int>(utf8.size());
  std::wstring out(
      static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), n, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), n, out.data(), static_cast<int>(out.size()));
  return out;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  int n = static_cast<int>(utf16.size());
  std::string out(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, utf16.data(), n, nullptr,
                                                               0, nullptr, nullptr)),
                  '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), n, out.data(), static_cast<int>(out.size()),
                      nullptr, nullptr);
  return out;
}

}  // namespace text
