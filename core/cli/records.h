// The service's records as the commands decode them, with their members on
// the wire: peerInfo (`peers.list`, also inside `status` and
// `diagnostics.get`), inboxItem (`inbox.list`, `inbox.get`) and transferInfo
// (`transfers.list`). Results are decoded leniently: a missing member, or one
// of the wrong type, leaves its field empty.
#pragma once

#include <cstdint>
#include <string>

#include "core/json/json.h"

namespace cli {

// One paired device.
struct peerInfo {
  std::string DeviceID;  // opaque; compared byte for byte
  std::string Name;
  std::string Platform;
  std::string State;         // "connected", "unpaired", "revoked", or any other
  std::int64_t Pending = 0;  // items waiting in the service's outbox for it
};

// One clipboard item another device sent to this one.
struct inboxItem {
  std::string EventID;  // the argument of `inbox show`
  std::string FromName;
  std::string Text;
  bool Sensitive = false;  // such text is never printed for people
  std::string State;
  std::int64_t ReceivedAt = 0;  // seconds since 1970-01-01 00:00 UTC
};

// One file transfer.
struct transferInfo {
  std::string ID;  // the argument of file accept, reject and cancel
  std::string PeerName;
  std::string Direction;  // "in" for a file coming here; anything else goes out
  std::string Name;
  std::int64_t Size = 0;
  // "done"; "rejected", "cancelled"; "failed", "expired"; any other state
  // means the transfer has not ended yet.
  std::string State;
  std::int64_t Offset = 0;  // bytes transferred so far
  std::string Error;        // such as "HASH_MISMATCH"; empty unless it ended badly
  std::string Path;         // as the service records it; printed nowhere
};

// The members of each record, for json::decode and json::list.
json::Fields peerFields(peerInfo& p);
json::Fields inboxFields(inboxItem& it);
json::Fields transferFields(transferInfo& t);

}  // namespace cli
