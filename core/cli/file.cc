// The `file` command: offering files to a device (`file send`, optionally
// waiting until the transfers end) and answering or stopping a transfer
// (`file accept`, `file reject`, `file cancel`).
#include <filesystem>
#include <map>

#include "core/cli/commands.h"
#include "core/cli/human.h"
#include "core/cli/interrupt.h"
#include "core/cli/options.h"
#include "core/cli/records.h"
#include "core/cli/resolve.h"
#include "core/text/text.h"

namespace cli {

namespace {

constexpr std::int64_t pollEvery = 500'000'000;                   // ns
constexpr std::int64_t waitAtMost = 25LL * 3600 * 1'000'000'000;  // ns

// The live progress line of `file send --wait` when standard error is a
// terminal: each poll redraws it in place with a carriage return, and it is
// erased before any message line and at the end, so what remains on the
// screen is exactly what a pipe would have received. It uses no escape
// sequences and no colour, so it suits any terminal, TERM=dumb included.
class progressLine {
 public:
  progressLine(Output& o, bool on) : out_(o), columns_(on ? o.terminalColumns() : 0) {}

  void draw(const std::vector<const transferInfo*>& running) {
    if (columns_ <= 0) return;
    std::string line;
    for (const transferInfo* t : running) {
      if (!line.empty()) line += "  ";
      line += text::safe(t->Name) + " " + human(t->Offset) + "/" + human(t->Size) + " " +
              std::to_string(percent(*t)) + "%";
    }
    line = clip(line, static_cast<std::size_t>(columns_ - 1));
    std::string s = blank();
    s += line;
    (void)out_.write(s);
    shown_ = text::countChars(line);
  }

  void erase() {
    if (shown_) (void)out_.write(blank());
    shown_ = 0;
  }

 private:
  std::string blank() const { return shown_ ? "\r" + std::string(shown_, ' ') + "\r" : ""; }

  static int percent(const transferInfo& t) {
    if (t.Size <= 0) return 0;
    return static_cast<int>(100.0 * static_cast<double>(t.Offset) / static_cast<double>(t.Size));
  }

  // The first `n` characters of `s`, so the line never wraps.
  static std::string clip(const std::string& s, std::size_t n) {
    std::size_t end = 0;
    for (std::size_t k = 0; k < n && end < s.size(); k++) end += text::decode(s, end).len;
    return s.substr(0, end);
  }

