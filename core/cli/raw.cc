// The `call METHOD [JSON]` command: any method, parameters as JSON text.
#include "core/cli/app.h"

namespace cli {

int app::raw(std::span<const std::string> args) {
  if (args.empty() || args.size() > 2) return usage("call METHOD [JSON]");
  json::Value params = json::Object{};
  if (args.size() == 2) {
    auto parsed = json::parse(args[1]);
    if (!parsed) return usage("the parameters are not valid JSON");
    params = std::move(*parsed);
  }
  auto result = call(args[0], params);
  if (!result) return fail(result.error());
  out(*result);
  out("\n");
  return 0;
}

}  // namespace cli
