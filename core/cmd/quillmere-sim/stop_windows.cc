/*
 * Registers a console control handler that ends the process with status 0.
 */
#include <windows.h>

#include "core/cmd/quillmere-sim/stop.h"

namespace sim {

namespace {

BOOL WINAPI stop(DWORD) { ExitProcess(0); }

}  // namespace

void stopCleanly(const std::string&) { SetConsoleCtrlHandler(stop, TRUE); }

}  // namespace sim
