// The workspace's folders and the disk: walking a folder on every
// processor while the server answers, and reading again the files the client
// says changed.
#include <algorithm>
#include <filesystem>

#include "core/notes/files/files.h"
#include "core/notes/lsp/internal/server.h"
#include "core/notes/lsp/internal/uri.h"

namespace quill::lsp {

namespace {

// How many notes the walk hands over at a time: enough that the hand-overs
// cost nothing beside the reading, few enough that a request waits little
// behind a batch.
constexpr size_t batchSize = 64;

// Only these two lowercase suffixes count; "N.MD" is not a note.
bool isNote(std::string_view path) {
  return path.ends_with(".md") || path.ends_with(".markdown");
}

// The walk leaves out hidden folders; so does a watcher's report.
bool hidden(std::string_view path) {
  // The path is relative to the folder, so ".git/x.md" and "a/.trash/n.md" are both hidden.
  return path.starts_with('.') || path.find("/.") != std::string_view::npos;
}

using readNote = std::optional<std::pair<noteindex::note, std::string>>;

// Reads and indexes the notes at root/paths[i] on up to jobs threads, handing
// each to emit in order (nullopt where it could not be read, with why).
void readNotes(const std::filesystem::path& root, const std::vector<std::string>& paths,
               unsigned jobs, const std::stop_token& stop,
               const std::function<void(size_t i, readNote n, std::string why)>& emit) {
  using result = std::pair<readNote, std::string>;
  files::inOrder<result>(
      paths.size(), jobs,
      [&](size_t i) -> result {
        // Once stop is asked for, the remaining paths are skipped with "stopped", which the walk
        // does not log.
        if (stop.stop_requested()) return {std::nullopt, "stopped"};
        std::string text;
        // The reason a read failed travels as the second member, empty when the note was read.
        if (auto r = files::readFile((root / paths[i]).string(), text); !r)
          return {std::nullopt, r.error()};
        // A note that is not UTF-8 indexes from its bytes, as any text does.
        noteindex::note n = noteindex::IndexNote(paths[i], text);
        return {std::pair{std::move(n), std::move(text)}, ""};
      },
      [&](size_t i, result r) { emit(i, std::move(r.first), std::move(r.second)); });
}

}  // namespace

folder& server::addFolder(std::string uri, bool walked) {
  while (uri.ends_with('/')) uri.pop_back();
  auto f = std::make_unique<folder>();
  std::filesystem::path root = PathOfURI(uri + "/").value_or("/").lexically_normal();
  std::string r = root.generic_string();
  while (r.size() > 1 && r.ends_with('/')) r.pop_back();
  f->root = r;
  f->uri = std::move(uri);
  // Only a folder the disk option allows is walked; didOpen's folders pass false and hold just the
  // notes opened in them.
  f->walked = walked && o_.disk;
  s_.folders.push_back(std::move(f));
  // The reference points into the unique_ptr s_.folders owns, and stays good until removeFolder.
  return *s_.folders.back();
}

void server::removeFolder(folder* f) {
  // Erasing a job destroys its jthread, which asks it to stop and joins it; batches it posted
  // earlier then find no job in takeIndexed and are ignored.
  for (auto it = jobs_.begin(); it != jobs_.end();)
    it = it->second.where == f ? jobs_.erase(it) : std::next(it);
  // Entries keyed by the folder's pointer go before the folder is freed, so none is left pointing
  // at it.
  std::erase_if(changed_, [f](const auto& c) { return c.first == f; });
  std::erase_if(openURIs_, [f](const auto& c) { return c.first.first == f; });
  std::erase_if(s_.folders, [f](const std::unique_ptr<folder>& x) { return x.get() == f; });
}

void server::walk(folder& f) {
  uint64_t id = nextJob_++;
  // Progress begins only when no walk runs, the client takes work-done progress and none is under
  // way; the create request goes out before the "begin" report.
  if (jobs_.empty() && workDoneProgress_ && !progressing_) {
    send_(json::Object{{"jsonrpc", "2.0"},
                       {"id", "quillmd-" + std::to_string(nextRequest_++)},
                       {"method", "window/workDoneProgress/create"},
                       {"params", json::Object{{"token", "quillmd-index"}}}});
    progressing_ = true;
    progress("begin", "");
  }
  // A jobs option of 0 means one thread per processor, at least 1.
  unsigned jobs = o_.jobs ? o_.jobs : std::max(1u, std::thread::hardware_concurrency());
  std::FILE* log = log_;
  // The thread keeps copies of root, post and log, never the folder, and hands its results to the
  // server only through post.
  jobs_[id] = job{&f, std::jthread([id, root = f.root, post = post_, jobs, log](std::stop_token stop) {
    std::string prefix = root.generic_string();
    if (!prefix.ends_with('/')) prefix += '/';
    std::vector<std::string> paths;
    // A directory that cannot be listed is logged and skipped; the walk goes on with the rest.
    for (files::walkEntry& e : files::expandPaths({root.string()}, {})) {
      if (!e.error.empty()) {
        std::fprintf(log, "quillmd lsp: cannot list %s: %s\n", e.path.c_str(), e.error.c_str());
        continue;
      }
      std::string p = std::filesystem::path(e.path).generic_string();
      // Paths are made relative to the root: "/w/a/n.md" becomes "a/n.md".
      paths.push_back(p.starts_with(prefix) ? p.substr(prefix.size()) : p);
    }
    indexed batch{id, {}, false};
    readNotes(root, paths, jobs, stop, [&](size_t i, readNote n, std::string why) {
      if (!n) {
        if (!stop.stop_requested())
          std::fprintf(log, "quillmd lsp: cannot read %s: %s\n", paths[i].c_str(), why.c_str());
        return;
      }
      batch.notes.push_back(std::move(*n));
      // Full batches of 64 go at once; the rest, maybe empty, goes with last set, so takeIndexed
      // always sees the end of each walk.
      if (batch.notes.size() == batchSize) {
        post(std::move(batch));
        batch = indexed{id, {}, false};
      }
    });
    batch.last = true;
    post(std::move(batch));
  })};
}

void server::takeIndexed(indexed& batch) {
  auto it = jobs_.find(batch.job);
  if (it == jobs_.end()) return;  // its folder went meanwhile
  folder& f = *it->second.where;
  for (auto& [entries, text] : batch.notes) {
    // A note the client opened, or the disk changed, meanwhile is newer.
    auto [at, fresh] = f.notes.try_emplace(entries.path, entries.path, std::move(text));
    if (!fresh) continue;
    at->second.stale = false;
    f.index.Update(std::move(entries));
  }
  if (!batch.last) return;
  jobs_.erase(it);
  // Links into notes not read before were not checked against their anchors.
  recheckAll_ = true;
  // The count at the end covers the notes of every folder, not only the one just walked.
  if (jobs_.empty() && progressing_) {
    size_t notes = 0;
    for (const std::unique_ptr<folder>& x : s_.folders) notes += x->notes.size();
    progress("end", std::to_string(notes) + " notes");
    progressing_ = false;
  }
}

void server::progress(const char* kind, const std::string& message) {
  json::Object value{{"kind", kind}};
  if (std::string_view(kind) == "begin") value["title"] = "Indexing notes";
  if (!message.empty()) value["message"] = message;
  send_(json::Object{{"jsonrpc", "2.0"},
                     {"method", "$/progress"},
                     {"params", json::Object{{"token", "quillmd-index"}, {"value", value}}}});
}

void server::dropNote(folder& f, const std::string& path) {
  // A path the folder lacks is ignored; otherwise the change is recorded before the note and its
  // index entry go.
  if (!f.Find(path)) return;
  changed(f, path);
  openURIs_.erase({&f, path});
  f.notes.erase(path);
  f.index.Remove(path);
}

void server::didChangeWorkspaceFolders(const json::Value& params) {
  const json::Value* event = Member(params, "event");
  auto list = [&](std::string_view name) {
    const json::Value* v = event ? Member(*event, name) : nullptr;
    const auto* a = v ? std::get_if<json::Array>(&v->v) : nullptr;
    return a ? *a : json::Array{};
  };
  // Removals run before additions, so a folder removed and added in one event is walked again.
  for (const json::Value& gone : list("removed")) {
    std::optional<std::string_view> uri = String(Member(gone, "uri"));
    std::optional<std::filesystem::path> path = uri ? PathOfURI(*uri) : std::nullopt;
    if (!path) continue;
    std::string root = path->lexically_normal().generic_string();
    while (root.size() > 1 && root.ends_with('/')) root.pop_back();
    for (const std::unique_ptr<folder>& f : s_.folders)
      if (f->walked && f->root.generic_string() == root) {
        removeFolder(f.get());
        break;
      }
  }
  for (const json::Value& added : list("added"))
    if (std::optional<std::string_view> uri = String(Member(added, "uri")); uri && PathOfURI(*uri)) {
      folder& f = addFolder(std::string(*uri), true);
      if (f.walked) walk(f);
    }
}

void server::didChangeWatchedFiles(const json::Value& params) {
  const json::Value* changes = Member(params, "changes");
  const auto* list = changes ? std::get_if<json::Array>(&changes->v) : nullptr;
  if (!list) return;
  // What to read again, by folder; what went is dropped at once.
  std::map<folder*, std::vector<std::string>> reread;
  for (const json::Value& c : *list) {
    std::optional<std::string_view> uri = String(Member(c, "uri"));
    std::optional<place> at = uri ? s_.Locate(*uri) : std::nullopt;
    // Only notes in walked folders count, and hidden ones are skipped as the walk skips them.
    if (!at || !at->where->walked || !isNote(at->path) || hidden(at->path)) continue;
    document* note = at->where->Find(at->path);
    if (note && note->open) continue;  // the client's text wins
    // Type 3 is the protocol's Deleted; created and changed files are both read again.
    if (Integer(Member(c, "type")) == 3)
      dropNote(*at->where, at->path);
    else
      reread[at->where].push_back(at->path);
  }
  unsigned jobs = o_.jobs ? o_.jobs : std::max(1u, std::thread::hardware_concurrency());
  for (auto& [f, paths] : reread) {
    // Sorting and removing duplicates reads a file reported twice only once.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    // The default stop token can never be stopped, so every path is read.
    readNotes(f->root, paths, jobs, {}, [&](size_t i, readNote n, std::string why) {
      if (!n) {
        log("cannot read " + paths[i] + ": " + why);
        // A file that cannot be read any more leaves as a deleted one would.
        dropNote(*f, paths[i]);
        return;
      }
      auto [at, fresh] = f->notes.try_emplace(paths[i], paths[i], std::move(n->second));
      // A note already held gets the disk's text; stale is cleared since the index entry is
      // replaced next.
      if (!fresh) at->second.Replace(std::move(n->second));
      at->second.stale = false;
      f->index.Update(std::move(n->first));
      changed(*f, paths[i]);
    });
  }
}

}  // namespace quill::lsp
