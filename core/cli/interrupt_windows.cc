#include <windows.h>

#include <algorithm>
#include <atomic>

#include "core/cli/interrupt.h"

namespace cli {

namespace {

std::atomic<bool> raised{false};

// Set by the handler, which Windows runs on a thread of its own, so that a
// pause in progress ends at once.
HANDLE wake() {
  static HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

BOOL WINAPI onControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  raised = true;
  SetEvent(wake());
  return TRUE;
}

}  // namespace

interruptWatch::interruptWatch() {
  raised = false;
  ResetEvent(wake());
  SetConsoleCtrlHandler(onControl, TRUE);
}

interruptWatch::~interruptWatch() { SetConsoleCtrlHandler(onControl, FALSE); }

bool interruptWatch::interrupted() const { return raised; }

void pauseFor(std::int64_t nanos) {
  if (nanos <= 0 || raised) return;
  // Rounded up: the pause is at least as long as asked.
  std::int64_t ms = std::min<std::int64_t>((nanos + 999'999) / 1'000'000, INFINITE - 1);
  WaitForSingleObject(wake(), static_cast<DWORD>(ms));
}

}  // namespace cli
