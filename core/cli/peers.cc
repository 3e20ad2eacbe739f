// The `peers` command: the paired devices, one a line.
#include "core/cli/commands.h"
#include "core/cli/records.h"
#include "core/text/text.h"

namespace cli {

namespace {

int peers(app& a, words args) {
  // Only "list" is accepted as a first word, and any words after it are ignored. A refused word is
  // reported before the service is asked.
  if (!args.empty() && args[0] != "list") return a.usage("peers: unknown subcommand " + args[0]);
  std::vector<peerInfo> list;
  // A result without a usable peers array leaves the list empty, which prints "no paired devices".
  auto answer = a.ask("peers.list", json::Object{}, {{"peers", json::list(list, peerFields)}});
  if (!answer) return answer.error();
  if (list.empty()) {
    a.out("no paired devices\n");
    return okStatus;
  }
  // padRight only pads, so a name longer than 20 characters or a count above three digits makes
  // its row wider.
  for (const peerInfo& p : list)
    a.out(text::padRight(text::safe(p.Name), 20) + " " + text::padRight(text::safe(p.Platform), 8) +
          " " + text::padRight(text::safe(p.State), 11) + " queued " +
          text::padRight(std::to_string(p.Pending), 3) + " " + text::safe(p.DeviceID) + "\n");
  return okStatus;
}

}  // namespace

extern const command peersCommand{"peers", "  peers [list]\n", peers};

}  // namespace cli
