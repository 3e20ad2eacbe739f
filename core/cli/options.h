// Reading a command's options: the one scanner that `clip send`,
// `inbox list` and `file send` share. It hands out the words left to right,
// one at a time, so that each command applies its own rules, messages and
// statuses in the order the words come:
//
//   constexpr option sendOptions[] = {{"--to", true}, {"--wait", false}};
//   optionScanner scan(args, sendOptions);
//   while (auto w = scan.next()) {
//     if (!w->opt) { paths.push_back(w->word); continue; }  // not an option
//     ...
//   }
//
// A word that names one of the command's options (exactly, letter case
// included) is that option; one that takes a value takes the next word as
// it, whatever it looks like ("--wait", "-", the empty word). Every other
// word is handed out as it is, for the command to take as an operand or to
// refuse. No command has a "--opt=value" form or a "--" end marker, so the
// scanner has neither: such words are handed out as they are.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/cli/app.h"

namespace cli {

// One option a command accepts.
struct option {
  std::string_view name;  // "--to"
  bool takesValue;
};

// One word as the scanner hands it out.
struct scannedWord {
  const option* opt;  // the option the word names; null for any other word
  std::string word;   // the word as typed
  // The option's value: absent when it takes none, or when no word is left.
  std::optional<std::string> value;
};

class optionScanner {
 public:
  optionScanner(words args, std::span<const option> options) : args_(args), options_(options) {}

  // The next word (with its value, for an option that takes one); none once
  // every word has been handed out.
  std::optional<scannedWord> next();

 private:
  words args_;
  std::span<const option> options_;
  std::size_t pos_ = 0;
};

}  // namespace cli
