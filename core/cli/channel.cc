// The control channel as the handlers use it: app::call (dialling on first
// use, one request line out, one reply line back), callError and exitFor.
#include "core/cli/app.h"

namespace cli {

std::string callError::Error() const { return Code + ": " + Msg; }

// Codes are matched exactly and case-sensitively, so "not_paired" falls through to failedStatus.
int exitFor(std::string_view code) {
  static constexpr struct {
    std::string_view code;
    int exit;
  } table[] = {
      {"NOT_PAIRED", notPairedStatus},   {"HASH_MISMATCH", hashMismatchStatus},
      {"PEER_OFFLINE", offlineStatus},   {"NO_TAILNET", offlineStatus},
      {"EXPIRED", goneStatus},           {"PAIRING_EXPIRED", goneStatus},
      {"NOT_FOUND", goneStatus},         {"RATE_LIMITED", busyStatus},
      {"SEQUENCE_GAP", busyStatus},      {"INVALID", usageStatus},
      {"METHOD_NOT_FOUND", usageStatus},
  };
  for (const auto& row : table)
    if (row.code == code) return row.exit;
  return failedStatus;
}

// Used both when the request cannot be written and when no full reply line comes back.
static callError lost() {
  return {"NO_SERVER", "the connection to Quillmere was lost", noServerStatus};
}

std::expected<std::string_view, callError> app::call(std::string_view method,
                                                     const json::Value& params) {
  // A failed dial leaves conn null and lastID untouched, so the next call dials again and still
  // sends id 1.
  if (!conn) {
    auto c = env.Dialer();
    if (!c)
      return std::unexpected(
          callError{"NO_SERVER", "Quillmere is not running (or the control channel is unavailable)",
                    noServerStatus});
    conn = std::move(*c);
    reader = std::make_unique<pipes::lineReader>(*conn);
  }
  // The number is taken before the write, so a request that fails after the dial still uses it.
  // conn stays set, so a broken connection is never dialled again.
  lastID++;
  json::Object request{
      {"id", std::to_string(lastID)}, {"method", std::string(method)}, {"params", params}};
  std::string line = json::write(request);
  line += '\n';
  if (!conn->write(line)) return std::unexpected(lost());
  auto got = reader->readLine();
  if (!got) return std::unexpected(lost());

  bool ok = false;
  std::string_view result;
  std::string code, message;
  // Strict decoding fails the whole reply when a member has the wrong type, such as "ok":"true",
  // an array for error, or a numeric code; each gives unreadableReply.
  auto decoded = json::decode(*got,
                              {{"ok", &ok},
                               {"result", json::Raw{&result}},
                               {"error", json::Record{[&] {
                                  return json::Fields{{"code", &code}, {"message", &message}};
                                }}}},
                              json::Mode::Strict);
  if (!decoded) return std::unexpected(unreadableReply());
  // ok decides alone: an error member beside ok true is ignored. The view points into the reader's
  // line.
  if (ok) return result;
  // An ok false reply without a code leaves code empty, which maps to failedStatus.
  int exit = exitFor(code);
  return std::unexpected(callError{std::move(code), std::move(message), exit});
}

}  // namespace cli
