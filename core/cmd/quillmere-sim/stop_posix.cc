#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "core/cmd/quillmere-sim/stop.h"
#include "core/pipe/pipe.h"

namespace sim {

namespace {

// The socket to remove when a signal stops the service, kept where the
// signal handler can reach it without allocating.
char socketPath[PATH_MAX];

void stop(int) {
  ::unlink(socketPath);
  ::_exit(0);
}

}  // namespace

void stopCleanly(const std::string& pipe) {
  std::snprintf(socketPath, sizeof socketPath, "%s", pipes::socketPath(pipe).c_str());
  struct sigaction sa {};
  sa.sa_handler = stop;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

}  // namespace sim
