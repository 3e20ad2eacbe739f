// The control channel as the handlers use it: app::call (dialling on first
// use, one request line out, one reply line back), callError and exitFor.
#include "core/cli/app.h"

namespace cli {

std::string callError::Error() const { return Code + ": " + Msg; }

int exitFor(std::string_view code) {
  static constexpr struct {
    std::string_view code;
    int exit;
  } table[] = {
      {"NOT_PAIRED", 4},   {"HASH_MISMATCH", 5},   {"PEER_OFFLINE", 6},     {"NO_TAILNET", 6},
      {"EXPIRED", 7},      {"PAIRING_EXPIRED", 7}, {"NOT_FOUND", 7},        {"RATE_LIMITED", 8},
      {"SEQUENCE_GAP", 8}, {"INVALID", 2},         {"METHOD_NOT_FOUND", 2},
  };
  for (const auto& row : table)
    if (row.code == code) return row.exit;
  return 1;
}

static callError lost() { return {"NO_SERVER", "the connection to Quillmere was lost", 3}; }

std::expected<std::string_view, callError> app::call(std::string_view method,
                                                     const json::Value& params) {
  if (!conn) {
    auto c = env.Dialer();
    if (!c)
      return std::unexpected(callError{
          "NO_SERVER", "Quillmere is not running (or the control channel is unavailable)", 3});
    conn = std::move(*c);
    reader = std::make_unique<pipes::lineReader>(*conn);
  }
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
  auto decoded = json::decode(*got,
                              {{"ok", &ok},
                               {"result", json::Raw{&result}},
                               {"error", json::Record{[&] {
                                  return json::Fields{{"code", &code}, {"message", &message}};
                                }}}},
                              json::Mode::Strict);
  if (!decoded) return std::unexpected(unreadableReply());
  if (ok) return result;
  int exit = exitFor(code);
  return std::unexpected(callError{std::move(code), std::move(message), exit});
}

}  // namespace cli
