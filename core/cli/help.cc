// The help words (`help`, `-h`, `--help`) and the usage text, printed from
// the command table.
#include "core/cli/commands.h"

namespace cli {

namespace {

int help(app& a, words) { return a.usage(""); }

}  // namespace

extern const command helpCommand{"help", "", help};
extern const command dashHCommand{"-h", "", help};
extern const command dashDashHelpCommand{"--help", "", help};

int app::usage(std::string_view msg) {
  if (!msg.empty()) err(messageLine(msg));
  std::string text = "usage: quillctl [--json] <command>\n";
  for (const command* c : commands()) text += c->synopsis;
  text += "PEER is a device id, or a device name (a unique prefix is enough).\n";
  err(text);
  return msg.empty() ? okStatus : usageStatus;
}

}  // namespace cli
