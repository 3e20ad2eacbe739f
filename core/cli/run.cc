// Run: the global flag scan, the dispatch of the command word through the
// command table, and what the run reports when the command is done.
#include <algorithm>
#include <chrono>

#include "core/cli/app.h"
#include "core/cli/commands.h"
#include "core/cli/interrupt.h"
#include "core/text/text.h"

namespace cli {

int Run(const Env& env, std::span<const std::string> args) {
  app a(env);
  if (!a.env.Sleep) a.env.Sleep = pauseFor;
  if (!a.env.Now)
    a.env.Now = [] {
      return std::chrono::duration_cast<std::chrono::nanoseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };

  std::size_t i = 0;
  for (; i < args.size() && args[i].size() >= 2 && args[i].starts_with("--"); i++) {
    if (args[i] == "--help") break;
    if (args[i] != "--json") return a.usage("unknown flag " + args[i]);
    a.json = true;
  }
  if (i == args.size()) {
    a.usage("");
    return usageStatus;
  }

  std::string_view word = args[i];
  auto c = std::ranges::find(commands(), word, &command::word);
  int status = c != commands().end() ? (*c)->run(a, args.subspan(i + 1))
                                     : a.usage("unknown command " + text::quote(word));
  if (a.conn) (void)a.conn->close();
  // Whatever the command made of it, output that did not arrive is the
  // run's failure. A reader that went away wanted no more: that ends
  // quietly, as the tools around a pipe expect.
  if (a.outFailed) {
    if (a.outFailed->brokenPipe) return brokenPipeStatus;
    return a.fail(plainError{"write error: " + a.outFailed->reason});
  }
  return status;
}

}  // namespace cli
