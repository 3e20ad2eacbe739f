// Ctrl-C while `file send --wait` waits. While an interruptWatch lives, an
// interrupt (SIGINT on POSIX; Ctrl-C or Ctrl-Break at a Windows console) no
// longer ends the process: the handler only raises a flag, which the waiting
// loop reads through interrupted(), and wakes the pause in progress, so the
// loop can end its progress line and say what became of the transfers.
// Outside a watch an interrupt ends the process as it always does.
#pragma once

#include <cstdint>

namespace cli {

class interruptWatch {
 public:
  interruptWatch();   // installs the handler and lowers the flag
  ~interruptWatch();  // puts the previous handling back
  interruptWatch(const interruptWatch&) = delete;
  interruptWatch& operator=(const interruptWatch&) = delete;

  // Whether an interrupt arrived since the watch began.
  bool interrupted() const;
};

// Pauses the caller for `nanos` nanoseconds, or less when an interrupt
// arrives during a watch (or has arrived already). Run's real Sleep.
void pauseFor(std::int64_t nanos);

}  // namespace cli
