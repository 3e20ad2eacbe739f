// The `peers` command, the device list it prints, and PEER resolution.
#include "core/cli/peer.h"
#include "core/text/text.h"

namespace cli {

json::Fields peerFields(peerInfo& p) {
  return {{"device_id", &p.DeviceID},
          {"name", &p.Name},
          {"platform", &p.Platform},
          {"state", &p.State},
          {"outbox_pending", &p.Pending}};
}

std::expected<peerList, callError> fetchPeers(app& a) {
  auto raw = a.call("peers.list", json::Object{});
  if (!raw) return std::unexpected(raw.error());
  peerList l{{}, *raw};
  (void)json::decode(*raw, {{"peers", json::list(l.peers, peerFields)}},
                     json::Mode::Lenient);
  return l;
}

std::expected<std::string, callError> app::resolvePeer(std::string_view query) {
  auto l = fetchPeers(*this);
  if (!l) return std::unexpected(l.error());

  std::string prefix = text::toLower(query);
  std::vector<const peerInfo*> candidates;
  for (const peerInfo& p : l->peers) {
    if (!query.empty() && p.DeviceID == query) return p.DeviceID;
    if (p.State != "revoked" && text::toLower(p.Name).starts_with(prefix))
      candidates.push_back(&p);
  }
  if (candidates.size() == 1) return candidates[0]->DeviceID;

  if (candidates.empty())
    return std::unexpected(callError{
        "NOT_PAIRED",
        query.empty() ? "no paired device"
                      : "no paired device matches " + text::quote(query),
        4});
  return std::unexpected(callError{
      "INVALID",
      query.empty() ? "several devices are paired; choose one with --to"
                    : text::quote(query) +
                          " matches several devices; use the device id",
      2});
}

int app::peers(std::span<const std::string> args) {
  if (!args.empty() && args[0] != "list")
    return usage("peers: unknown subcommand " + args[0]);
  auto l = fetchPeers(*this);
  if (!l) return fail(l.error());
  if (emit(l->raw)) return 0;
  if (l->peers.empty()) {
    out("no paired devices\n");
    return 0;
  }
  for (const peerInfo& p : l->peers)
    out(text::padRight(p.Name, 20) + " " + text::padRight(p.Platform, 8) +
        " " + text::padRight(p.State, 11) + " queued " +
        text::padRight(std::to_string(p.Pending), 3) + " " + p.DeviceID + "\n");
  return 0;
}

}  // namespace cli
