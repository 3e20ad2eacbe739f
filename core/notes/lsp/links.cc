// Where links, headings and footnotes lead, and what leads to them: the
// index's entries, with the note's tree only for the headings' text.
#include <optional>
#include <string>

#include "core/notes/lsp/internal/handlers.h"
#include "core/notes/lsp/internal/linking.h"

namespace quill::lsp {

namespace {

namespace ix = noteindex;

// What a place in a note is about: a note (anchor absent) or one of its
// anchors, or a footnote label of the note itself.
struct subject {
  std::string path;
  std::optional<std::string> anchor;
  std::optional<footnoteSpot> footnote;
};

// The place of an anchor of a note: a heading's text, or the value of a
// raw HTML attribute that declares it. "" is no anchor's name: an empty
// heading has it, and "#" leads to the top of the note.
std::optional<byteRange> anchorPlace(const document& d, const ix::note& n,
                                     std::string_view anchor) {
  if (anchor.empty()) return std::nullopt;
  for (size_t i = 0; i < n.anchors.size(); i++) {
    const ix::anchor& a = n.anchors[i];
    if (a.name != anchor) continue;
    if (a.html) return byteRange{size_t(a.at.offset), size_t(a.at.offset) + a.name.size()};
    std::vector<headingSpot> hs = Headings(d, n);
    if (i < hs.size()) return hs[i].textAt;
    return std::nullopt;
  }
  return std::nullopt;
}

bool hasAnchor(const ix::note& n, std::string_view anchor) {
  for (const ix::anchor& a : n.anchors)
    if (a.name == anchor && !anchor.empty()) return true;
  return false;
}

// What the place is about: a footnote under it, the heading whose lines
// hold it, or the target of the link under it (its anchor when the target
// has one by the fragment's name, else the note or file). Nothing for
// external links, links above the root and the rest of the text.
std::optional<subject> subjectAt(const folder& f, const document& d, size_t offset) {
  const ix::note* n = f.index.Find(d.Path());
  if (!n) return std::nullopt;
  if (std::optional<footnoteSpot> fn = FootnoteAt(*n, offset))
    return subject{d.Path(), std::nullopt, fn};
  if (const ix::link* l = LinkAt(*n, offset)) {
    if (l->target != ix::targetKind::local) return std::nullopt;
    const ix::note* target = f.index.Find(l->path);
    if (l->hasFragment && target && hasAnchor(*target, l->fragment))
      return subject{l->path, l->fragment, std::nullopt};
    return subject{l->path, std::nullopt, std::nullopt};
  }
  std::vector<headingSpot> hs = Headings(d, *n);
  std::optional<size_t> h = HeadingAt(hs, offset);
  if (h && !hs[*h].anchor.empty()) return subject{d.Path(), hs[*h].anchor, std::nullopt};
  return std::nullopt;
}

// Appends the JSON of a location of a note. Lists of them are written as
// text: a heading may have thousands.
void appendLocation(std::string& out, const session& s, const folder& f, const std::string& path,
                    byteRange at) {
  out += "{\"range\":";
  if (const document* d = f.Find(path))
    d->AppendRange(out, at.from, at.to, s.enc);
  else
    AppendRange(out, lineMap(), "", 0, 0, s.enc);
  out += ",\"uri\":";
  json::writeString(out, f.URI(path));
  out += '}';
}

json::Value location(const session& s, const folder& f, const std::string& path, byteRange at) {
  json::Encoded out;
  appendLocation(out.text, s, f, path, at);
  return out;
}

// Where the subject is declared, in its note: the note's start, an anchor's
// place, a footnote's definition.
std::optional<byteRange> declaration(const folder& f, const subject& what) {
  const document* d = f.Find(what.path);
  const ix::note* n = f.index.Find(what.path);
  if (!d || !n) return std::nullopt;
  if (what.footnote) {
    for (const footnoteSpot& fn : Footnotes(*n, what.footnote->label))
      if (fn.definition) return fn.Label();
    return std::nullopt;
  }
  if (what.anchor)
    if (std::optional<byteRange> at = anchorPlace(*d, *n, *what.anchor)) return at;
  return byteRange{0, 0};
}

json::Value declarationLocation(const session& s, const folder& f, const subject& what) {
  std::optional<byteRange> at = declaration(f, what);
  if (!at) return nullptr;
  return location(s, f, what.path, *at);
}

}  // namespace

reply Definition(session& s, const json::Value& params) {
  auto p = PointOf(s, params);
  if (!p) return std::unexpected(p.error());
  const folder& f = *p->where;
  const ix::note* n = f.index.Find(p->note->Path());
  if (!n) return nullptr;
  if (std::optional<footnoteSpot> fn = FootnoteAt(*n, p->offset)) {
    if (fn->definition) return nullptr;
    return declarationLocation(s, f, {p->note->Path(), std::nullopt, fn});
  }
  const ix::link* l = LinkAt(*n, p->offset);
  if (!l || l->target != ix::targetKind::local) return nullptr;
  if (f.index.Find(l->path)) {
    // A fragment that names no anchor still leads to the note.
    subject what{l->path, std::nullopt, std::nullopt};
    if (l->hasFragment) what.anchor = l->fragment;
    return declarationLocation(s, f, what);
  }
  if (ix::DiskLookup(f.root)(l->path) == ix::entry::file) return location(s, f, l->path, {0, 0});
  return nullptr;
}

reply References(session& s, const json::Value& params) {
  auto p = PointOf(s, params);
  if (!p) return std::unexpected(p.error());
  const folder& f = *p->where;
  std::optional<subject> what = subjectAt(f, *p->note, p->offset);
  if (!what) return nullptr;
  const json::Value* context = Member(params, "context");
  bool withDeclaration = context && Bool(Member(*context, "includeDeclaration")).value_or(false);
  json::Encoded out{"["};
  auto add = [&](const std::string& path, byteRange at) {
    if (out.text.size() > 1) out.text += ',';
    appendLocation(out.text, s, f, path, at);
  };
  if (withDeclaration)
    if (std::optional<byteRange> at = declaration(f, *what)) add(what->path, *at);
  if (what->footnote) {
    const ix::note* n = f.index.Find(what->path);
    for (const footnoteSpot& fn : Footnotes(*n, what->footnote->label))
      if (!fn.definition) add(what->path, fn.at);
  } else {
    std::vector<ix::backlink> links =
        what->anchor ? f.index.LinksTo(what->path, *what->anchor) : f.index.LinksTo(what->path);
    for (const ix::backlink& b : links)
      add(b.from->path, {size_t(b.link->at.offset), size_t(b.link->end)});
  }
  out.text += ']';
  return out;
}

reply DocumentHighlight(session& s, const json::Value& params) {
  auto p = PointOf(s, params);
  if (!p) return std::unexpected(p.error());
  const folder& f = *p->where;
  const document& d = *p->note;
  std::optional<subject> what = subjectAt(f, d, p->offset);
  if (!what) return nullptr;
  const ix::note* n = f.index.Find(d.Path());
  constexpr int64_t text = 1, read = 2;
  json::Array out;
  auto add = [&](byteRange at, int64_t kind) {
    out.emplace_back() = json::Object{{"range", d.Range(at.from, at.to, s.enc)}, {"kind", kind}};
  };
  if (what->footnote) {
    for (const footnoteSpot& fn : Footnotes(*n, what->footnote->label))
      add(fn.at, fn.definition ? text : read);
    return out;
  }
  if (what->anchor && what->path == d.Path())
    if (std::optional<byteRange> at = anchorPlace(d, *n, *what->anchor)) add(*at, text);
  for (const ix::link& l : n->links)
    if (l.target == ix::targetKind::local && l.path == what->path &&
        (!what->anchor || (l.hasFragment && l.fragment == *what->anchor)))
      add({size_t(l.at.offset), size_t(l.end)}, read);
  return out;
}

reply DocumentLink(session& s, const json::Value& params) {
  auto note = NoteOf(s, params);
  if (!note) return std::unexpected(note.error());
  const folder& f = *note->first;
  const document& d = *note->second;
  const ix::note* n = f.index.Find(d.Path());
  if (!n) return nullptr;
  ix::lookup disk = ix::DiskLookup(f.root);
  json::Array out;
  for (const ix::link& l : n->links) {
    if (l.destFrom == l.destTo || l.target == ix::targetKind::aboveRoot) continue;
    std::string target;
    if (l.target == ix::targetKind::external) {
      target = l.dest;
    } else {
      // A link to nothing is left out: an editor would offer to open what
      // is not there.
      if (!f.index.Find(l.path) && disk(l.path) == ix::entry::none) continue;
      target = f.URI(l.path);
      if (l.hasFragment) target += "#" + Typed(l.fragment, true);
    }
    json::Object link;
    link["range"] = d.Range(size_t(l.destFrom), size_t(l.destTo), s.enc);
    link["target"] = std::move(target);
    out.emplace_back() = std::move(link);
  }
  return out;
}

}  // namespace quill::lsp
