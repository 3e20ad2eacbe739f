// Completion of what a link or a footnote reference is being typed with:
// paths after "](", anchors after "](path#", labels after "[^". Read from
// the line up to the cursor, since what is being typed is seldom a link yet.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_set>

#include "core/notes/lsp/internal/handlers.h"
#include "core/notes/lsp/internal/linking.h"

namespace quill::lsp {

namespace {

namespace ix = noteindex;

constexpr int64_t kindFile = 17, kindReference = 18, kindFolder = 19;

struct items {
  json::Value replaced;  // the range of what is typed so far
  json::Array out;

  void Add(const std::string& label, int64_t kind, const std::string& text) {
    json::Object item{{"label", label},
                      {"kind", kind},
                      {"textEdit", json::Object{{"range", replaced}, {"newText", text}}}};
    // The client filters on what the range holds, which is typed as text is.
    if (text != label) item["filterText"] = text;
    out.emplace_back() = std::move(item);
  }
};

// The labels of the note's footnote definitions.
json::Value labels(items it, const ix::note& n) {
  std::unordered_set<std::string_view> seen;
  for (const ix::footnote& f : n.footnoteDefs)
    if (seen.insert(f.label).second) it.Add(f.label, kindReference, f.label);
  return std::move(it.out);
}

// The anchors of the note a destination's path (before its "#") names.
json::Value anchors(items it, const folder& f, const document& d, std::string_view path,
                    std::string_view typed) {
  ix::link l;
  l.dest = path;
  ix::Resolve(l, d.Path());
  const ix::note* target = l.target == ix::targetKind::local ? f.index.Find(l.path) : nullptr;
  if (!target) return nullptr;
  std::unordered_set<std::string_view> seen;
  for (const ix::anchor& a : target->anchors)
    if (!a.name.empty() && seen.insert(a.name).second)
      it.Add(a.name, kindReference, Typed(a.name, HasEscapes(typed)));
  return std::move(it.out);
}

// Every note and folder of the workspace, and the other files of the folder
// typed so far, by their paths relative to the note (from the root when
// what is typed starts with "/").
json::Value paths(items it, const folder& f, const document& d, std::string_view typed) {
  bool fromRoot = typed.starts_with('/');
  bool percent = HasEscapes(typed);
  auto pathTo = [&](const std::string& target) {
    return fromRoot ? "/" + target : RelativePath(d.Path(), target);
  };
  std::set<std::string> folders;
  for (const ix::note& n : f.index.Notes()) {
    for (size_t slash = n.path.find('/'); slash != std::string::npos;
         slash = n.path.find('/', slash + 1))
      folders.insert(n.path.substr(0, slash));
    if (n.path == d.Path()) continue;
    std::string p = pathTo(n.path);
    it.Add(p, kindFile, Typed(p, percent));
  }
  for (const std::string& folder : folders) {
    std::string p = pathTo(folder);
    if (p == "./") continue;
    if (!p.ends_with('/')) p += '/';
    it.Add(p, kindFolder, Typed(p, percent));
  }
  // Files that are not notes (images, attachments) of the folder typed.
  ix::link dir;
  dir.dest = typed.substr(0, typed.rfind('/') + 1);
  if (dir.dest.empty()) dir.dest = "./";
  ix::Resolve(dir, d.Path());
  if (dir.target != ix::targetKind::local) return std::move(it.out);
  std::error_code ec;
  for (std::filesystem::directory_iterator e(f.root / dir.path, ec), end; !ec && e != end;
       e.increment(ec)) {
    std::string name = e->path().filename().string();
    if (name.starts_with('.') || !e->is_regular_file(ec)) continue;
    std::string path = dir.path.empty() ? name : dir.path + "/" + name;
    if (f.index.Find(path)) continue;
    std::string p = pathTo(path);
    it.Add(p, kindFile, Typed(p, percent));
  }
  return std::move(it.out);
}

}  // namespace

reply Completion(session& s, const json::Value& params) {
  auto p = PointOf(s, params);
  if (!p) return std::unexpected(p.error());
  const folder& f = *p->where;
  const document& d = *p->note;
  std::string_view text = d.Text();
  size_t lineStart = d.Lines().LineStart(d.Lines().LineOf(p->offset));
  std::string_view line = text.substr(lineStart, p->offset - lineStart);
  // The nearer of "[^" and "](" before the cursor, with nothing between it
  // and the cursor that ends a label or a destination.
  size_t label = line.rfind("[^"), dest = line.rfind("](");
  if (label != std::string_view::npos && (dest == std::string_view::npos || label > dest) &&
      line.find_first_of(" \t[]", label + 2) == std::string_view::npos) {
    const ix::note* n = f.index.Find(d.Path());
    if (!n) return nullptr;
    return labels({d.Range(lineStart + label + 2, p->offset, s.enc), {}}, *n);
  }
  if (dest == std::string_view::npos) return nullptr;
  std::string_view typed = line.substr(dest + 2);
  size_t start = lineStart + dest + 2;
  if (typed.starts_with('<')) {
    typed.remove_prefix(1);
    start++;
  } else if (typed.find_first_of(" \t") != std::string_view::npos) {
    return nullptr;
  }
  if (typed.find_first_of("<>)") != std::string_view::npos) return nullptr;
  if (size_t hash = typed.find('#'); hash != std::string_view::npos)
    return anchors({d.Range(start + hash + 1, p->offset, s.enc), {}}, f, d, typed.substr(0, hash),
                   typed.substr(hash + 1));
  return paths({d.Range(start, p->offset, s.enc), {}}, f, d, typed);
}

}  // namespace quill::lsp
