// The `settings get [KEY]` command: one setting's value, or every setting.
#include <map>

#include "core/cli/commands.h"
#include "core/text/text.h"

namespace cli {

namespace {

int settings(app& a, words args) {
  if (args.empty() || args[0] != "get") return a.usage("settings: expected 'get [KEY]'");
  json::Object params;
  if (args.size() > 1) params["key"] = args[1];
  std::string key, value;
  std::map<std::string, std::string> all;  // std::string orders names by bytes
  auto answer =
      a.ask("settings.get", params, {{"key", &key}, {"value", &value}, {"settings", &all}});
  if (!answer) return answer.error();
  // The reply decides: a key in it means one value, whatever was asked.
  if (!key.empty()) {
    a.out(text::safe(value) + "\n");
    return okStatus;
  }
  for (const auto& [name, v] : all) a.out(text::safe(name) + " = " + text::safe(v) + "\n");
  return okStatus;
}

}  // namespace

extern const command settingsCommand{"settings", "  settings get [KEY]\n", settings};

}  // namespace cli
