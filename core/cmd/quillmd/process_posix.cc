/*
 * Sets SIGPIPE back to its default action; streams need no change here.
 */
#include "core/cmd/quillmd/process.h"

#include <csignal>

namespace quillmd {

void prepareProcess() { std::signal(SIGPIPE, SIG_DFL); }

}  // namespace quillmd
