/*
 * Reads a simulated household from JSON by binding member names to the fields of household,
 * device, item and transfer, and writes records back out in their wire forms. Peers, inbox items
 * and transfers are decoded element by element through the three field tables. The built-in sample
 * goes through the same strict decode as a state file. Device output carries fewer members than
 * device input: steps, declines, ends and end_error are read but not written.
 */
#include "core/cmd/quillmere-sim/household.h"

namespace sim {

namespace {

// The table holds pointers into d, so it is good only while d lives and stays in place.
json::Fields deviceFields(device& d) {
  return {{"device_id", &d.id},
          {"name", &d.name},
          {"platform", &d.platform},
          {"state", &d.state},
          {"outbox_pending", &d.pending},
          {"declines", &d.declines},
          {"steps", &d.steps},
          {"ends", &d.ends},
          {"end_error", &d.endError}};
}

// Uses the same member names that toJSON(item) writes, so a decoded item writes back under the
// same names.
json::Fields itemFields(item& it) {
  return {{"event_id", &it.id},         {"from_name", &it.from}, {"text", &it.text},
          {"sensitive", &it.sensitive}, {"state", &it.state},    {"received_at", &it.receivedAt}};
}

// Matches toJSON(transfer) member for member.
json::Fields transferFields(transfer& t) {
  return {{"transfer_id", &t.id}, {"peer_name", &t.peer}, {"direction", &t.direction},
          {"name", &t.name},      {"size", &t.size},      {"state", &t.state},
          {"offset", &t.offset},  {"error", &t.error},    {"path", &t.path}};
}

// The sample, in the same form as a state file.
constexpr std::string_view sample = R"({
  "device_id": "dev-desk-0001", "device_name": "desk", "platform": "windows",
  "capture": "on", "core": "0.0.1", "listen": true,
  "listening_addrs": ["100.101.102.103", "fd7a:115c:a1e0::1"],
  "listening_port": 41641, "events_dropped": 0,
  "peers": [
    {"device_id": "dev-lap-0002", "name": "laptop", "platform": "macos",
     "state": "connected", "outbox_pending": 0, "steps": 6},
    {"device_id": "dev-phone-0003", "name": "phone", "platform": "android",
     "state": "offline", "outbox_pending": 2},
    {"device_id": "dev-old-0004", "name": "old tablet", "platform": "ios",
     "state": "revoked", "outbox_pending": 0},
    {"device_id": "dev-tv-0005", "name": "living-room tv", "platform": "linux",
     "state": "connected", "outbox_pending": 0, "declines": true}
  ],
  "inbox": [
    {"event_id": "ev-0001", "from_name": "laptop", "text": "hello from the laptop\n",
     "state": "received", "received_at": 1765870000},
    {"event_id": "ev-0002", "from_name": "phone", "text": "hunter2-Secret!",
     "sensitive": true, "state": "received", "received_at": 1765873600},
    {"event_id": "ev-0003", "from_name": "laptop",
     "text": "a longer note\n\nwith  several lines, tabs\tand more text than a preview shows",
     "state": "copied", "received_at": 1765877200},
    {"event_id": "ev-0004", "from_name": "phone", "text": "https://example.org/a?b=c&d=<e>",
     "state": "received", "received_at": 1765880800}
  ],
  "transfers": [
    {"transfer_id": "t-0001", "peer_name": "laptop", "direction": "in",
     "name": "photo.jpg", "size": 1536, "state": "offered", "offset": 0},
    {"transfer_id": "t-0002", "peer_name": "phone", "direction": "out",
     "name": "notes.txt", "size": 5368709120, "state": "done", "offset": 5368709120,
     "path": "/home/user/notes.txt"},
    {"transfer_id": "t-0003", "peer_name": "laptop", "direction": "in",
     "name": "slides.pdf", "size": 3145728, "state": "offered", "offset": 0},
    {"transfer_id": "t-0004", "peer_name": "phone", "direction": "in",
     "name": "old-offer.zip", "size": 4096, "state": "expired", "offset": 0}
  ],
  "settings": {"download_dir": "C:\\Users\\user\\Downloads", "capture": "on",
               "max_item_bytes": "1048576", "Theme": "system"}
})";

}  // namespace

// Every name is bound to a field of the local h; on a decode error h is dropped and only the error
// returns.
std::expected<household, json::Error> loadHousehold(std::string_view text) {
  household h;
  auto ok = json::decode(text,
                         {{"device_id", &h.deviceID},
                          {"device_name", &h.deviceName},
                          {"platform", &h.platform},
                          {"capture", &h.capture},
                          {"core", &h.core},
                          {"listen", &h.listen},
                          {"listening_addrs", &h.addrs},
                          {"listening_port", &h.port},
                          {"events_dropped", &h.eventsDropped},
                          {"peers", json::list(h.devices, deviceFields)},
                          {"inbox", json::list(h.inbox, itemFields)},
                          {"transfers", json::list(h.transfers, transferFields)},
                          {"settings", &h.settings}},
                         json::Mode::Strict);
  if (!ok) return std::unexpected(ok.error());
  // lastTransfer starts at the count of loaded transfers; for the sample's four transfers it is 4.
  h.lastTransfer = static_cast<std::int64_t>(h.transfers.size());
  return h;
}

// The sample passes through loadHousehold like any state file, so its lastTransfer is set the same
// way.
household sampleHousehold() { return *loadHousehold(sample); }

// Writes only the five members the wire carries; the simulation settings read by deviceFields stay
// out.
json::Value toJSON(const device& d) {
  return json::Object{{"device_id", d.id},
                      {"name", d.name},
                      {"platform", d.platform},
                      {"state", d.state},
                      {"outbox_pending", d.pending}};
}

// Every item member is written, sensitive included, so a client sees the flag alongside the text.
json::Value toJSON(const item& it) {
  return json::Object{{"event_id", it.id}, {"from_name", it.from},
                      {"text", it.text},   {"sensitive", it.sensitive},
                      {"state", it.state}, {"received_at", it.receivedAt}};
}

// error and path are written even when empty.
json::Value toJSON(const transfer& t) {
  return json::Object{{"transfer_id", t.id}, {"peer_name", t.peer}, {"direction", t.direction},
                      {"name", t.name},      {"size", t.size},      {"state", t.state},
                      {"offset", t.offset},  {"error", t.error},    {"path", t.path}};
}

}  // namespace sim
