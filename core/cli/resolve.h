// Turning a PEER argument into a device id, for the commands that name one
// (`clip send --to`, `file send --to`). resolvePeer asks the service for the
// paired devices afresh on every use, then:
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

#include "core/cli/app.h"

namespace cli {

// A PEER argument to a device id (exact id, or unique name prefix). Every
// failure, the service's or the resolution's own, is reported through
// app::fail, whose status is the error.
std::expected<std::string, int> resolvePeer(app& a, std::string_view query);

}  // namespace cli
