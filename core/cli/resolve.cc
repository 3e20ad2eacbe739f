/*
 * Resolves a peer argument in one pass over a fresh peers.list result, returning at the first
 * exact id match and otherwise collecting pointers to name-prefix candidates.
 */
#include "core/cli/resolve.h"

#include <vector>

#include "core/cli/records.h"
#include "core/text/text.h"

namespace cli {

std::expected<std::string, int> resolvePeer(app& a, std::string_view query) {
  std::vector<peerInfo> peers;
  // A failed request has already been reported, and its status is passed on unchanged.
  auto answer = a.request("peers.list", json::Object{}, {{"peers", json::list(peers, peerFields)}});
  if (!answer) return std::unexpected(answer.error());

  std::string prefix = text::toLower(query);
  // These pointers stay valid because peers is not changed after the request.
  std::vector<const peerInfo*> candidates;
  for (const peerInfo& p : peers) {
    // The non-empty check keeps an empty argument from matching a device with an empty id.
    if (!query.empty() && p.DeviceID == query) return p.DeviceID;
    if (p.State != "revoked" && text::toLower(p.Name).starts_with(prefix)) candidates.push_back(&p);
  }
  // With names "Kitchen" and "Kiosk", the argument "KIT" folds to "kit" and leaves one candidate.
  if (candidates.size() == 1) return candidates[0]->DeviceID;

  if (candidates.empty())
    return std::unexpected(a.fail(callError{
        "NOT_PAIRED",
        query.empty() ? "no paired device" : "no paired device matches " + text::quote(query),
        notPairedStatus}));
  return std::unexpected(a.fail(
      callError{"INVALID",
                query.empty() ? "several devices are paired; choose one with --to"
                              : text::quote(query) + " matches several devices; use the device id",
                usageStatus}));
}

}  // namespace cli
