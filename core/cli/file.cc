// The `file` command: offering files to a device (`file send`, optionally
// waiting until the transfers end) and answering or stopping a transfer
// (`file accept`, `file reject`, `file cancel`).
#include <filesystem>

#include "core/cli/commands.h"
#include "core/cli/options.h"
#include "core/cli/resolve.h"
#include "core/cli/wait.h"
#include "core/text/text.h"

namespace cli {

namespace {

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
    if (!std::filesystem::is_regular_file(*abs, ec))
      return a.fail(plainError{typed + " is not a readable file"}, usageStatus);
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

extern const command fileCommand{"file",
                                 "  file send [--to PEER] [--wait] PATH...\n"
                                 "  file accept ID | file reject ID | file cancel ID\n",
                                 file};

}  // namespace cli
