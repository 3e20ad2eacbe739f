// quillmd fmt: the canonical form of notes, named one by one or as folders
// of them. Each file is read, formatted and compared on its own, on as many
// threads as there are processors, from the moment the walk of the folders
// finds it; what each prints is held until every file before it has printed,
// so the output is a sequential run's, byte for byte.
#include <filesystem>
#include <set>
#include <thread>

#include "core/cmd/quillmd/diff.h"
#include "core/cmd/quillmd/quillmd.h"
#include "core/cmd/quillmd/replace.h"
#include "core/notes/files/files.h"
#include "core/notes/markdown/markdown.h"

namespace quillmd {

namespace {

enum class fmtMode { print, write, list, diff };

struct fmtOptions {
  fmtMode mode = fmtMode::print;
  unsigned jobs = 0;  // 0: one per processor
  std::vector<std::string> exts;
  std::vector<std::string> paths;
};

// What one file gives: its standard output and error text, and its status.
struct fileResult {
  std::string out, err;
  int status = 0;
};

fileResult failed(const std::string& path, const std::string& reason) {
  return {"", "quillmd: " + path + ": " + reason + "\n", 1};
}

// Formats one file ("-": standard input) as mode asks.
fileResult formatFile(const std::string& path, fmtMode mode, std::FILE* in) {
  std::string typed;
  if (path == "-") {
    auto text = readStream(in);
    if (!text) return failed("standard input", text.error());
    typed = std::move(*text);
  } else if (auto read = quill::files::readFile(path, typed); !read) {
    return failed(path, read.error());
  }
  std::string out = quill::markdown::Format(typed);
  bool same = out == typed;
  switch (mode) {
    case fmtMode::print:
      return {std::move(out), "", 0};
    case fmtMode::list:
      return same ? fileResult{} : fileResult{path + "\n", "", 1};
    case fmtMode::diff:
      return same ? fileResult{} : fileResult{unifiedDiff(path, typed, out), "", 1};
    case fmtMode::write:
      if (same) return {};
      if (auto r = replaceFile(path, out); !r) return failed(path, r.error());
      return {};
  }
  return {};
}

// The options, or the status of a usage error (printed).
std::expected<fmtOptions, int> parseOptions(const std::vector<std::string>& args, const io& s) {
  fmtOptions o;
  auto setMode = [&](fmtMode m) {
    bool clash = o.mode != fmtMode::print && o.mode != m;
    o.mode = m;
    return !clash;
  };
  bool options = true;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& a = args[i];
    if (!options || a == "-" || a.empty() || a[0] != '-') {
      o.paths.push_back(a);
    } else if (a == "--") {
      options = false;
    } else if (a == "-w" || a == "-l" || a == "--check" || a == "-d" || a == "--diff") {
      fmtMode m = a == "-w"                    ? fmtMode::write
                  : a == "-d" || a == "--diff" ? fmtMode::diff
                                               : fmtMode::list;
      if (!setMode(m)) return std::unexpected(fail(s, 2, "fmt: -w, -l and -d exclude each other"));
    } else if (a.starts_with("-j")) {
      std::string n = a.size() > 2 ? a.substr(2) : i + 1 < args.size() ? args[++i] : "";
      char* end = nullptr;
      unsigned long j = std::strtoul(n.c_str(), &end, 10);
      if (n.empty() || *end || j < 1 || j > 1024 || !std::isdigit(static_cast<unsigned char>(n[0])))
        return std::unexpected(fail(s, 2, "fmt: -j takes a number of jobs from 1 to 1024"));
      o.jobs = static_cast<unsigned>(j);
    } else if (a == "--ext" || a.starts_with("--ext=")) {
      std::string list = a.size() > 5 ? a.substr(6) : i + 1 < args.size() ? args[++i] : "";
      if (list.empty()) return std::unexpected(fail(s, 2, "fmt: --ext takes a list like md,txt"));
      for (size_t from = 0; from <= list.size();) {
        size_t comma = std::min(list.find(',', from), list.size());
        std::string ext = list.substr(from, comma - from);
        if (ext.starts_with('.')) ext.erase(0, 1);
        if (!ext.empty()) o.exts.push_back(ext);
        from = comma + 1;
      }
    } else {
      return std::unexpected(fail(s, 2, "fmt: unknown option " + a));
    }
  }
  if (o.paths.empty()) o.paths.push_back("-");
  if (o.mode == fmtMode::write)
    for (const std::string& f : o.paths)
      if (f == "-") return std::unexpected(fail(s, 2, "fmt: -w needs files, not standard input"));
  return o;
}

}  // namespace

int runFmt(const std::vector<std::string>& args, const io& s) {
  auto opts = parseOptions(args, s);
  if (!opts) return opts.error();
  unsigned jobs = opts->jobs ? opts->jobs : std::max(1u, std::thread::hardware_concurrency());
  using quill::files::walkEntry;
  // A file named twice (or named and found in a folder) is done once: two
  // rewrites of one file at once would race. One argument cannot name a file
  // twice (the walk gives each path below a folder once), so the check, a
  // normalised copy of every path kept to the end, is made only for several.
  const bool mayRepeat = opts->paths.size() > 1;
  std::set<std::string> seen;
  int status = 0;
  // The first notes are formatted while the walk lists the folders after
  // them.
  quill::files::inOrderAsFound<walkEntry, fileResult>(
      jobs,
      [&](const std::function<void(walkEntry)>& found) {
        quill::files::walkPaths(opts->paths, opts->exts, [&](walkEntry f) {
          if (mayRepeat && f.error.empty() && f.path != "-" &&
              !seen.insert(std::filesystem::path(f.path).lexically_normal().string()).second)
            f.error = "given more than once";
          found(std::move(f));
        });
      },
      [&](const walkEntry& f) {
        return f.error.empty() ? formatFile(f.path, opts->mode, s.in) : failed(f.path, f.error);
      },
      [&](walkEntry, fileResult r) {
        std::fwrite(r.out.data(), 1, r.out.size(), s.out);
        if (!r.err.empty()) {
          std::fflush(s.out);
          std::fputs(r.err.c_str(), s.err);
        }
        status = std::max(status, r.status);
      });
  return status;
}

}  // namespace quillmd
