/*
 * Simulates the service's control channel. handle parses one request line, and dispatch finds the
 * method by name in a fixed table and runs it against a shared household. The reply is one line
 * holding either the result or an error code and message. transfersList also moves each unfinished
 * transfer one step through advance, so repeated listings show progress.
 */
#include "core/cmd/quillmere-sim/methods.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace sim {

answer success(json::Value result) { return answer{true, std::move(result), "", ""}; }

answer failure(std::string code, std::string message) {
  return answer{false, nullptr, std::move(code), std::move(message)};
}

namespace {

using params = json::Object;

// Points into p, so the pointer is valid only while p is unchanged.
const json::Value* member(const params& p, const std::string& name) {
  auto it = p.find(name);
  return it == p.end() ? nullptr : &it->second;
}

// Null both when the member is absent and when it is not a JSON string.
const std::string* text(const params& p, const std::string& name) {
  auto* v = member(p, name);
  return v ? std::get_if<std::string>(&v->v) : nullptr;
}

// A whole positive number parameter, or 0.
std::int64_t count(const params& p, const std::string& name) {
  // Parsed numbers are doubles, so 3 passes, while 2.5, 0, -1, 1e10 or a string all give 0, which
  // callers treat as invalid.
  auto* v = member(p, name);
  auto* d = v ? std::get_if<double>(&v->v) : nullptr;
  if (!d || *d < 1 || *d > 1e9 || std::floor(*d) != *d) return 0;
  return static_cast<std::int64_t>(*d);
}

json::Value peerList(const household& h) {
  json::Array peers;
  for (const device& d : h.devices) peers.push_back(toJSON(d));
  return peers;
}

device* findDevice(household& h, std::string_view id) {
  for (device& d : h.devices)
    if (d.id == id) return &d;
  return nullptr;
}

transfer* findTransfer(household& h, std::string_view id) {
  for (transfer& t : h.transfers)
    if (t.id == id) return &t;
  return nullptr;
}

// These five states are final: advance and answerOffer leave such a transfer unchanged.
bool ended(const transfer& t) {
  return t.state == "done" || t.state == "rejected" || t.state == "cancelled" ||
         t.state == "failed" || t.state == "expired";
}

// Moves a running transfer one step on: each listing sees it further along.
void advance(household& h, transfer& t) {
  // An incoming offer waits for file.accept; only outgoing offers and accepted transfers move on.
  if (ended(t) || (t.state == "offered" && t.direction == "in")) return;
  device* to = nullptr;
  for (device& d : h.devices)
    if (d.name == t.peer) to = &d;
  if (to && to->declines) {
    t.state = "rejected";
    return;
  }
  // A device's steps says how many listings a transfer takes; without a matching peer or a
  // positive value it takes 2.
  std::int64_t steps = to && to->steps > 0 ? to->steps : 2;
  // Each step adds size/steps, at least 1, capped at size: size 10 with 3 steps goes 3, 6, 9, 10,
  // and size 0 ends at once.
  std::int64_t next = std::min(t.size, t.offset + std::max<std::int64_t>(t.size / steps, 1));
  if (next < t.size) {
    t.state = "sending";
    t.offset = next;
  } else if (to && !to->ends.empty()) {
    t.state = to->ends;
    t.error = to->endError;
  } else {
    t.state = "done";
    t.offset = t.size;
  }
}

answer peersList(household& h, const params&) {
  return success(json::Object{{"peers", peerList(h)}});
}

answer status(household& h, const params&) {
  json::Array addrs(h.addrs.begin(), h.addrs.end());
  return success(json::Object{{"device_id", h.deviceID},
                              {"device_name", h.deviceName},
                              {"platform", h.platform},
                              {"capture", h.capture},
                              {"listen", h.listen},
                              {"listening_addrs", addrs},
                              {"listening_port", h.port},
                              {"peers", peerList(h)}});
}

answer diagnostics(household& h, const params&) {
  json::Array addrs(h.addrs.begin(), h.addrs.end());
  return success(json::Object{{"core", h.core},
                              {"listen", h.listen},
                              {"listening_addrs", addrs},
                              {"peers", peerList(h)},
                              {"events_dropped", h.eventsDropped}});
}

answer clipSend(household& h, const params& p) {
  const std::string* t = text(p, "text");
  // An empty text is refused like a missing one.
  if (!t || t->empty()) return failure("INVALID", "text is required");
  std::vector<const device*> receivers;
  // With to, exactly one device id is allowed, and that device must be paired and connected.
  if (auto* to = member(p, "to")) {
    auto* ids = std::get_if<json::Array>(&to->v);
    if (!ids || ids->size() != 1 || !std::holds_alternative<std::string>((*ids)[0].v))
      return failure("INVALID", "to must list one device id");
    device* d = findDevice(h, std::get<std::string>((*ids)[0].v));
    if (!d || d->state == "revoked") return failure("NOT_PAIRED", "no such paired device");
    if (d->state != "connected") return failure("PEER_OFFLINE", d->name + " is offline");
    receivers.push_back(d);
  } else {
    // Without to, the clip goes to every connected device; when none is connected it still
    // succeeds with an empty sent list.
    for (const device& d : h.devices)
      if (d.state == "connected") receivers.push_back(&d);
  }
  json::Array sent(receivers.size());
  for (std::size_t i = 0; i < receivers.size(); i++)
    sent[i] = json::Object{{"name", receivers[i]->name}};
  return success(json::Object{{"sent", sent}});
}

answer inboxList(household& h, const params& p) {
  std::int64_t limit = count(p, "limit");
  if (!limit) return failure("INVALID", "limit must be a positive number");
  json::Array items;
  for (const item& it : h.inbox) {
    // Items come in inbox order, and the loop stops once limit items are taken.
    if (static_cast<std::int64_t>(items.size()) == limit) break;
    items.push_back(toJSON(it));
  }
  return success(json::Object{{"items", items}});
}

answer inboxGet(household& h, const params& p) {
  const std::string* id = text(p, "event_id");
  for (const item& it : h.inbox)
    if (id && it.id == *id) return success(toJSON(it));
  return failure("NOT_FOUND", "no such inbox item");
}

answer transfersList(household& h, const params& p) {
  std::int64_t limit = count(p, "limit");
  if (!limit) return failure("INVALID", "limit must be a positive number");
  json::Array list;
  for (transfer& t : h.transfers) {
    // Every transfer advances on each listing, including those past the limit that are not
    // returned.
    advance(h, t);
    if (static_cast<std::int64_t>(list.size()) < limit) list.push_back(toJSON(t));
  }
  return success(json::Object{{"transfers", list}});
}

answer fileOffer(household& h, const params& p) {
  const std::string* to = text(p, "to");
  const std::string* path = text(p, "path");
  if (!to || !path) return failure("INVALID", "to and path are required");
  device* d = findDevice(h, *to);
  if (!d || d->state == "revoked") return failure("NOT_PAIRED", "no such paired device");
  // The path is UTF-8 on every system; on Windows it has a drive letter.
  std::filesystem::path file(std::u8string(path->begin(), path->end()));
  std::error_code ec;
  // With ec, a missing or unreadable file makes is_regular_file return false instead of throwing.
  if (!file.is_absolute() || !std::filesystem::is_regular_file(file, ec))
    return failure("INVALID", "path must be an absolute path of a regular file");
  std::uintmax_t size = std::filesystem::file_size(file, ec);
  transfer t;
  // The counter keeps four digits: the first offer gives 1 + 10000 = 10001, which becomes t-0001.
  t.id = "t-" + std::to_string(++h.lastTransfer + 10000).substr(1);
  t.peer = d->name;
  t.direction = "out";
  std::u8string name = file.filename().u8string();
  t.name.assign(name.begin(), name.end());
  t.state = "offered";
  t.size = static_cast<std::int64_t>(size);
  t.path = *path;
  // The transfer starts offered and outgoing, so the next transfers.list already moves it on.
  h.transfers.push_back(t);
  return success(json::Object{{"transfer_id", t.id}});
}

// file.accept, file.reject and file.cancel: the new state of the transfer.
answer answerOffer(household& h, const params& p, const char* state) {
  const std::string* id = text(p, "transfer_id");
  transfer* t = id ? findTransfer(h, *id) : nullptr;
  if (!t) return failure("NOT_FOUND", "no such transfer");
  // Expired is tested before the other final states so that it gets its own error code.
  if (t->state == "expired") return failure("EXPIRED", "the offer has expired");
  if (ended(*t)) return failure("INVALID", "the transfer has ended");
  // Any unended transfer takes the new state whatever its direction; accepting sets sending, and
  // advance then carries it on from its current offset.
  t->state = state;
  return success(json::Object{});
}

answer fileAccept(household& h, const params& p) { return answerOffer(h, p, "sending"); }
answer fileReject(household& h, const params& p) { return answerOffer(h, p, "rejected"); }
answer fileCancel(household& h, const params& p) { return answerOffer(h, p, "cancelled"); }

answer settingsGet(household& h, const params& p) {
  auto* key = member(p, "key");
  // Without key the whole settings map is returned; with one, it must be text naming an existing
  // setting.
  if (!key)
    return success(json::Object{{"settings", json::Object(h.settings.begin(), h.settings.end())}});
  auto* name = std::get_if<std::string>(&key->v);
  if (!name) return failure("INVALID", "key must be a text");
  auto it = h.settings.find(*name);
  if (it == h.settings.end()) return failure("NOT_FOUND", "no such setting");
  return success(json::Object{{"key", it->first}, {"value", it->second}});
}

const struct method {
  std::string_view name;
  answer (*run)(household&, const params&);
} methods[] = {
    {"peers.list", peersList},         {"status", status},
    {"diagnostics.get", diagnostics},  {"clip.send", clipSend},
    {"inbox.list", inboxList},         {"inbox.get", inboxGet},
    {"transfers.list", transfersList}, {"file.offer", fileOffer},
    {"file.accept", fileAccept},       {"file.reject", fileReject},
    {"file.cancel", fileCancel},       {"settings.get", settingsGet},
};

}  // namespace

