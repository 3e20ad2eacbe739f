// The `settings get [KEY]` command: one setting's value, or every setting.
#include <map>

#include "core/cli/app.h"

namespace cli {

int app::settings(std::span<const std::string> args) {
  if (args.empty() || args[0] != "get") return usage("settings: expected 'get [KEY]'");
  json::Object params;
  if (args.size() > 1) params["key"] = args[1];
  auto raw = call("settings.get", params);
  if (!raw) return fail(raw.error());
  if (emit(*raw)) return 0;

  std::string key, value;
  std::map<std::string, std::string> all;  // std::string orders names by bytes
  (void)json::decode(*raw, {{"key", &key}, {"value", &value}, {"settings", &all}},
                     json::Mode::Lenient);
  // The reply decides: a key in it means one value, whatever was asked.
  if (!key.empty()) {
    out(value + "\n");
    return 0;
  }
  for (const auto& [name, v] : all) out(name + " = " + v + "\n");
  return 0;
}

}  // namespace cli
