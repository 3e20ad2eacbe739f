// The simulated service's state: this device, its paired devices, received
// clipboard items, transfers and settings. Loaded from a JSON file whose
// members are named as on the control channel, or the built-in sample.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json.h"

namespace sim {

struct device {
  std::string id, name, platform, state;
  std::int64_t pending = 0;
  bool declines = false;  // rejects every file offered to it
  // How transfers with it go: the listings a transfer takes to move all its
  // bytes, and the state (with its error) it ends in instead of "done" when
  // `ends` is set: "failed" with "HASH_MISMATCH", "cancelled", "expired"...
  std::int64_t steps = 2;
  std::string ends, endError;
};

struct item {
  std::string id, from, text, state;
  bool sensitive = false;
  std::int64_t receivedAt = 0;
};

struct transfer {
  std::string id, peer, direction, name, state, error, path;
  std::int64_t size = 0, offset = 0;
};

struct household {
  std::string deviceID, deviceName, platform, capture, core;
  bool listen = false;
  std::vector<std::string> addrs;
  std::int64_t port = 0, eventsDropped = 0;
  std::vector<device> devices;
  std::vector<item> inbox;
  std::vector<transfer> transfers;
  std::map<std::string, std::string> settings;
  std::int64_t lastTransfer = 0;  // number of the last transfer created
};

// Reads a household from JSON text. Members missing from the text keep their
// empty values; one of the wrong type is an error.
std::expected<household, json::Error> loadHousehold(std::string_view text);

// Three devices (one offline, one revoked), four inbox items (one sensitive),
// settings and two transfers.
household sampleHousehold();

// The wire forms of the records.
json::Value toJSON(const device& d);
json::Value toJSON(const item& it);
json::Value toJSON(const transfer& t);

}  // namespace sim
