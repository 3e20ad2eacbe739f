// The `status` command: this device, where it listens, whether clipboard
// sync is on, and the paired devices with their queues.
#include "core/cli/commands.h"
#include "core/cli/records.h"
#include "core/text/text.h"

namespace cli {

namespace {

// Any words after `status` are ignored. The reply's fields are bound by name, and one of the wrong
// type stays at its default, so the report still prints.
int status(app& a, words) {
  std::string id, name, platform, capture;
  std::vector<std::string> addrs;
  std::int64_t port = 0;
  std::vector<peerInfo> peers;
  bool hasListen = false;
  auto answer = a.ask("status", json::Object{},
                      {{"device_id", &id},
                       {"device_name", &name},
                       {"platform", &platform},
                       {"capture", &capture},
                       {"listening_addrs", &addrs},
                       {"listening_port", &port},
                       {"peers", json::list(peers, peerFields)},
                       {"listen", &hasListen}});
  if (!answer) return answer.error();

  a.out("device:    " + text::safe(name) + " (" + text::safe(platform) + ") " + text::safe(id) +
        "\n");
  // `listen` decides first: when it is false, the addresses are not shown even if the reply lists
  // some.
  if (!hasListen)
    a.out("listening: no (this device dials out)\n");
  else if (addrs.empty())
    a.out("listening: no tailnet address found\n");
  else
    a.out("listening: " + text::safe(text::join(addrs, ",")) + ":" + std::to_string(port) + "\n");
  // Only the exact string "on" counts; "ON" or true print off.
  a.out(std::string("sync:      ") + (capture == "on" ? "on" : "off") + "\n");
  a.out("devices:   " + std::to_string(peers.size()) + "\n");
  // Columns are padded to 18 and 11 but never cut, so a longer name pushes the rest of its row to
  // the right.
  for (const peerInfo& p : peers)
    a.out("  " + text::padRight(text::safe(p.Name), 18) + " " +
          text::padRight(text::safe(p.State), 11) + " queued " + std::to_string(p.Pending) + "\n");
  return okStatus;
}

}  // namespace

extern const command statusCommand{"status", "  status\n", status};

}  // namespace cli
