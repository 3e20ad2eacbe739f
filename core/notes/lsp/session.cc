// The session's notes and folders, and reading the params every request
// shares.
#include "core/notes/lsp/internal/session.h"

#include <algorithm>

#include "core/notes/lsp/internal/uri.h"

namespace quill::lsp {

// The initializers run in member declaration order, not list order, so lines_ indexes the stored
// text only if text_ is declared before lines_. The moved-from parameter does not hold the text.
document::document(std::string path, std::string text)
    : path_(std::move(path)), text_(std::move(text)), lines_(text_) {}

// Any pair of offsets is accepted: both are clamped to the text, then put in order. In the test,
// Edit(99, 2, "!") on the 6-byte "one\n2\n" clamps 99 to 6 and swaps, so bytes 2 to 6 become "!",
// leaving "on!".
void document::Edit(size_t from, size_t to, std::string_view text) {
  from = std::min(from, text_.size());
  to = std::min(to, text_.size());
  if (from > to) std::swap(from, to);
  text_.replace(from, to - from, text);
  // A note of a megabyte has some 20,000 lines; counting them again costs
  // less than the parse that follows any edit.
  lines_ = lineMap(text_);
  // Both go together: treeLines_ maps the old tree's text, so keeping it after a reparse would
  // misplace every FromTree result.
  tree_.reset();
  treeLines_.reset();
  stale = true;
}

// Invalidates exactly as Edit does, so the next Tree() call parses the new text.
void document::Replace(std::string text) {
  text_ = std::move(text);
  lines_ = lineMap(text_);
  tree_.reset();
  treeLines_.reset();
  stale = true;
}

// Parses lazily on first use, though the method is const. treeLines_ is built only when the text
// has CR LF; its absence is what tells FromTree that tree offsets already equal text offsets.
const markdown::Document& document::Tree() const {
  if (!tree_) {
    tree_ = std::make_shared<const markdown::Document>(
        markdown::Parse(markdown::BlankFrontMatter(text_)));
    if (text_.find("\r\n") != std::string::npos)
      treeLines_ = std::make_unique<lineMap>(*tree_->text);
  }
  return *tree_;
}

size_t document::FromTree(const char* p) const {
  const std::string& t = *Tree().text;
  size_t at = std::clamp<size_t>(p - t.data(), 0, t.size());
  if (!treeLines_) return at;
  // Only line ends lost bytes, so a byte keeps its line and its column.
  size_t line = treeLines_->LineOf(at);
  // The final clamp keeps the result inside the note's text.
  return std::min(lines_.LineStart(line) + (at - treeLines_->LineStart(line)), text_.size());
}

document* folder::Find(std::string_view path) {
  auto it = notes.find(std::string(path));
  return it == notes.end() ? nullptr : &it->second;
}

const document* folder::Find(std::string_view path) const {
  auto it = notes.find(std::string(path));
  return it == notes.end() ? nullptr : &it->second;
}

// An empty path yields the folder's own URI. Otherwise AppendURIPath escapes the path but keeps
// its slashes: "a b/c.md" gives ".../a%20b/c.md".
std::string folder::URI(std::string_view path) const {
  if (path.empty()) return uri;
  std::string out = uri + "/";
  AppendURIPath(out, path);
  return out;
}

// The path is normalized before matching, so "/w/sub/../x.md" is looked up as "/w/x.md". A root
// only matches with a trailing slash added, so "/wx/a.md" is not under "/w". Among matching roots
// the longest wins, so a nested folder claims its own notes, and rest is the path below that root.
std::optional<place> session::Locate(std::string_view uri) const {
  std::optional<std::filesystem::path> path = PathOfURI(uri);
  if (!path) return std::nullopt;
  std::string p = UTF8OfPath(path->lexically_normal());
  folder* best = nullptr;
  std::string rest;
  for (const std::unique_ptr<folder>& f : folders) {
    std::string root = UTF8OfPath(f->root);
    if (!root.ends_with('/')) root += '/';
    if (!p.starts_with(root)) continue;
    if (best && UTF8OfPath(best->root).size() >= root.size()) continue;
    best = f.get();
    rest = p.substr(root.size());
  }
  if (!best) return std::nullopt;
  return place{best, std::move(rest)};
}

// Gives nullptr both for a URI outside every folder and for a path the folder has no note for.
document* session::Note(std::string_view uri) const {
  std::optional<place> at = Locate(uri);
  return at ? at->where->Find(at->path) : nullptr;
}

// Gives nullptr when v is not an object or has no member of that name.
const json::Value* Member(const json::Value& v, std::string_view name) {
  const auto* o = std::get_if<json::Object>(&v.v);
  if (!o) return nullptr;
  auto it = o->find(std::string(name));
  return it == o->end() ? nullptr : &it->second;
}

// Only a string value passes; the view points into v and lives only as long as v.
std::optional<std::string_view> String(const json::Value* v) {
  const auto* s = v ? std::get_if<std::string>(&v->v) : nullptr;
  if (!s) return std::nullopt;
  return std::string_view(*s);
}

// Accepts an integer or a double with no fractional part, so 1.0 gives 1 and 2.5 gives nullopt.
std::optional<int64_t> Integer(const json::Value* v) {
  if (!v) return std::nullopt;
  if (const auto* i = std::get_if<int64_t>(&v->v)) return *i;
  const auto* d = std::get_if<double>(&v->v);
  // Parsed numbers are doubles; a position or a version is a whole number
  // well inside the range a double holds exactly.
  if (!d || *d != static_cast<double>(static_cast<int64_t>(*d))) return std::nullopt;
  return static_cast<int64_t>(*d);
}

std::optional<bool> Bool(const json::Value* v) {
  const auto* b = v ? std::get_if<bool>(&v->v) : nullptr;
  if (!b) return std::nullopt;
  return *b;
}

std::optional<position> PositionOf(const json::Value* v) {
  if (!v) return std::nullopt;
  std::optional<int64_t> line = Integer(Member(*v, "line"));
  std::optional<int64_t> character = Integer(Member(*v, "character"));
  if (!line || !character) return std::nullopt;
  return position{*line, *character};
}

// A missing or non-string URI is a malformed request (errInvalidParams). A URI that names no known
// note is a failed request (errRequestFailed).
std::expected<std::pair<folder*, document*>, rpcError> NoteOf(const session& s,
                                                              const json::Value& params) {
  const json::Value* doc = Member(params, "textDocument");
  std::optional<std::string_view> uri = doc ? String(Member(*doc, "uri")) : std::nullopt;
  if (!uri) return std::unexpected(rpcError{errInvalidParams, "textDocument.uri is missing"});
  std::optional<place> at = s.Locate(*uri);
  document* note = at ? at->where->Find(at->path) : nullptr;
  if (!note)
    return std::unexpected(
        rpcError{errRequestFailed, "not a note of the workspace: " + std::string(*uri)});
  return std::pair{at->where, note};
}

// The note is checked before the position, so params missing both report the note's error. The
// offset comes from Offset in the session's encoding.
std::expected<notePoint, rpcError> PointOf(const session& s, const json::Value& params) {
  auto note = NoteOf(s, params);
  if (!note) return std::unexpected(note.error());
  std::optional<position> p = PositionOf(Member(params, "position"));
  if (!p) return std::unexpected(rpcError{errInvalidParams, "position is missing"});
  return notePoint{note->first, note->second, note->second->Offset(*p, s.enc)};
}

}  // namespace quill::lsp
