// Paired devices as the service reports them. peerInfo is one device record
// of `peers.list` (also carried by `status` and `diagnostics.get`);
// fetchPeers asks the service for the list. The resolution of a PEER argument
// to a device id is app::resolvePeer (app.h):
//
//   * a device whose id equals the argument byte for byte wins at once,
//     whatever its state, even after name matches on earlier devices;
//   * otherwise every device that is not "revoked" and whose name, lower-cased
//     character by character, begins with the lower-cased argument is a
//     candidate, and exactly one candidate must remain ("INVALID", status 2,
//     for several; "NOT_PAIRED", status 4, for none);
//   * an empty argument makes every device that is not "revoked" a candidate.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/cli/app.h"
#include "core/json/json.h"

namespace cli {

struct peerInfo {
  std::string DeviceID;  // opaque; compared byte for byte
  std::string Name;
  std::string Platform;
  std::string State;         // "connected", "unpaired", "revoked", or any other
  std::int64_t Pending = 0;  // items waiting in the service's outbox for it
};

// The members of one device record, for json::decode and json::list.
json::Fields peerFields(peerInfo& p);

// The device list in the service's order, and the raw result it came from
// (valid until the next call).
struct peerList {
  std::vector<peerInfo> peers;
  std::string_view raw;
};

// Sends `peers.list` and decodes its result leniently: a result without a
// usable `peers` member is an empty list. A call error is returned unchanged.
std::expected<peerList, callError> fetchPeers(app& a);

}  // namespace cli
