// The embedded EFF large word list and the rule that turns it into the
// passphrase words (see passphrase.h for the list itself).
#pragma once

#include <string_view>
#include <vector>

namespace quill::vault {

// The bytes of eff_large_wordlist.txt, built into the binary: lines of five
// dice digits, a tab and a word.
extern const std::string_view kEffLargeWordList;

// Splits text at every line feed, each piece into fields at runs of ASCII
// white space, and keeps the second field of every piece that has exactly
// two; other pieces (the empty one after the final line feed) give nothing.
// The words keep their order and point into text.
std::vector<std::string_view> SplitWordList(std::string_view text);

}  // namespace quill::vault
