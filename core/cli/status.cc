// The `status` and `doctor` reports.
#include "core/cli/peer.h"
#include "core/text/text.h"

namespace cli {

int app::status() {
  auto raw = call("status", json::Object{});
  if (!raw) return fail(raw.error());
  if (emit(*raw)) return 0;

  std::string id, name, platform, capture;
  std::vector<std::string> addrs;
  std::int64_t port = 0;
  std::vector<peerInfo> peers;
  bool hasListen = false;
  (void)json::decode(*raw,
                     {{"device_id", &id},
                      {"device_name", &name},
                      {"platform", &platform},
                      {"capture", &capture},
                      {"listening_addrs", &addrs},
                      {"listening_port", &port},
                      {"peers", json::list(peers, peerFields)},
                      {"listen", &hasListen}},
                     json::Mode::Lenient);

  out("device:    " + name + " (" + platform + ") " + id + "\n");
  if (!hasListen)
    out("listening: no (this device dials out)\n");
  else if (addrs.empty())
    out("listening: no tailnet address found\n");
  else
    out("listening: " + text::join(addrs, ",") + ":" + std::to_string(port) + "\n");
  out(std::string("sync:      ") + (capture == "on" ? "on" : "off") + "\n");
  out("devices:   " + std::to_string(peers.size()) + "\n");
  for (const peerInfo& p : peers)
    out("  " + text::padRight(p.Name, 18) + " " + text::padRight(p.State, 11) +
        " queued " + std::to_string(p.Pending) + "\n");
  return 0;
}

int app::doctor() {
  auto raw = call("diagnostics.get", json::Object{});
  if (!raw) return fail(raw.error());
  if (emit(*raw)) return 0;

  std::string core;
  bool listen = false;
  std::vector<std::string> addrs;
  std::vector<peerInfo> peers;
  std::int64_t dropped = 0;
  (void)json::decode(*raw,
                     {{"core", &core},
                      {"listen", &listen},
                      {"listening_addrs", &addrs},
                      {"peers", json::list(peers, peerFields)},
                      {"events_dropped", &dropped}},
                     json::Mode::Lenient);

  bool failed = false;
  auto check = [&](std::string_view verdict, const std::string& what) {
    if (verdict == "FAIL") failed = true;
    out(text::padRight(verdict, 7) + what + "\n");
  };

  out("core " + core + "\n");
  if (listen) {
    if (addrs.empty())
      check("FAIL", "no Tailscale address found; is Tailscale running and logged in?");
    else
      check("ok", "listening on " + text::join(addrs, ", "));
  }
  if (peers.empty())
    check("FAIL", "no paired devices");
  else
    check("ok", std::to_string(peers.size()) + " paired device(s)");
  for (const peerInfo& p : peers) {
    if (p.State == "connected")
      check("ok", p.Name + " is connected");
    else if (p.State == "unpaired" || p.State == "revoked")
      check("FAIL", p.Name + ": " + p.State + " (pair again)");
    else
      check("WARN", p.Name + " is " + p.State + " (queued " +
                        std::to_string(p.Pending) + ")");
  }
  if (dropped > 0)
    check("WARN", std::to_string(dropped) +
                      " events were dropped because the app was not reading them");
  return failed ? 6 : 0;
}

}  // namespace cli
