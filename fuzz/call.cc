// The reply path of the control channel: a command runs in-process against a
// fake connection whose reply bytes are the fuzzer's. The first byte picks
// the command (text or --json mode), the rest is everything the service
// sends. Whatever arrives, the run must end with an exit status of the
// table (0 to 8), write well-formed request lines, keep standard error to
// "quillctl: " lines, and in --json mode print only JSON lines on standard
// output, a failure as the failure object. In text mode nothing it prints
// holds a control character but the line feed (and, in the clipboard text
// that `inbox show` prints whole, the tab and CR LF), a bidirectional
// control, a line or paragraph separator, nor a byte that is not UTF-8: the
// service's texts cannot reach the terminal as commands or reorder it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/cli/fake.h"
#include "core/json/json.h"
#include "core/text/text.h"
#include "fuzz/check.h"

namespace {

// A regular file for "file send" to offer, removed when the fuzzer exits.
char offered[] = "/tmp/quill-fuzz-call-XXXXXX";

const char* offeredFile() {
  static const bool made = [] {
    int fd = mkstemp(offered);
    if (fd < 0) std::abort();
    close(fd);
    std::atexit([] { unlink(offered); });
    return true;
  }();
  (void)made;
  return offered;
}

const std::vector<std::vector<std::string>>& commands() {
  static const std::vector<std::vector<std::string>> c = {
      {"call", "m"},
      {"--json", "call", "m", "{\"a\":[1]}"},
      {"status"},
      {"--json", "status"},
      {"peers"},
      {"doctor"},
      {"transfers"},
      {"inbox", "list"},
      {"inbox", "show", "i1"},
      {"settings", "get"},
      {"clip", "send", "--to", "lap", "--text", "hi"},
      {"file", "send", "--to", "lap", "--wait", offeredFile()},
      {"file", "accept", "t1"},
      {"--json", "peers"},
  };
  return c;
}

std::vector<std::string_view> lines(std::string_view s) {
  std::vector<std::string_view> out;
  while (!s.empty()) {
    size_t nl = s.find('\n');
    fuzz::check(nl != s.npos, "output does not end with a line feed");
    out.push_back(s.substr(0, nl));
    s.remove_prefix(nl + 1);
  }
  return out;
}

void checkRequest(std::string_view req) {
  fuzz::check(req.ends_with('\n') && req.find('\n') == req.size() - 1, "request is not one line");
  std::string id, method;
  json::Value params;
  auto ok = json::decode(req, {{"id", &id}, {"method", &method}, {"params", &params}},
                         json::Mode::Strict);
  fuzz::check(ok && !id.empty() && !method.empty(), "request line malformed");
}

void checkFailureObject(std::string_view line) {
  bool ok = true;
  std::string code, message;
  auto r = json::decode(
      line, {{"ok", &ok}, {"error", json::Record{[&] {
                             return json::Fields{{"code", &code}, {"message", &message}};
                           }}}},
      json::Mode::Strict);
  fuzz::check(r && !ok, "failure is not the JSON failure object");
}

void checkSafe(std::string_view s, bool block) {
  for (std::size_t i = 0; i < s.size();) {
    text::rune r = text::decode(s, i);
    fuzz::check(r.valid, "a byte that is not UTF-8 in text mode");
    bool control = r.cp < 0x20 || (r.cp >= 0x7F && r.cp < 0xA0);
    bool kept =
        r.cp == '\n' || (block && (r.cp == '\t' || (r.cp == '\r' && s.substr(i, 2) == "\r\n")));
    fuzz::check(!control || kept, "a control character in text mode");
    bool reorders = r.cp == 0x061C || r.cp == 0x200E || r.cp == 0x200F ||
                    (r.cp >= 0x202A && r.cp <= 0x202E) || (r.cp >= 0x2066 && r.cp <= 0x2069);
    fuzz::check(!reorders, "a bidirectional control in text mode");
    fuzz::check(r.cp != 0x2028 && r.cp != 0x2029, "a line or paragraph separator in text mode");
    i += r.len;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<std::string>& args = commands()[data[0] % commands().size()];
  bool jsonMode = args[0] == "--json";

  clitest::harness h;
  h.replies = {std::string(reinterpret_cast<const char*>(data) + 1, size - 1)};
  int status = h.run(args);

  fuzz::check(status >= 0 && status <= 8, "exit status outside the table");
  for (const std::string& req : h.requests) checkRequest(req);
  for (std::string_view l : lines(h.err.text))
    fuzz::check(l.starts_with("quillctl: "), "stray text on standard error");
  if (jsonMode) {
    std::vector<std::string_view> out = lines(h.out.text);
    for (std::string_view l : out)
      fuzz::check(l.empty() || json::parse(l).has_value(), "non-JSON line in --json mode");
    if (status != 0 && h.err.text.empty()) {
      fuzz::check(!out.empty(), "failure reported nowhere");
      checkFailureObject(out.back());
    }
  } else {
    if (status != 0) fuzz::check(!h.err.text.empty() || status == 6, "failure without a message");
    checkSafe(h.out.text, args[0] == "inbox" && args[1] == "show");
    checkSafe(h.err.text, false);
  }
  return 0;
}
