/*
 * Reads a terminal's width from the kernel, counting an unreported width as 80.
 */
#include "core/cli/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace cli {

int terminalColumns(int fd) {
  if (!isatty(fd)) return 0;
  winsize ws{};
  return ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col : 80;
}

}  // namespace cli
