/*
 * Prints the command summary to standard error, after an optional error message.
 */
#include "core/cli/app.h"

namespace cli {

static constexpr std::string_view usageText =
    "usage: quillctl [--json] <command>\n"
    "  version\n"
    "  status\n"
    "  peers [list]\n"
    "  clip send [--to PEER] [--text TEXT]     (reads stdin when --text is absent)\n"
    "  file send [--to PEER] [--wait] PATH...\n"
    "  file accept ID | file reject ID | file cancel ID\n"
    "  inbox list [--limit N] | inbox show ID\n"
    "  transfers [list]\n"
    "  settings get [KEY]\n"
    "  doctor\n"
    "  call METHOD [JSON]                      (any method the control channel allows)\n"
    "PEER is a device id, or a device name (a unique prefix is enough).\n";

// An empty message prints only the text and gives status 0. Any message is prefixed with
// "quillctl: " and gives status 2.
int app::usage(std::string_view msg) {
  if (!msg.empty()) err("quillctl: " + std::string(msg) + "\n");
  err(usageText);
  return msg.empty() ? 0 : 2;
}

}  // namespace cli
