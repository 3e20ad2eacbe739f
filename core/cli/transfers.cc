// The `transfers` command: the service's most recent transfers, one a line.
#include "core/cli/bytesize.h"
#include "core/cli/commands.h"
#include "core/cli/records.h"
#include "core/text/text.h"

namespace cli {

namespace {

// Asks for at most 50 transfers and ignores any words after the command name.
int transfers(app& a, words) {
  std::vector<transferInfo> list;
  auto answer = a.ask("transfers.list", json::Object{{"limit", 50}},
                      {{"transfers", json::list(list, transferFields)}});
  if (!answer) return answer.error();
  if (list.empty()) {
    a.out("no transfers\n");
    return okStatus;
  }
  // Only the exact direction "in" draws <-; anything else draws ->. Peer and state are padded to
  // 12, sizes go through byteSize, and the error is added only when it is non-empty.
  for (const transferInfo& t : list)
    a.out(text::safe(t.ID) + (t.Direction == "in" ? " <- " : " -> ") +
          text::padRight(text::safe(t.PeerName), 12) + " " +
          text::padRight(text::safe(t.State), 12) + " " + byteSize(t.Offset) + "/" +
          byteSize(t.Size) + " " + text::safe(t.Name) +
          (t.Error.empty() ? "" : " " + text::safe(t.Error)) + "\n");
  return okStatus;
}

}  // namespace

extern const command transfersCommand{"transfers", "  transfers [list]\n", transfers};

}  // namespace cli
