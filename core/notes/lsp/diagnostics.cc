// Diagnostics: the findings of quillmd check for one note, as the protocol
// shows them, pulled by the client or pushed to it once a burst of changes
// has been taken.
//
// Severity: a link that goes nowhere is an error (1), as a reader who
// follows it gets nothing; a footnote without a definition or defined
// twice is a warning (2), as the note still reads, only its footnote shows
// as typed or takes the first definition.
#include <algorithm>

#include "core/notes/lsp/internal/server.h"

namespace quill::lsp {

namespace {

namespace ix = noteindex;

struct kindInfo {
  const char* code;
  int severity;
};

kindInfo infoOf(ix::problem p) {
  switch (p) {
    case ix::problem::noSuchFile: return {"no-such-file", 1};
    case ix::problem::aboveRoot: return {"above-root", 1};
    case ix::problem::noSuchAnchor: return {"no-such-anchor", 1};
    case ix::problem::footnoteUndefined: return {"footnote-undefined", 2};
    case ix::problem::footnoteRedefined: return {"footnote-redefined", 2};
    case ix::problem::unreadable: break;
  }
  return {"unreadable", 1};
}

// Where a link's text ends: the end of its destination, found after its
// start within its paragraph (a destination holds no line end); the end of
// its first line when the destination is not there as typed (escapes).
size_t linkEnd(std::string_view text, size_t from, const ix::link& l) {
  size_t para = text.find("\n\n", from);
  size_t lineEnd = text.find('\n', from);
  if (lineEnd == std::string_view::npos) lineEnd = text.size();
  if (l.dest.empty()) {
    size_t close = text.find(')', from);
    return close < lineEnd ? close + 1 : lineEnd;
  }
  size_t at = text.find(l.dest, from);
  if (at == std::string_view::npos || (para != std::string_view::npos && at > para)) return lineEnd;
  size_t end = at + l.dest.size();
  if (end < text.size() && text[end] == '>') end++;  // <dest>
  return end;
}

}  // namespace

json::Array Diagnostics(const folder& f, const document& note, encoding e) {
  json::Array out;
  const ix::note* entries = f.index.Find(note.Path());
  if (!entries) return out;
  std::string_view text = note.Text();
  for (const ix::finding& found : ix::Check(f.index, ix::DiskLookup(f.root), note.Path())) {
    size_t from = std::min(note.Lines().LineStart(static_cast<size_t>(found.line - 1)) +
                               static_cast<size_t>(found.column - 1),
                           text.size());
    size_t to = from;
    json::Value data;
    if (found.kind == ix::problem::footnoteUndefined || found.kind == ix::problem::footnoteRedefined) {
      // "[^label]", to its bracket.
      size_t close = text.find(']', from);
      size_t lineEnd = text.find('\n', from);
      to = close != std::string_view::npos && close < lineEnd ? close + 1
                                                            : std::min(lineEnd, text.size());
    } else {
      auto l = std::find_if(entries->links.begin(), entries->links.end(), [&](const ix::link& x) {
        return x.at.line == found.line && x.at.column == found.column;
      });
      if (l != entries->links.end()) {
        to = linkEnd(text, from, *l);
        if (found.kind == ix::problem::noSuchAnchor)
          data = json::Object{{"path", l->path}, {"anchor", l->fragment}};
      }
    }
    kindInfo info = infoOf(found.kind);
    json::Value d = json::Object{{"range", note.Range(from, to, e)},
                                 {"severity", info.severity},
                                 {"code", info.code},
                                 {"source", "quillmd"},
                                 {"message", found.message}};
    if (!std::holds_alternative<std::nullptr_t>(data.v))
      std::get<json::Object>(d.v)["data"] = std::move(data);
    out.push_back(std::move(d));
  }
  return out;
}

reply Diagnostic(session& s, const json::Value& params) {
  auto note = NoteOf(s, params);
  if (!note) return std::unexpected(note.error());
  return json::Object{{"kind", "full"}, {"items", Diagnostics(*note->first, *note->second, s.enc)}};
}

void server::changed(folder& f, const std::string& path) { changed_.insert({&f, path}); }

void server::publish() {
  if (changed_.empty() && !recheckAll_) return;
  // The open notes whose findings may differ: those changed, and those that
  // link to a changed note (its anchors, or whether it is there at all);
  // every open note once a walk has ended.
  std::set<std::pair<folder*, std::string>> due;
  if (recheckAll_)
    for (const std::unique_ptr<folder>& f : s_.folders)
      for (const auto& [path, note] : f->notes)
        if (note.open) due.insert({f.get(), path});
  for (const auto& [f, path] : changed_) {
    due.insert({f, path});
    for (const ix::backlink& b : f->index.LinksTo(path)) due.insert({f, b.from->path});
  }
  changed_.clear();
  recheckAll_ = false;
  for (const auto& [f, path] : due) {
    const document* note = f->Find(path);
    if (!note || !note->open) continue;
    auto uri = openURIs_.find({f, path});
    send_(json::Object{
        {"jsonrpc", "2.0"},
        {"method", "textDocument/publishDiagnostics"},
        {"params", json::Object{{"uri", uri != openURIs_.end() ? uri->second : f->URI(path)},
                                {"version", note->version},
                                {"diagnostics", Diagnostics(*f, *note, s_.enc)}}}});
  }
}

}  // namespace quill::lsp