  Output& out_;
  int columns_;
  std::size_t shown_ = 0;  // characters of the line on screen
};

// Polls the service until every offered transfer has ended, or for at most
// 25 hours. Only the last poll decides the status: 0 when every transfer is
// done; 7 for one rejected or cancelled and 5 for one failed with a hash
// mismatch, the later in offer order winning between those two; otherwise 1
// for one that failed or expired, and 1 when time runs out. Ctrl-C ends the
// wait (status 130) but not the transfers.
int waitTransfers(app& a, const std::vector<std::string>& ids) {
  const std::int64_t deadline = a.env.Now() + waitAtMost;
  progressLine bar(*a.env.Stderr, !a.json);
  interruptWatch interrupt;
  for (;;) {
    if (a.env.Now() >= deadline) {
      bar.erase();
      return 1;
    }
    auto raw = a.call("transfers.list", json::Object{{"limit", 200}});
    if (!raw) {
      bar.erase();
      return a.fail(raw.error());
    }
    std::vector<transferInfo> list;
    (void)json::decode(*raw, {{"transfers", json::list(list, transferFields)}},
                       json::Mode::Lenient);
    std::map<std::string_view, const transferInfo*> byID;
    for (const transferInfo& t : list) byID[t.ID] = &t;

    int outcome = 0;
    bool running = false;
    std::vector<const transferInfo*> moving;
    for (const std::string& id : ids) {
      auto found = byID.find(id);
      if (found == byID.end()) {
        running = true;
        continue;
      }
      const transferInfo& t = *found->second;
      if (t.State == "done") continue;
      if (t.State == "rejected" || t.State == "cancelled") {
        bar.erase();
        a.err("quillctl: " + text::safe(t.Name) + " was " + t.State + "\n");
        outcome = 7;
      } else if (t.State == "failed" || t.State == "expired") {
        bar.erase();
        a.err("quillctl: " + text::safe(t.Name) + " " + t.State + " " + text::safe(t.Error) + "\n");
        if (t.Error == "HASH_MISMATCH")
          outcome = 5;
        else if (outcome == 0)
          outcome = 1;
      } else {
        running = true;
        moving.push_back(&t);
      }
    }
    if (!running) {
      bar.erase();
      return outcome;
    }
    bar.draw(moving);
    a.env.Sleep(pollEvery);
    if (interrupt.interrupted()) {
      bar.erase();
      a.err(
          "quillctl: interrupted; the transfers go on in the service "
          "(quillctl transfers shows them)\n");
      return interruptedStatus;
    }
  }
}

// Paths are UTF-8 on the command line and on the wire, whatever the
// platform's own encoding of file names.
std::filesystem::path fromUTF8(std::string_view s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

std::string toUTF8(const std::filesystem::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// The absolute, clean form of `p` against the current directory: no "." or
// ".." parts, no doubled or trailing separators.
std::expected<std::filesystem::path, plainError> absolutePath(const std::string& p) {
  std::filesystem::path path = fromUTF8(p);
  if (path.is_relative()) {
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) return std::unexpected(plainError{"cannot make " + p + " absolute: " + ec.message()});
    path = cwd / path;
  }
  path = path.lexically_normal();
  if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path;
}

int fileSend(app& a, std::span<const std::string> args) {
  // Options may stand anywhere among the paths, and every other word is a
  // path, even one that begins with hyphens.
  static constexpr option options[] = {{"--to", true}, {"--wait", false}};
  std::string to;
  bool wait = false;
  std::vector<std::string> paths;
  optionScanner scan(args, options);
  while (auto w = scan.next()) {
    if (!w->opt) {
      paths.push_back(std::move(w->word));
    } else if (w->opt->name == "--wait") {
      wait = true;
    } else {
      if (!w->value) return a.usage("--to needs a value");
      to = std::move(*w->value);
    }
  }
  if (paths.empty()) return a.usage("file send needs at least one path");

  auto id = resolvePeer(a, to);
  if (!id) return id.error();

  std::vector<std::string> offered;
  for (const std::string& typed : paths) {
    auto abs = absolutePath(typed);
    if (!abs) return a.fail(abs.error());
    // The service opens the file itself; here it only has to be one.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*abs, ec)) {
      a.err("quillctl: " + typed + " is not a readable file\n");
      return 2;
    }
    std::string transferID;
    auto raw = a.request("file.offer", json::Object{{"path", toUTF8(*abs)}, {"to", *id}},
                         {{"transfer_id", &transferID}});
    if (!raw) return raw.error();
    // Without an id the offer cannot be waited for, accepted or cancelled:
    // the service broke its side of the contract.
    if (transferID.empty()) return a.fail(unreadableReply());
    offered.push_back(transferID);
    if (!a.emit(*raw)) a.out("offered " + typed + " as " + text::safe(transferID) + "\n");
  }
  return wait ? waitTransfers(a, offered) : 0;
}

int file(app& a, words args) {
  if (args.empty()) return a.usage("file: expected send, accept, reject or cancel");
  const std::string& sub = args[0];
  if (sub == "send") return fileSend(a, args.subspan(1));
  if (sub == "accept") {
    if (args.size() == 1) return a.usage("file accept ID");
    if (args.size() > 2)
      return a.usage("file accept: unexpected " + args[2] +
                     " (the file goes to the download folder set in Quillmere)");
  } else if (sub == "reject" || sub == "cancel") {
    if (args.size() != 2) return a.usage("file " + sub + " ID");
  } else {
    return a.usage("file: unknown subcommand " + sub);
  }
  return a.simple("file." + sub, json::Object{{"transfer_id", args[1]}}, sub + "ed");
}

}  // namespace

const command fileCommand{"file",
                          "  file send [--to PEER] [--wait] PATH...\n"
                          "  file accept ID | file reject ID | file cancel ID\n",
                          file};

}  // namespace cli
