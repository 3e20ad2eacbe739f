// Hover: what a link leads to, shown where it is. Over a link to a note, the
// note from its start (its front matter left out); to a heading, that
// heading's section; to an anchor raw HTML declares, the note from that
// anchor's line; over a footnote reference, the footnote's definition. The
// preview is the Markdown as typed, cut after previewLines lines or
// previewBytes bytes, whichever comes first, so that a hover over a link to
// a long note stays a glance.
#include <algorithm>
#include <string>
#include <vector>

#include "core/notes/lsp/internal/handlers.h"
#include "core/notes/lsp/internal/tree.h"
#include "core/text/text.h"

namespace quill::lsp {

namespace md = quill::markdown;

namespace {

constexpr size_t previewLines = 40;
constexpr size_t previewBytes = 2000;

// The bytes [from, to) of note, cut to the preview's size at a line's end,
// or within a line at a character's start when a line alone is too long.
std::string preview(const document& note, size_t from, size_t to) {
  std::string_view t = std::string_view(note.Text()).substr(from, to - from);
  size_t cut = t.size();
  size_t lines = 0;
  for (size_t i = t.find('\n'); i != std::string_view::npos; i = t.find('\n', i + 1))
    if (++lines == previewLines) {
      cut = i + 1;
      break;
    }
  if (cut > previewBytes) {
    cut = previewBytes;
    size_t lineEnd = t.rfind('\n', cut - 1);
    if (lineEnd != std::string_view::npos)
      cut = lineEnd + 1;
    else
      while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
  }
  std::string out(t.substr(0, cut));
  // Line ends as the client shows Markdown: LF.
  std::erase(out, '\r');
  while (out.ends_with('\n')) out.pop_back();
  if (cut < t.size()) out += "\n\n…";
  return out;
}

// The link of entry whose source holds offset, and where its source ends.
// The index knows where each link starts; where it ends is its inline
// node's, the node found as the link's place in order among the links of
// its block (the index records them in the order the tree holds them).
struct linkAt {
  const noteindex::link* link = nullptr;
  size_t from = 0, to = 0;
};

linkAt findLink(const document& note, const noteindex::note& entry, size_t offset) {
  std::vector<const md::node*> blocks = BlocksAt(note, note.Lines().LineOf(offset));
  if (blocks.empty()) return {};
  const md::node& b = *blocks.back();
  // Where the block's links, images and autolinks end, in order (a table's
  // row by row), or, where the source is not found, their lengths.
  struct source {
    std::optional<size_t> end;
    size_t length;
  };
  struct {
    const inlineText text;
    std::vector<source> links;
    void operator()(const md::node&) {}
    void operator()(const md::inl& i) {
      if (i.kind != md::inlLink && i.kind != md::inlImage && i.kind != md::inlAutolink) return;
      std::optional<std::string_view> src = InlineSource(i);
      std::optional<std::pair<size_t, size_t>> at = src ? text.Span(*src) : std::nullopt;
      links.push_back({at ? std::optional(at->second) : std::nullopt, src ? src->size() : 0});
    }
  } visit{inlineText(note, b), {}};
  md::Walk(b, visit);
  const size_t blockFrom = note.Lines().LineStart(FirstLine(note, b));
  const size_t blockTo = note.Lines().LineEnd(note.Text(), b.endLine - 1);
  linkAt best;
  size_t k = 0;
  for (const noteindex::link& l : entry.links) {
    size_t at = static_cast<size_t>(l.at.offset);
    if (at < blockFrom || at >= blockTo || l.kind == noteindex::linkKind::definition) continue;
    if (k == visit.links.size()) break;
    const source& src = visit.links[k++];
    size_t end = src.end && *src.end > at ? *src.end : at + src.length;
    // The innermost: an image inside a link comes after the link.
    if (at <= offset && offset < end) best = {&l, at, end};
  }
  return best;
}

// The footnote reference whose "[^label]" holds offset.
const noteindex::footnote* findFootnoteRef(const document& note, const noteindex::note& entry,
                                           size_t offset) {
  for (const noteindex::footnote& r : entry.footnoteRefs) {
    size_t at = static_cast<size_t>(r.at.offset);
    if (at <= offset && offset < at + r.label.size() + 3 && note.Text().compare(at, 2, "[^") == 0)
      return &r;
  }
  return nullptr;
}

json::Value hoverReply(const session& s, const document& note, std::string value, size_t from,
                       size_t to) {
  return json::Object{
      {"contents", json::Object{{"kind", s.caps.markdownHover ? "markdown" : "plaintext"},
                                {"value", std::move(value)}}},
      {"range", note.Range(from, to, s.enc)}};
}

}  // namespace

reply Hover(session& s, const json::Value& params) {
  auto at = PointOf(s, params);
  if (!at) return std::unexpected(at.error());
  folder& f = *at->where;
  const document& note = *at->note;
  const noteindex::note* entry = f.index.Find(note.Path());
  if (!entry) return nullptr;

  if (const noteindex::footnote* ref = findFootnoteRef(note, *entry, at->offset)) {
    for (const noteindex::footnote& def : entry->footnoteDefs) {
      if (def.label != ref->label) continue;
      // The definition runs to the end of its block.
      size_t from = static_cast<size_t>(def.at.offset);
      std::vector<const md::node*> blocks = BlocksAt(note, note.Lines().LineOf(from));
      size_t last = blocks.empty() ? note.Lines().LineOf(from) : blocks.back()->endLine - 1;
      size_t refFrom = static_cast<size_t>(ref->at.offset);
      return hoverReply(s, note, preview(note, from, note.Lines().LineEnd(note.Text(), last)),
                        refFrom, refFrom + ref->label.size() + 3);
    }
    return nullptr;
  }

  linkAt l = findLink(note, *entry, at->offset);
  if (!l.link || l.link->target != noteindex::targetKind::local) return nullptr;
  const document* target = f.Find(l.link->path);
  const noteindex::note* targetEntry = f.index.Find(l.link->path);
  if (!target || !targetEntry) return nullptr;

  const std::string& fragment = l.link->fragment;
  size_t from = md::FrontMatter(target->Text()).size(), to = target->Text().size();
  auto a = std::find_if(targetEntry->anchors.begin(), targetEntry->anchors.end(),
                        [&](const noteindex::anchor& a) { return a.name == fragment; });
  // "#top" with no anchor of that name is the note's top, as browsers read it.
  if (!fragment.empty() && a == targetEntry->anchors.end() && fragment != "top") return nullptr;
  if (!fragment.empty() && a != targetEntry->anchors.end()) {
    size_t line = target->Lines().LineOf(a->at.offset);
    from = target->Lines().LineStart(line);
    if (!a->html)
      for (const heading& h : Headings(*target, targetEntry))
        if (h.textFrom == static_cast<size_t>(a->at.offset)) {
          to = target->Lines().LineEnd(target->Text(), h.sectionLastLine);
          break;
        }
  }
  return hoverReply(s, note, preview(*target, from, to), l.from, l.to);
}

}  // namespace quill::lsp
