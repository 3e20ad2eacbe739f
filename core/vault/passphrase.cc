/*
 * Turns the embedded word list into passphrase words once and caches them, after the vault
 * start-up step; the views point into the embedded text.
 */
#include "core/vault/passphrase.h"

#include "core/vault/startup.h"
#include "core/vault/wordlist.h"

namespace quill::vault {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::vector<std::string_view> SplitWordList(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view fields[2];
    int n = 0;
    for (std::size_t i = start; i < end;) {
      while (i < end && isSpace(text[i])) i++;
      if (i == end) break;
      std::size_t j = i;
      while (j < end && !isSpace(text[j])) j++;
      // n counts every field while only two are stored, so a line with one or three fields is
      // skipped; CR counts as space, so CR LF lines split too.
      if (n < 2) fields[n] = text.substr(i, j - i);
      n++;
      i = j;
    }
    if (n == 2) words.push_back(fields[1]);
    start = end + 1;
  }
  return words;
}

const std::vector<std::string_view>& PassphraseWords() {
  Start();
  static const std::vector<std::string_view> words = SplitWordList(kEffLargeWordList);
  return words;
}

}  // namespace quill::vault