answer dispatch(household& h, std::string_view name, const json::Value& p) {
  // The name is checked before params, so an unknown method is reported even when params are bad.
  auto m = std::ranges::find(methods, name, &method::name);
  if (m == std::end(methods))
    return failure("METHOD_NOT_FOUND", "unknown method " + std::string(name));
  auto* obj = std::get_if<json::Object>(&p.v);
  if (!obj) return failure("INVALID", "params must be an object");
  return m->run(h, *obj);
}

std::string handle(household& h, std::string_view line) {
  json::Value id = nullptr;
  answer a;
  auto request = json::parse(line);
  auto* obj = request ? std::get_if<json::Object>(&request->v) : nullptr;
  // A reply is always produced: bad JSON, a non-object or a missing or non-text method all become
  // INVALID.
  const json::Value* method = obj && obj->contains("method") ? &obj->at("method") : nullptr;
  if (!method || !std::holds_alternative<std::string>(method->v)) {
    a = failure("INVALID", "a request is an object with a method");
  } else {
    // The request id is echoed only once the method is valid; an INVALID request reply carries a
    // null id.
    if (obj->contains("id")) id = obj->at("id");
    // Absent params count as an empty object, so methods that need no parameters can be called
    // without them.
    json::Value p = obj->contains("params") ? obj->at("params") : json::Object{};
    a = dispatch(h, std::get<std::string>(method->v), p);
  }
  if (!a.ok)
    return json::write(
        json::Object{{"error", json::Object{{"code", a.code}, {"message", a.message}}},
                     {"id", id},
                     {"ok", false}});
  return json::write(json::Object{{"id", id}, {"ok", true}, {"result", a.result}});
}

}  // namespace sim
