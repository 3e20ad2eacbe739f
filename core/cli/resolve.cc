#include "core/cli/resolve.h"

#include "core/text/text.h"

namespace cli {

std::expected<peerList, callError> fetchPeers(app& a) {
  auto raw = a.call("peers.list", json::Object{});
  if (!raw) return std::unexpected(raw.error());
  peerList l{{}, *raw};
  (void)json::decode(*raw, {{"peers", json::list(l.peers, peerFields)}}, json::Mode::Lenient);
  return l;
}

std::expected<std::string, callError> resolvePeer(app& a, std::string_view query) {
  auto l = fetchPeers(a);
  if (!l) return std::unexpected(l.error());

  std::string prefix = text::toLower(query);
  std::vector<const peerInfo*> candidates;
  for (const peerInfo& p : l->peers) {
    if (!query.empty() && p.DeviceID == query) return p.DeviceID;
    if (p.State != "revoked" && text::toLower(p.Name).starts_with(prefix)) candidates.push_back(&p);
  }
  if (candidates.size() == 1) return candidates[0]->DeviceID;

  if (candidates.empty())
    return std::unexpected(callError{
        "NOT_PAIRED",
        query.empty() ? "no paired device" : "no paired device matches " + text::quote(query), 4});
  return std::unexpected(
      callError{"INVALID",
                query.empty() ? "several devices are paired; choose one with --to"
                              : text::quote(query) + " matches several devices; use the device id",
                2});
}

}  // namespace cli
