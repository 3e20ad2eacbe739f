// The commands of quillctl, in the order of the usage text: each is defined,
// with its usage lines and its handler, in the file named after its word.
// Run dispatches through this table and app::usage prints from it.
#pragma once

#include <span>

#include "core/cli/app.h"

namespace cli {

extern const command versionCommand;    // version.cc
extern const command statusCommand;     // status.cc
extern const command peersCommand;      // peers.cc
extern const command clipCommand;       // clip.cc
extern const command fileCommand;       // file.cc
extern const command inboxCommand;      // inbox.cc
extern const command transfersCommand;  // transfers.cc
extern const command settingsCommand;   // settings.cc
extern const command doctorCommand;     // doctor.cc
extern const command callCommand;       // call.cc

// The table: the commands above, then the help words (run.cc).
std::span<const command* const> commands();

}  // namespace cli
