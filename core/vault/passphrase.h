// The words of generated passphrases: the EFF large word list for five dice,
// 7,776 distinct lower-case words in the list's order, so that a word's
// position is the base-6 value of its five dice digits (each digit minus
// one): position 0 is "abacus" (1-1-1-1-1), position 7,775 "zoom" (6-6-6-6-6).
//
//   const auto& words = vault::PassphraseWords();
//   std::string_view w = words[roll];   // roll in [0, 7776)
#pragma once

#include <string_view>
#include <vector>

namespace quill::vault {

// Split from the embedded list on first use; read-only afterwards.
const std::vector<std::string_view>& PassphraseWords();

}  // namespace quill::vault
