// quillmd check: the links between notes that go nowhere. The notes an
// argument stands for (the walk of quillmd fmt) are read on every processor,
// indexed, and checked against each other and the files on disk; what is
// wrong is printed in the order of the walk.
#include <filesystem>
#include <map>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "core/cmd/quillmd/quillmd.h"
#include "core/notes/files/files.h"
#include "core/notes/index/index.h"

namespace quillmd {

namespace {

namespace fs = std::filesystem;
namespace ix = quill::noteindex;

// A workspace: the arguments that share a root folder, and the notes they
// stand for, in the order of the walk.
struct workspace {
  std::string root;
  struct place {
    std::string shown;  // the path as printed: the argument's, then the walk's
    std::string path;   // from the root, as the index names notes
    std::string error;  // the walk could not enter it
  };
  std::vector<place> notes;
};

// The workspaces the arguments stand for, in the order of their first
// argument. A folder is the root of its notes; a file (or a path that is
// not there) belongs to its folder's workspace, so "a.md b.md" checks the
// links between the two.
std::vector<workspace> gather(const std::vector<std::string>& args, bool shownRelative) {
  std::vector<workspace> out;
  std::map<std::string, size_t> byRoot;
  for (const std::string& arg : args) {
    std::error_code ec;
    bool folder = fs::is_directory(arg, ec);
    std::string root = folder ? arg : fs::path(arg).parent_path().string();
    if (root.empty()) root = ".";
    std::string key = fs::path(root).lexically_normal().string();
    if (key.size() > 1 && key.ends_with('/')) key.pop_back();
    auto [it, fresh] = byRoot.try_emplace(key, out.size());
    if (fresh) out.push_back({root, {}});
    workspace& w = out[it->second];
    if (!folder) {
      w.notes.push_back({arg, fs::path(arg).filename().string(), ""});
      continue;
    }
    std::string prefix = arg.ends_with('/') ? arg : arg + "/";
    for (quill::files::walkEntry& e : quill::files::expandPaths({arg}, {})) {
      std::string path = e.path.substr(std::min(prefix.size(), e.path.size()));
      // (The folder itself, when it cannot be listed, keeps its own name.)
      bool relative = shownRelative && !path.empty();
      w.notes.push_back({relative ? path : std::move(e.path), path, std::move(e.error)});
    }
  }
  return out;
}

// Bytes that would act on a terminal, or end a line early, shown as \xNN: a
// link may hold any byte, and a note's name many.
std::string printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c != 0x7f) {
      out += static_cast<char>(c);
    } else {
      const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Every finding of one workspace, its paths as shown, in the order of the
// walk: a note that could not be read where it stands, the findings of each
// note that could in the order of its text.
std::vector<ix::finding> checkWorkspace(const workspace& w, unsigned jobs) {
  // Each note is indexed on the thread that reads it, so no text outlives
  // its own indexing.
  std::vector<std::string> errors(w.notes.size());
  std::vector<ix::note> notes;
  notes.reserve(w.notes.size());
  std::unordered_set<std::string_view> seen;
  quill::files::inOrder<std::expected<ix::note, std::string>>(
      w.notes.size(), jobs,
      [&](size_t i) -> std::expected<ix::note, std::string> {
        const workspace::place& p = w.notes[i];
        if (!p.error.empty()) return std::unexpected(p.error);
        std::string text;
        if (auto r = quill::files::readFile(w.root + "/" + p.path, text); !r)
          return std::unexpected(r.error());
        return ix::IndexNote(p.path, std::move(text));
      },
      [&](size_t i, std::expected<ix::note, std::string> n) {
        if (!n)
          errors[i] = "cannot read: " + n.error();
        else if (seen.insert(w.notes[i].path).second)
          notes.push_back(std::move(*n));
      });
  ix::Index index(std::move(notes));
  // A fragment is checked against the anchors of its target note, which
  // need not be among those named (a file named alone, an ignored folder):
  // such notes are indexed too, and their own findings left out below.
  std::vector<std::string> more;
  std::unordered_set<std::string_view> wanted;
  for (const ix::note& n : index.Notes())
    for (const ix::link& l : n.links)
      if (l.target == ix::targetKind::local && l.hasFragment &&
          (l.path.ends_with(".md") || l.path.ends_with(".markdown")) && !index.Find(l.path) &&
          wanted.insert(l.path).second)
        more.push_back(l.path);
  for (std::string& path : more) {
    std::string text;
    if (quill::files::readFile(w.root + "/" + path, text))
      index.Update(std::move(path), std::move(text));
  }
  std::unordered_map<std::string_view, std::vector<ix::finding>> byNote;
  for (ix::finding& f : ix::Check(index, ix::DiskLookup(w.root)))
    byNote[index.Find(f.path)->path].push_back(std::move(f));

  std::vector<ix::finding> out;
  for (size_t i = 0; i < w.notes.size(); i++) {
    const workspace::place& p = w.notes[i];
    if (!errors[i].empty()) {
      out.push_back({p.shown, 0, 0, errors[i]});
      continue;
    }
    auto it = byNote.find(p.path);
    if (it == byNote.end()) continue;
    for (ix::finding& f : it->second) {
      f.path = p.shown;
      out.push_back(std::move(f));
    }
    byNote.erase(it);  // a note named twice is reported once
  }
  return out;
}

}  // namespace

int runCheck(const std::vector<std::string>& args, const io& s) {
  bool json = false;
  std::vector<std::string> paths;
  bool options = true;
  for (const std::string& a : args) {
    if (options && a == "--") {
      options = false;
    } else if (options && a == "--json") {
      json = true;
    } else if (a == "-") {
      return fail(s, 2, "check: reads notes from files, not standard input");
    } else if (options && a.size() > 1 && a[0] == '-') {
      return fail(s, 2, "check: unknown option " + a);
    } else if (a.empty()) {
      return fail(s, 2, "check: an empty path");
    } else {
      paths.push_back(a);
    }
  }
  // Without a path the notes are named from the current folder, as typed.
  bool here = paths.empty();
  if (here) paths.push_back(".");
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  std::vector<ix::finding> found;
  for (const workspace& w : gather(paths, here)) {
    std::vector<ix::finding> more = checkWorkspace(w, jobs);
    found.insert(found.end(), std::make_move_iterator(more.begin()),
                 std::make_move_iterator(more.end()));
  }

  if (json) {
    jsonOut j(s.out);
    j.object({{"findings", [&] {
                 j.array(found, [&](const ix::finding& f) {
                   j.object({j.str("path", f.path), j.num("line", f.line),
                             j.num("column", f.column), j.str("message", f.message)});
                 });
               }}});
    j.finish();
  } else {
    for (const ix::finding& f : found) {
      std::string line = printable(f.path) + ":";
      if (f.line) line += std::to_string(f.line) + ":" + std::to_string(f.column) + ":";
      line += " " + printable(f.message) + "\n";
      std::fputs(line.c_str(), s.out);
    }
  }
  return found.empty() ? 0 : 1;
}

}  // namespace quillmd
