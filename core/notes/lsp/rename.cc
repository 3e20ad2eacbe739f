// Renaming headings and footnote labels with every link to them, and the
// link edits that keep a renamed or moved note (or folder) reachable.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/notes/lsp/internal/handlers.h"
#include "core/notes/lsp/internal/linking.h"

namespace quill::lsp {

namespace {

namespace ix = noteindex;

rpcError nothingToRename() {
  return {errRequestFailed, "only a heading's text or a footnote label can be renamed"};
}

// What a rename at a place would rename.
struct renamable {
  std::optional<footnoteSpot> footnote;
  std::optional<size_t> heading;  // into headings
  std::vector<headingSpot> headings;
};

std::expected<renamable, rpcError> renamableAt(const folder& f, const document& d, size_t offset) {
  renamable r;
  const ix::note* n = f.index.Find(d.Path());
  if (!n) return std::unexpected(nothingToRename());
  if ((r.footnote = FootnoteAt(*n, offset))) return r;
  r.headings = Headings(d, *n);
  r.heading = HeadingAt(r.headings, offset);
  if (!r.heading || r.headings[*r.heading].text.empty()) return std::unexpected(nothingToRename());
  return r;
}

bool validLabel(std::string_view label) {
  return !label.empty() && label.find_first_of(" \t\r\n[]") == std::string_view::npos;
}

// The fragment of link l (of the note at path) typed anew as anchor, in the
// style the link has.
void retarget(workspaceEdit& out, const folder& f, const std::string& path, const ix::link& l,
              const std::string& anchor) {
  const document* d = f.Find(path);
  if (!d) return;
  std::optional<byteRange> at = TypedFragment(d->Text(), l);
  if (!at) return;
  std::string_view was = std::string_view(d->Text()).substr(at->from, at->to - at->from);
  out.Add(f, path, *at, Typed(anchor, HasEscapes(was)));
}

std::expected<workspaceEdit, rpcError> renameHeading(const folder& f, const document& d,
                                                     const renamable& r, std::string_view newName) {
  if (newName.find_first_of("\r\n") != std::string_view::npos || newName.empty())
    return std::unexpected(
        rpcError{errInvalidParams, "a heading's new text is one line, not empty"});
  const headingSpot& h = r.headings[*r.heading];
  std::string renamed = d.Text();
  renamed.replace(h.textAt.from, h.textAt.to - h.textAt.from, newName);
  // The new text may renumber the headings after it ("faq-1" becoming
  // "faq"): every anchor that changes takes its links along.
  std::vector<markdown::headingAnchor> now = markdown::HeadingAnchors(markdown::Parse(renamed));
  if (now.size() != r.headings.size())
    return std::unexpected(
        rpcError{errRequestFailed, "the new text would not keep the heading a heading"});
  if (now[*r.heading].name.empty())
    return std::unexpected(
        rpcError{errRequestFailed, "the new text would leave the heading no anchor"});
  workspaceEdit out;
  out.Add(f, d.Path(), h.textAt, std::string(newName));
  for (size_t i = 0; i < now.size(); i++) {
    const std::string& was = r.headings[i].anchor;
    if (was == now[i].name || was.empty()) continue;
    for (const ix::backlink& b : f.index.LinksTo(d.Path(), was))
      retarget(out, f, b.from->path, *b.link, now[i].name);
  }
  return out;
}

}  // namespace

reply PrepareRename(session& s, const json::Value& params) {
  auto p = PointOf(s, params);
  if (!p) return std::unexpected(p.error());
  const document& d = *p->note;
  auto r = renamableAt(*p->where, d, p->offset);
  if (!r) return std::unexpected(r.error());
  if (r->footnote) {
    byteRange at = r->footnote->Label();
    return json::Object{{"range", d.Range(at.from, at.to, s.enc)},
                        {"placeholder", std::string(r->footnote->label)}};
  }
  const headingSpot& h = r->headings[*r->heading];
  return json::Object{{"range", d.Range(h.textAt.from, h.textAt.to, s.enc)},
                      {"placeholder", std::string(h.text)}};
}

reply Rename(session& s, const json::Value& params) {
  auto p = PointOf(s, params);
  if (!p) return std::unexpected(p.error());
  std::optional<std::string_view> newName = String(Member(params, "newName"));
  if (!newName) return std::unexpected(rpcError{errInvalidParams, "newName is missing"});
  const folder& f = *p->where;
  const document& d = *p->note;
  auto r = renamableAt(f, d, p->offset);
  if (!r) return std::unexpected(r.error());
  if (r->footnote) {
    if (!validLabel(*newName))
      return std::unexpected(
          rpcError{errInvalidParams, "a footnote label holds no blanks or brackets"});
    workspaceEdit out;
    for (const footnoteSpot& fn : Footnotes(*f.index.Find(d.Path()), r->footnote->label))
      out.Add(f, d.Path(), fn.Label(), std::string(*newName));
    return out.JSON(s);
  }
  auto out = renameHeading(f, d, *r, *newName);
  if (!out) return std::unexpected(out.error());
  return out->JSON(s);
}

namespace {

// Notes, files and folders moving within one folder: each path to its new
// one. A folder's move moves everything under it.
struct moves {
  std::vector<std::pair<std::string, std::string>> list;

