// The live progress line of `file send --wait`, drawn on standard error
// when it is a terminal (and not in JSON mode): each poll redraws it in place
// with a carriage return, cut to the terminal's width so that it never wraps.
// It uses no escape sequences and no colour, so it suits any terminal,
// TERM=dumb included.
//
// The line is a guard: while it lives, app::err erases it before writing a
// message, and it erases itself when it goes, on every way out of the wait.
// What remains on the screen is exactly what a pipe would have received.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/cli/app.h"
#include "core/cli/records.h"

namespace cli {

class progressLine {
 public:
  explicit progressLine(app& a);
  ~progressLine();
  progressLine(const progressLine&) = delete;
  progressLine& operator=(const progressLine&) = delete;

  // Replaces the line with one entry per running transfer: its name (made
  // safe), the bytes sent of its size, and the percentage.
  void draw(const std::vector<const transferInfo*>& running);

  // Blanks the line out, if one is shown.
  void erase();

 private:
  // What takes the shown line off the screen: back to its start, blanks
  // over it, back again. Empty when nothing is shown.
  std::string blank() const;

  app& a_;
  int columns_;            // 0: no line is ever drawn
  std::size_t shown_ = 0;  // characters of the line on the screen
};

}  // namespace cli
