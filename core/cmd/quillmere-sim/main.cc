// quillmere-sim: a small stand-in for the Quillmere service, for tests and
// demos. It serves the control channel on a pipe name, answers every method
// the front end uses from a household state, and can misbehave on request.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/cli/process.h"
#include "core/cmd/quillmere-sim/methods.h"
#include "core/cmd/quillmere-sim/stop.h"
#include "core/pipe/linereader.h"
#include "core/pipe/pipe.h"

namespace {

// Printed on stderr with status 2 whenever parseOptions rejects the command line. In source, the
// default pipe name's backslashes are doubled.
constexpr const char* usageText =
    "usage: quillmere-sim [--pipe NAME] [--state FILE] [fault options]\n"
    "  --pipe NAME      pipe name to serve (default \\\\.\\pipe\\quillmere.v1)\n"
    "  --state FILE     household state as JSON (default: a built-in sample)\n"
    "fault options:\n"
    "  --drop           close the connection after reading a request, no reply\n"
    "  --garbage        reply with a line that is not JSON\n"
    "  --no-newline     reply without the final line feed, then close\n"
    "  --delay MS       wait MS milliseconds before each reply\n"
    "  --busy MS        keep the pipe busy for MS milliseconds after start\n"
    "  --big MB         reply with a result of MB mebibytes\n";

// The defaults serve the default pipe with no faults; an empty state means the built-in sample.
struct options {
  std::string pipe = "\\\\.\\pipe\\quillmere.v1";
  std::string state;
  bool drop = false, garbage = false, noNewline = false;
  long delayMs = 0, busyMs = 0, bigMB = 0;
};

// Returns false for an unknown word, a flag missing its value, or a number that is negative or has
// trailing text: "--delay 25x" fails because strtol stops at 'x'.
bool parseOptions(const std::vector<std::string>& args, options& o) {
  for (std::size_t i = 0; i < args.size(); i++) {
    std::string_view a = args[i];
    // Takes the next word as the value and moves i past it, so the loop resumes after the value.
    auto value = [&](auto& out) {
      if (i + 1 >= args.size()) return false;
      if constexpr (std::is_same_v<std::decay_t<decltype(out)>, std::string>) {
        out = args[++i];
        return true;
      } else {
        char* end;
        out = std::strtol(args[++i].c_str(), &end, 10);
        return *end == '\0' && out >= 0;
      }
    };
    // Each flag assignment yields true, so repeating a flag is accepted; only unknown words reach
    // the final false.
    bool ok = a == "--drop"         ? (o.drop = true)
              : a == "--garbage"    ? (o.garbage = true)
              : a == "--no-newline" ? (o.noNewline = true)
              : a == "--pipe"       ? value(o.pipe)
              : a == "--state"      ? value(o.state)
              : a == "--delay"      ? value(o.delayMs)
              : a == "--busy"       ? value(o.busyMs)
              : a == "--big"        ? value(o.bigMB)
                                    : false;
    if (!ok) return false;
  }
  return true;
}

// Serves one connection until the client goes away.
void serve(pipes::Conn& conn, sim::household& h, const options& o, const std::string& bigResult) {
  pipes::lineReader reader(conn);
  for (;;) {
    // A failed read, such as the client going away, ends this connection.
    auto line = reader.readLine();
    if (!line) return;
    // With --drop, each connection gets one request read and then returns before any reply.
    if (o.drop) return;
    // The delay applies before every reply, big and garbage ones included.
    if (o.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(o.delayMs));
    // --big wins over --garbage and --no-newline and ignores the request: every request gets the
    // same result.
    if (!bigResult.empty()) {
      // Written in pieces: the result is far larger than anything else.
      if (!conn.write("{\"ok\":true,\"result\":") || !conn.write(bigResult) || !conn.write("}\n"))
        return;
      continue;
    }
    // Only handle sees the household, and h is shared by every connection, so its changes last
    // across clients.
    std::string reply = o.garbage ? "this is not JSON" : sim::handle(h, *line);
    // With --no-newline, the first reply goes out without its line feed and the connection ends.
    if (o.noNewline) {
      (void)conn.write(reply);
      return;
    }
    reply += '\n';
    if (!conn.write(reply)) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  if (!parseOptions(cli::commandLine(argc, argv), o)) {
    std::fputs(usageText, stderr);
    return 2;
  }

  // The sample is the starting point; a state file replaces it whole.
  sim::household h = sim::sampleHousehold();
  if (!o.state.empty()) {
    std::ifstream in(o.state, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto loaded = sim::loadHousehold(text.str());
    // Either a read failure or a decode failure ends with status 1; the message gives the decode
    // error when there is one, else "unreadable".
    if (!in || !loaded) {
      std::fprintf(stderr, "quillmere-sim: cannot load %s: %s\n", o.state.c_str(),
                   loaded ? "unreadable" : loaded.error().text.c_str());
      return 1;
    }
    h = std::move(*loaded);
  }

  std::string bigResult;
  if (o.bigMB) {
    bigResult = "{\"blob\":\"";
    // bigMB << 20 bytes of 'x': --big 3 gives 3,145,728 of them inside the blob string.
    bigResult.append(static_cast<std::size_t>(o.bigMB) << 20, 'x');
    bigResult += "\"}";
  }

  auto listener = pipes::Listen(o.pipe);
  if (!listener) {
    std::fprintf(stderr, "quillmere-sim: %s\n", listener.error().text.c_str());
    return 1;
  }
  sim::stopCleanly(o.pipe);

  if (o.busyMs) {
    // The pipe is held before "listening on" is printed, so whoever reads that line finds it busy
    // for busyMs.
    if (auto held = (*listener)->Hold(); !held) {
      std::fprintf(stderr, "quillmere-sim: %s\n", held.error().text.c_str());
      return 1;
    }
  }
  (void)cli::standardOutput().write("listening on " + o.pipe + "\n");
  if (o.busyMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(o.busyMs));
    (*listener)->Release();
  }

  // Connections are served one at a time. An Accept error ends the loop, so once serving starts
  // the program always exits with 1.
  for (;;) {
    auto conn = (*listener)->Accept();
    if (!conn) {
      std::fprintf(stderr, "quillmere-sim: %s\n", conn.error().text.c_str());
      break;
    }
    serve(**conn, h, o, bigResult);
  }
  return 1;
}