  std::string Of(const std::string& path) const {
    for (const auto& [from, to] : list) {
      if (path == from) return to;
      if (path.size() > from.size() && path.starts_with(from) && path[from.size()] == '/')
        return to + path.substr(from.size());
    }
    return path;
  }
};

// The edits that keep the links of folder f working once the moves are
// made: links to what moves, and the relative links of notes that move.
void keepLinks(workspaceEdit& out, const folder& f, const moves& m) {
  for (const ix::note& n : f.index.Notes()) {
    const document* d = f.Find(n.path);
    if (!d) continue;
    std::string_view text = d->Text();
    std::string movedTo = m.Of(n.path);
    for (const ix::link& l : n.links) {
      if (l.target != ix::targetKind::local) continue;
      byteRange at = TypedPath(text, l);
      // "#x" and "" point into the note, wherever it goes.
      if (at.from == at.to) continue;
      std::string_view was = text.substr(at.from, at.to - at.from);
      std::string target = m.Of(l.path);
      bool fromRoot = was.starts_with('/');
      if (target == l.path && (fromRoot || movedTo == n.path)) continue;
      std::string path = fromRoot ? "/" + target : RelativePath(movedTo, target);
      if (was.ends_with('/') && !path.ends_with('/')) path += '/';
      if (was.starts_with("./") && !path.starts_with("../") && path != "./") path = "./" + path;
      std::string typed = Typed(path, HasEscapes(was));
      if (typed != was) out.Add(f, n.path, at, std::move(typed));
    }
  }
}

}  // namespace

reply WillRenameFiles(session& s, const json::Value& params) {
  const json::Value* files = Member(params, "files");
  const auto* list = files ? std::get_if<json::Array>(&files->v) : nullptr;
  if (!list) return std::unexpected(rpcError{errInvalidParams, "files is missing"});
  std::vector<std::pair<const folder*, moves>> byFolder;
  for (const json::Value& file : *list) {
    std::optional<std::string_view> from = String(Member(file, "oldUri"));
    std::optional<std::string_view> to = String(Member(file, "newUri"));
    if (!from || !to) return std::unexpected(rpcError{errInvalidParams, "a file lacks its URIs"});
    std::optional<place> was = s.Locate(*from), now = s.Locate(*to);
    // A move out of its folder, or into another, leaves links to it that
    // no relative path can keep.
    if (!was || !now || was->where != now->where || was->path.empty() || now->path.empty())
      continue;
    auto it = std::find_if(byFolder.begin(), byFolder.end(),
                           [&](const auto& e) { return e.first == was->where; });
    if (it == byFolder.end()) it = byFolder.insert(byFolder.end(), {was->where, moves{}});
    it->second.list.emplace_back(std::move(was->path), std::move(now->path));
  }
  workspaceEdit out;
  for (const auto& [f, m] : byFolder) keepLinks(out, *f, m);
  if (out.Empty()) return nullptr;
  return out.JSON(s);
}

}  // namespace quill::lsp
