// Paired devices for the commands that name one: fetchPeers asks the service
// for the list, resolvePeer turns a PEER argument into a device id:
//
//   * a device whose id equals the argument byte for byte wins at once,
//     whatever its state, even after name matches on earlier devices;
//   * otherwise every device that is not "revoked" and whose name, lower-cased
//     character by character, begins with the lower-cased argument is a
//     candidate, and exactly one candidate must remain ("INVALID", status 2,
//     for several; "NOT_PAIRED", status 4, for none);
//   * an empty argument makes every device that is not "revoked" a candidate.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/cli/app.h"
#include "core/cli/records.h"

namespace cli {

// The device list in the service's order, and the raw result it came from
// (valid until the next call).
struct peerList {
  std::vector<peerInfo> peers;
  std::string_view raw;
};

// Sends `peers.list` and decodes its result leniently: a result without a
// usable `peers` member is an empty list. A call error is returned unchanged.
std::expected<peerList, callError> fetchPeers(app& a);

// A PEER argument to a device id (exact id, or unique name prefix).
std::expected<std::string, callError> resolvePeer(app& a, std::string_view query);

}  // namespace cli
