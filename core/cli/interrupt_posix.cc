#include <signal.h>

#include <atomic>
#include <cerrno>
#include <ctime>

#include "core/cli/interrupt.h"

namespace cli {

namespace {

std::atomic<bool> raised{false};
static_assert(std::atomic<bool>::is_always_lock_free);

struct sigaction previous;

void onInterrupt(int) { raised = true; }

}  // namespace

interruptWatch::interruptWatch() {
  raised = false;
  struct sigaction sa {};
  sa.sa_handler = onInterrupt;
  sigemptyset(&sa.sa_mask);
  // Reads and writes on the control channel go on after the handler; only
  // the pause is cut short (nanosleep is never restarted).
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, &previous);
}

interruptWatch::~interruptWatch() { sigaction(SIGINT, &previous, nullptr); }

bool interruptWatch::interrupted() const { return raised; }

void pauseFor(std::int64_t nanos) {
  if (nanos <= 0) return;
  timespec left{static_cast<time_t>(nanos / 1'000'000'000),
                static_cast<long>(nanos % 1'000'000'000)};
  while (!raised && nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace cli
