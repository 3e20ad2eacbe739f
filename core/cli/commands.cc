// The one list of quillctl's commands, in the order of the usage text.
#include "core/cli/commands.h"

namespace cli {

// Each defined in the file named after its word; the help words in help.cc.
extern const command versionCommand, statusCommand, peersCommand, clipCommand, fileCommand,
    inboxCommand, transfersCommand, settingsCommand, doctorCommand, callCommand, helpCommand,
    dashHCommand, dashDashHelpCommand;

namespace {

const command* const table[] = {
    &versionCommand, &statusCommand,    &peersCommand,        &clipCommand,   &fileCommand,
    &inboxCommand,   &transfersCommand, &settingsCommand,     &doctorCommand, &callCommand,
    &helpCommand,    &dashHCommand,     &dashDashHelpCommand,
};

}  // namespace

std::span<const command* const> commands() { return table; }

}  // namespace cli
