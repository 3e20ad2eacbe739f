/*
 * Hands out the words one at a time; a word that matches an option name exactly becomes that
 * option and takes the next word as its value when one is left.
 */
#include "core/cli/options.h"

#include <algorithm>

namespace cli {

std::optional<scannedWord> optionScanner::next() {
  if (pos_ == args_.size()) return std::nullopt;
  scannedWord w{nullptr, args_[pos_++], std::nullopt};
  auto o = std::ranges::find(options_, std::string_view(w.word), &option::name);
  if (o == options_.end()) return w;
  w.opt = &*o;
  if (o->takesValue && pos_ < args_.size()) w.value = args_[pos_++];
  return w;
}

}  // namespace cli
