// How quillmere-sim ends when it is told to stop: with status 0, leaving
// nothing behind that would keep the pipe name from being served again.
#pragma once

#include <string>

namespace sim {

// From now on SIGTERM and SIGINT (POSIX), or Ctrl+C, Ctrl+Break and the
// closing of the console (Windows), end the process with status 0. On POSIX
// the socket that serves `pipe` is removed first; Windows removes a named
// pipe by itself once its last handle is gone.
void stopCleanly(const std::string& pipe);

}  // namespace sim
