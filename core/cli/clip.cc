// The `clip send` command: text from the command line or standard input to
// the service, for one device or for whichever the service chooses.
#include <optional>

#include "core/cli/commands.h"
#include "core/cli/options.h"
#include "core/cli/resolve.h"
#include "core/text/text.h"

namespace cli {

namespace {

// Standard input is read up to this many bytes. A longer text is refused
// rather than cut: sending the first MiB and reporting success would lose the
// rest of the user's clipboard without a word.
constexpr std::size_t stdinLimit = 1 << 20;

std::expected<std::string, plainError> readInput(Input& in) {
  // One byte past the limit tells a text of exactly 1 MiB from a longer one.
  std::string s(stdinLimit + 1, '\0');
  std::size_t n = 0;
  while (n < s.size()) {
    auto got = in.read(s.data() + n, s.size() - n);
    if (!got) return std::unexpected(got.error());
    if (*got == 0) break;
    n += *got;
  }
  if (n > stdinLimit)
    return std::unexpected(
        plainError{"the text on standard input is longer than 1 MiB; nothing was sent"});
  s.resize(n);
  return s;
}

bool blank(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    text::rune r = text::decode(s, i);
    if (!r.valid || !text::isWhiteSpace(r.cp)) return false;
    i += r.len;
  }
  return true;
}

int clip(app& a, words args) {
  if (args.empty() || args[0] != "send") return a.usage("clip: expected 'send'");

  static constexpr option options[] = {{"--to", true}, {"--text", true}};
  std::string to;
  std::optional<std::string> given;
  optionScanner scan(args.subspan(1), options);
  while (auto w = scan.next()) {
    if (!w->opt) return a.usage("clip send: unexpected " + w->word);
    if (!w->value) return a.usage(w->word + " needs a value");
    if (w->opt->name == "--to")
      to = std::move(*w->value);
    else
      given = std::move(*w->value);
  }

  std::string body;
  if (given) {
    body = std::move(*given);
  } else {
    auto read = readInput(*a.env.Stdin);
    if (!read) return a.fail(read.error());
    body = std::move(*read);
  }
  if (blank(body)) return a.usage("nothing to send");
  if (!text::validUTF8(body)) return a.usage("the text is not valid UTF-8");

  json::Object params{{"text", body}};
  if (!to.empty()) {
    auto id = resolvePeer(a, to);
    if (!id) return id.error();
    params["to"] = json::Array{*id};
  }
  struct receiver {
    std::string name;
  };
  std::vector<receiver> sent;
  auto answer = a.ask("clip.send", params, {{"sent", json::list(sent, [](receiver& r) {
                                               return json::Fields{{"name", &r.name}};
                                             })}});
  if (!answer) return answer.error();
  std::vector<std::string> names;
  for (const receiver& r : sent) names.push_back(r.name);
  a.out("sent to " + text::safe(text::join(names, ", ")) + "\n");
  return okStatus;
}

}  // namespace

extern const command clipCommand{
    "clip", "  clip send [--to PEER] [--text TEXT]     (reads stdin when --text is absent)\n",
    clip};

}  // namespace cli
