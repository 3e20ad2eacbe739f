// The `doctor` command: one verdict line per health check of the service's
// diagnostics; status 6 when a check failed.
#include "core/cli/commands.h"
#include "core/cli/records.h"
#include "core/text/text.h"

namespace cli {

namespace {

int doctor(app& a, words) {
  std::string core;
  bool listen = false;
  std::vector<std::string> addrs;
  std::vector<peerInfo> peers;
  std::int64_t dropped = 0;
  // Decodes the diagnostics reply straight into the locals above. On failure that call's status is
  // returned and nothing is printed.
  auto answer = a.ask("diagnostics.get", json::Object{},
                      {{"core", &core},
                       {"listen", &listen},
                       {"listening_addrs", &addrs},
                       {"peers", json::list(peers, peerFields)},
                       {"events_dropped", &dropped}});
  if (!answer) return answer.error();

  bool failed = false;
  // Pads each verdict to seven columns so the descriptions line up. Only a FAIL verdict affects
  // the exit status; WARN lines are printed and nothing more.
  auto check = [&](std::string_view verdict, const std::string& what) {
    if (verdict == "FAIL") failed = true;
    a.out(text::padRight(verdict, 7) + what + "\n");
  };

  a.out("core " + text::safe(core) + "\n");
  // The address check runs only when the service reports listening, and then an empty address list
  // is a failure.
  if (listen) {
    if (addrs.empty())
      check("FAIL", "no Tailscale address found; is Tailscale running and logged in?");
    else
      check("ok", "listening on " + text::safe(text::join(addrs, ", ")));
  }
  if (peers.empty())
    check("FAIL", "no paired devices");
  else
    check("ok", std::to_string(peers.size()) + " paired device(s)");
  for (const peerInfo& p : peers) {
    std::string name = text::safe(p.Name);
    // Unpaired or revoked peers fail; any other state that is not connected only warns, showing
    // how much is queued for it.
    if (p.State == "connected")
      check("ok", name + " is connected");
    else if (p.State == "unpaired" || p.State == "revoked")
      check("FAIL", name + ": " + p.State + " (pair again)");
    else
      check("WARN",
            name + " is " + text::safe(p.State) + " (queued " + std::to_string(p.Pending) + ")");
  }
  if (dropped > 0)
    check("WARN",
          std::to_string(dropped) + " events were dropped because the app was not reading them");
  // Warnings alone still give okStatus; any FAIL line printed gives offlineStatus.
  return failed ? offlineStatus : okStatus;
}

}  // namespace

extern const command doctorCommand{"doctor", "  doctor\n", doctor};

}  // namespace cli
