// The `transfers` command: the service's most recent transfers, one a line.
#include "core/cli/app.h"
#include "core/cli/file.h"
#include "core/text/text.h"

namespace cli {

json::Fields transferFields(transferInfo& t) {
  return {{"transfer_id", &t.ID}, {"peer_name", &t.PeerName},
          {"direction", &t.Direction}, {"name", &t.Name},
          {"size", &t.Size}, {"state", &t.State},
          {"offset", &t.Offset}, {"error", &t.Error},
          {"path", &t.Path}};
}

int app::transfers() {
  auto raw = call("transfers.list", json::Object{{"limit", 50}});
  if (!raw) return fail(raw.error());
  if (emit(*raw)) return 0;
  std::vector<transferInfo> list;
  (void)json::decode(*raw, {{"transfers", json::list(list, transferFields)}},
                     json::Mode::Lenient);
  if (list.empty()) {
    out("no transfers\n");
    return 0;
  }
  for (const transferInfo& t : list)
    out(t.ID + (t.Direction == "in" ? " <- " : " -> ") +
        text::padRight(t.PeerName, 12) + " " + text::padRight(t.State, 12) +
        " " + human(t.Offset) + "/" + human(t.Size) + " " + t.Name +
        (t.Error.empty() ? "" : " " + t.Error) + "\n");
  return 0;
}

}  // namespace cli
