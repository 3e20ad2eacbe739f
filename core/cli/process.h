// The running process as the entry points see it: its standard streams as
// cli::Input and cli::Output, its command-line words and its environment,
// all in UTF-8 whatever the platform.
//
// The streams are unbuffered and binary: bytes pass as they are, with no
// line-end translation, so a reply line or piped clipboard text reaches its
// destination unchanged. On Windows, text for a console is written as UTF-16
// so that every character shows, and a console is read the same way. A
// failed write reports the system's reason, and whether the reading end of
// a pipe has gone (EPIPE; ERROR_BROKEN_PIPE or ERROR_NO_DATA on Windows).
//
//   auto args = cli::commandLine(argc, argv);
//   cli::Env e{&cli::standardInput(), &cli::standardOutput(), ...};
#pragma once

#include <string>
#include <vector>

#include "core/cli/stream.h"

namespace cli {

Input& standardInput();
Output& standardOutput();
Output& standardError();

// The command-line words after the program's name. On Windows they come
// from the process's UTF-16 command line, and `argv` is not read.
std::vector<std::string> commandLine(int argc, char** argv);

// The value of the environment variable `name`; empty when it is unset.
std::string environment(const char* name);

}  // namespace cli
