// The client's texts: notes it opens, edits and closes. An open note's text
// is the client's; a closed one's is the disk's.
#include <filesystem>

#include "core/notes/files/files.h"
#include "core/notes/lsp/internal/server.h"
#include "core/notes/lsp/internal/uri.h"

namespace quill::lsp {

void server::didOpen(const json::Value& params) {
  const json::Value* doc = Member(params, "textDocument");
  std::optional<std::string_view> uri = doc ? String(Member(*doc, "uri")) : std::nullopt;
  std::optional<std::string_view> text = doc ? String(Member(*doc, "text")) : std::nullopt;
  if (!uri || !text) return log("didOpen without textDocument.uri and text");
  std::optional<place> at = s_.Locate(*uri);
  if (!at) {
    // A note outside every folder gets its parent as a folder of its own,
    // holding only the notes opened there.
    size_t slash = uri->rfind('/');
    std::optional<std::filesystem::path> path = PathOfURI(*uri);
    if (!path || slash == std::string_view::npos || !path->has_parent_path())
      return log("didOpen of a URI that is no file: " + std::string(*uri));
    addFolder(std::string(uri->substr(0, slash)), false);
    at = s_.Locate(*uri);
    if (!at || at->path.empty()) return log("didOpen of a URI that is no file: " + std::string(*uri));
  }
  folder& f = *at->where;
  auto [it, fresh] = f.notes.try_emplace(at->path, at->path, std::string(*text));
  if (!fresh) it->second.Replace(std::string(*text));
  it->second.stale = true;
  it->second.open = true;
  it->second.version = Integer(Member(*doc, "version")).value_or(0);
  openURIs_[{&f, at->path}] = std::string(*uri);
  changed(f, at->path);
}

void server::didChange(const json::Value& params) {
  const json::Value* doc = Member(params, "textDocument");
  std::optional<std::string_view> uri = doc ? String(Member(*doc, "uri")) : std::nullopt;
  std::optional<place> at = uri ? s_.Locate(*uri) : std::nullopt;
  document* note = at ? at->where->Find(at->path) : nullptr;
  if (!note || !note->open) return log("didChange of a note that is not open");
  const json::Value* changes = Member(params, "contentChanges");
  const auto* list = changes ? std::get_if<json::Array>(&changes->v) : nullptr;
  if (list) {
    // In order: each change's range is in the text the one before left.
    for (const json::Value& c : *list) {
      std::optional<std::string_view> text = String(Member(c, "text"));
      if (!text) continue;
      const json::Value* range = Member(c, "range");
      if (!range) {
        note->Replace(std::string(*text));
        continue;
      }
      std::optional<position> from = PositionOf(Member(*range, "start"));
      std::optional<position> to = PositionOf(Member(*range, "end"));
      if (!from || !to) continue;
      note->Edit(note->Offset(*from, s_.enc), note->Offset(*to, s_.enc), *text);
    }
  }
  if (std::optional<int64_t> v = Integer(Member(*doc, "version"))) note->version = *v;
  changed(*at->where, at->path);
}

// The open text already is what was saved.
void server::didSave(const json::Value&) {}

void server::didClose(const json::Value& params) {
  const json::Value* doc = Member(params, "textDocument");
  std::optional<std::string_view> uri = doc ? String(Member(*doc, "uri")) : std::nullopt;
  std::optional<place> at = uri ? s_.Locate(*uri) : std::nullopt;
  document* note = at ? at->where->Find(at->path) : nullptr;
  if (!note || !note->open) return;
  folder& f = *at->where;
  // The client forgets the note's diagnostics only when told.
  send_(json::Object{{"jsonrpc", "2.0"},
                     {"method", "textDocument/publishDiagnostics"},
                     {"params", json::Object{{"uri", std::string(*uri)}, {"diagnostics", json::Array{}}}}});
  openURIs_.erase({&f, at->path});
  note->open = false;
  note->version = 0;
  std::string text;
  if (!f.walked || !o_.disk || !files::readFile((f.root / at->path).string(), text)) {
    // Gone from disk, or only ever the client's: the note leaves.
    std::string path = at->path;
    dropNote(f, path);
    if (!f.walked && f.notes.empty()) removeFolder(&f);
    return;
  }
  note->Replace(std::move(text));
  changed(f, at->path);
}

void server::reindexStale() {
  // Every change of a text is also noted in changed_, until the publish
  // that follows this; so a request costs the notes changed since, not a
  // pass over the workspace.
  for (const auto& [f, path] : changed_)
    if (document* note = f->Find(path); note && note->stale) {
      f->index.Update(path, note->Text());
      note->stale = false;
    }
}

}  // namespace quill::lsp
