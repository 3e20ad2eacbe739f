// The `call METHOD [JSON]` command: any method, parameters as JSON text.
#include <cstdio>

#include "core/cli/commands.h"
#include "core/text/text.h"

namespace cli {

namespace {

// The result as the service sent it. In text mode it goes to a person's
// terminal, so it is shown as the same JSON value without the characters
// that could rewrite the screen (text::rewritesScreen): raw C0 characters can
// only be white space between tokens and become blanks; the others (DEL, C1,
// the bidirectional controls, the line and paragraph separators) can only
// stand inside strings and take their \u escapes; a byte that is not UTF-8
// becomes U+FFFD, as the JSON writer has it.
std::string shown(std::string_view result) {
  std::string out;
  out.reserve(result.size());
  for (std::size_t i = 0; i < result.size();) {
    text::rune r = text::decode(result, i);
    if (!r.valid) {
      out += "\uFFFD";
    } else if (r.cp < 0x20) {
      out += ' ';
    } else if (text::rewritesScreen(r.cp)) {
      // Every such character lies below U+10000: one \u escape each.
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(r.cp));
      out += buf;
    } else {
      out.append(result.substr(i, r.len));
    }
    i += r.len;
  }
  return out;
}

int callMethod(app& a, words args) {
  if (args.empty() || args.size() > 2) return a.usage("call METHOD [JSON]");
  json::Value params = json::Object{};
  if (args.size() == 2) {
    auto parsed = json::parse(args[1]);
    if (!parsed) return a.usage("the parameters are not valid JSON");
    params = std::move(*parsed);
  }
  // --json output is the service's bytes, however large.
  auto answer = a.ask(args[0], params);
  if (!answer) return answer.error();
  a.out(shown(*answer) + "\n");
  return okStatus;
}

}  // namespace

extern const command callCommand{
    "call", "  call METHOD [JSON]                      (any method the control channel allows)\n",
    callMethod};

}  // namespace cli
