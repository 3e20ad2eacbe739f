// Run: the global flag scan and the dispatch of the command word.
#include <algorithm>
#include <chrono>
#include <thread>

#include "core/cli/app.h"
#include "core/text/text.h"

namespace cli {

namespace {

using words = std::span<const std::string>;

int version(app& a, words) {
  a.out("quillctl (core " + std::string(coreVersion) +
        ", protocol quillmere/v1)\n");
  return 0;
}

int help(app& a, words) { return a.usage(""); }

// One row per command word, matched exactly (letter case matters).
const struct command {
  std::string_view word;
  int (*run)(app&, words args);
} commands[] = {
    {"version", version},
    {"status", [](app& a, words) { return a.status(); }},
    {"peers", [](app& a, words args) { return a.peers(args); }},
    {"clip", [](app& a, words args) { return a.clip(args); }},
    {"file", [](app& a, words args) { return a.file(args); }},
    {"inbox", [](app& a, words args) { return a.inbox(args); }},
    {"transfers", [](app& a, words) { return a.transfers(); }},
    {"settings", [](app& a, words args) { return a.settings(args); }},
    {"doctor", [](app& a, words) { return a.doctor(); }},
    {"call", [](app& a, words args) { return a.raw(args); }},
    {"help", help},
    {"-h", help},
    {"--help", help},
};

}  // namespace

int Run(const Env& env, std::span<const std::string> args) {
  app a(env);
  if (!a.env.Sleep)
    a.env.Sleep = [](std::int64_t nanos) {
      std::this_thread::sleep_for(std::chrono::nanoseconds(nanos));
    };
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
    return 2;
  }

  std::string_view word = args[i];
  auto c = std::ranges::find(commands, word, &command::word);
  int status = c != std::end(commands)
                   ? c->run(a, args.subspan(i + 1))
                   : a.usage("unknown command " + text::quote(word));
  if (a.conn) (void)a.conn->close();
  return status;
}

}  // namespace cli
