// The `peers` command: the paired devices, one a line.
#include "core/cli/commands.h"
#include "core/cli/resolve.h"
#include "core/text/text.h"

namespace cli {

namespace {

int peers(app& a, words args) {
  if (!args.empty() && args[0] != "list") return a.usage("peers: unknown subcommand " + args[0]);
  auto l = fetchPeers(a);
  if (!l) return a.fail(l.error());
  if (a.emit(l->raw)) return 0;
  if (l->peers.empty()) {
    a.out("no paired devices\n");
    return 0;
  }
  for (const peerInfo& p : l->peers)
    a.out(text::padRight(text::safe(p.Name), 20) + " " + text::padRight(text::safe(p.Platform), 8) +
          " " + text::padRight(text::safe(p.State), 11) + " queued " +
          text::padRight(std::to_string(p.Pending), 3) + " " + text::safe(p.DeviceID) + "\n");
  return 0;
}

}  // namespace

const command peersCommand{"peers", "  peers [list]\n", peers};

}  // namespace cli
