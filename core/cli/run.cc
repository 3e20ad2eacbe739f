// Run: the global flag scan and the dispatch of the command word; the usage
// text, printed from the command table.
#include <algorithm>
#include <chrono>

#include "core/cli/app.h"
#include "core/cli/commands.h"
#include "core/cli/interrupt.h"
#include "core/text/text.h"

namespace cli {

namespace {

int help(app& a, words) { return a.usage(""); }

const command helpCommand{"help", "", help};
const command dashHCommand{"-h", "", help};
const command dashDashHelpCommand{"--help", "", help};

const command* const table[] = {
    &versionCommand, &statusCommand,    &peersCommand,        &clipCommand,   &fileCommand,
    &inboxCommand,   &transfersCommand, &settingsCommand,     &doctorCommand, &callCommand,
    &helpCommand,    &dashHCommand,     &dashDashHelpCommand,
};

}  // namespace

std::span<const command* const> commands() { return table; }

int app::usage(std::string_view msg) {
  if (!msg.empty()) err("quillctl: " + std::string(msg) + "\n");
  std::string text = "usage: quillctl [--json] <command>\n";
  for (const command* c : commands()) text += c->synopsis;
  text += "PEER is a device id, or a device name (a unique prefix is enough).\n";
  err(text);
  return msg.empty() ? 0 : 2;
}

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
    return 2;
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
    a.err("quillctl: write error: " + a.outFailed->reason + "\n");
    return 1;
  }
  return status;
}

}  // namespace cli
