// The commands of quillctl: the shape of one, and the one table of them all
// (commands.cc), in the order of the usage text. Run dispatches through the
// table and app::usage prints from it.
//
// A command is defined, with its word, its usage lines and its handler, in
// the file named after its word (status.cc, file.cc, ...), with its test
// beside it, as `extern const command statusCommand{...}`; adding one takes
// that file and its entry in commands.cc.
#pragma once

#include <span>
#include <string_view>

#include "core/cli/app.h"

namespace cli {

// One command of the command line: the word that selects it (matched
// exactly, letter case included), its lines of the usage text (each ending
// in a line feed; none for the help words) and its handler, which gets the
// words after the command word.
struct command {
  std::string_view word;
  std::string_view synopsis;
  int (*run)(app& a, words args);
};

// The table: every command, then the help words (help.cc).
std::span<const command* const> commands();

}  // namespace cli
