/*
 * Binds each record's JSON member names to the addresses of its fields, so decoding writes
 * straight into the record passed in. The Fields holds pointers into that record, which must
 * outlive every use of them.
 */
#include "core/cli/records.h"

namespace cli {

// The wire name outbox_pending fills Pending; the names differ, so renaming either side breaks
// decoding silently.
json::Fields peerFields(peerInfo& p) {
  return {{"device_id", &p.DeviceID},
          {"name", &p.Name},
          {"platform", &p.Platform},
          {"state", &p.State},
          {"outbox_pending", &p.Pending}};
}

json::Fields inboxFields(inboxItem& it) {
  return {{"event_id", &it.EventID}, {"from_name", &it.FromName},
          {"text", &it.Text},        {"sensitive", &it.Sensitive},
          {"state", &it.State},      {"received_at", &it.ReceivedAt}};
}

json::Fields transferFields(transferInfo& t) {
  return {{"transfer_id", &t.ID}, {"peer_name", &t.PeerName}, {"direction", &t.Direction},
          {"name", &t.Name},      {"size", &t.Size},          {"state", &t.State},
          {"offset", &t.Offset},  {"error", &t.Error},        {"path", &t.Path}};
}

}  // namespace cli
