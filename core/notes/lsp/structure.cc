// The shape of a note and of the workspace: its headings as an outline, the
// headings of every note matched against what the user types, the ranges an
// editor folds, and the ranges a selection grows through.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/notes/lsp/internal/handlers.h"
#include "core/notes/lsp/internal/tree.h"
#include "core/text/text.h"

namespace quill::lsp {

namespace md = quill::markdown;

namespace {

// Headings are strings to the protocol, as every Markdown server shows them.
constexpr int64_t symbolString = 15;

json::Value sectionRange(const document& note, const heading& h, encoding e) {
  return note.Range(note.Lines().LineStart(h.line),
                    note.Lines().LineEnd(note.Text(), h.sectionLastLine), e);
}

// The headings from i on that are deeper than level, each holding the
// deeper ones after it.
json::Array symbolTree(const document& note, const std::vector<heading>& hs, size_t& i,
                       int64_t level, encoding e) {
  json::Array out;
  while (i < hs.size() && hs[i].level > level) {
    const heading& h = hs[i++];
    json::Object sym{{"name", h.name},
                     {"kind", symbolString},
                     {"range", sectionRange(note, h, e)},
                     {"selectionRange", note.Range(h.textFrom, h.textTo, e)}};
    json::Array kids = symbolTree(note, hs, i, h.level, e);
    if (!kids.empty()) sym["children"] = std::move(kids);
    out.emplace_back(std::move(sym));
  }
  return out;
}

}  // namespace

reply DocumentSymbol(session& s, const json::Value& params) {
  auto at = NoteOf(s, params);
  if (!at) return std::unexpected(at.error());
  auto [f, note] = *at;
  std::vector<heading> hs = Headings(*note, f->index.Find(note->Path()));
  if (s.caps.hierarchicalSymbols) {
    size_t i = 0;
    return symbolTree(*note, hs, i, 0, s.enc);
  }
  // Flat, each section as its location, so that a client can nest them by
  // their ranges, and the heading above as its container.
  json::Array out;
  std::vector<size_t> open;
  for (size_t i = 0; i < hs.size(); ++i) {
    while (!open.empty() && hs[open.back()].level >= hs[i].level) open.pop_back();
    json::Object sym{{"name", hs[i].name},
                     {"kind", symbolString},
                     {"location", json::Object{{"uri", f->URI(note->Path())},
                                               {"range", sectionRange(*note, hs[i], s.enc)}}}};
    if (!open.empty()) sym["containerName"] = hs[open.back()].name;
    out.emplace_back(std::move(sym));
    open.push_back(i);
  }
  return out;
}

// ---------------------------------------------------------------------------
// workspace/symbol

namespace {

bool wordChar(char32_t c) {
  return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Scores names against one query, case-insensitively (simple lower-casing
// of both), reusing its buffers from name to name: a query over a large
// workspace scores tens of thousands of them.
class matcher {
 public:
  explicit matcher(std::string_view query) {
    fold(query, query_);
    for (char32_t c : query_) ascii_.push_back(static_cast<char>(c));
    if (std::any_of(query_.begin(), query_.end(), [](char32_t c) { return c >= 0x80; }))
      ascii_.clear();
  }

  bool empty() const { return query_.empty(); }

  // How well name matches: nullopt unless the query's characters appear in
  // it in order. A character matched at the start of a word counts most,
  // one right after the previous match next, any other match least, and
  // each gap between matches costs a little, so that "inst" finds "Install"
  // before "In a stall"; the best placement of the query's characters wins.
  // Linear in the name's length times the query's, both short.
  std::optional<int64_t> Score(std::string_view name) {
    if (query_.empty()) return 0;
    if (!ascii_.empty() && !mayMatch(name)) return std::nullopt;
    fold(name, name_);
    size_t q = 0;
    for (size_t j = 0; j < name_.size() && q < query_.size(); ++j) q += name_[j] == query_[q];
    if (q < query_.size()) return std::nullopt;

    constexpr int64_t none = std::numeric_limits<int64_t>::min() / 2;
    constexpr int64_t match = 1, wordStart = 8, consecutive = 6, gap = 3;
    const size_t n = name_.size();
    // prev_[j]: the best score of the query so far with its last character
    // matched at j.
    prev_.assign(n, none);
    cur_.assign(n, none);
    for (size_t i = 0; i < query_.size(); ++i) {
      int64_t bestBefore = i == 0 ? gap : none;  // best of prev_[k], k < j - 1
      for (size_t j = 0; j < n; ++j) {
        cur_[j] = none;
        if (name_[j] == query_[i]) {
          int64_t gain = match + (j == 0 || !wordChar(name_[j - 1]) ? wordStart : 0);
          int64_t best = bestBefore > none ? bestBefore - gap : none;
          if (i > 0 && j > 0 && prev_[j - 1] > none)
            best = std::max(best, prev_[j - 1] + consecutive);
          if (best > none) cur_[j] = best + gain;
        }
        if (i > 0 && j > 0) bestBefore = std::max(bestBefore, prev_[j - 1]);
      }
      std::swap(prev_, cur_);
    }
    return *std::max_element(prev_.begin(), prev_.end());
  }

 private:
  static void fold(std::string_view s, std::u32string& out) {
    out.clear();
    if (std::all_of(s.begin(), s.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      for (char c : s) out.push_back(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      return;
    }
    std::string lower = text::toLower(s);
    for (size_t i = 0; i < lower.size();) {
      text::rune r = text::decode(lower, i);
      out.push_back(r.cp);
      i += r.len;
    }
  }

  // Whether an ASCII query can match an ASCII name at all, without folding
  // the name: most names of a large workspace fail this. Other names, whose
  // lower-casing may give ASCII ("K", the Kelvin sign, gives "k"), take the
  // full match.
  bool mayMatch(std::string_view name) const {
    size_t q = 0;
    for (char c : name) {
      if (static_cast<unsigned char>(c) >= 0x80) return true;
      if (q < ascii_.size() && (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) == ascii_[q]) ++q;
    }
    return q == ascii_.size();
  }

  std::u32string query_, name_;
  std::string ascii_;  // the query, when it is ASCII
  std::vector<int64_t> prev_, cur_;
};

struct candidate {
  int64_t score;
  size_t length;  // of the name, in bytes
  const folder* where;
  const document* note;
  const noteindex::anchor* anchor;
};

}  // namespace

reply WorkspaceSymbol(session& s, const json::Value& params) {
  matcher query(String(Member(params, "query")).value_or(""));
  // The headings come from the index, so a query reads no note but for the
  // position of each heading it answers with.
  std::vector<candidate> found;
  for (const std::unique_ptr<folder>& f : s.folders)
    for (const noteindex::note& entry : f->index.Notes()) {
      const document* note = f->Find(entry.path);
      if (!note) continue;
      for (const noteindex::anchor& a : entry.anchors) {
        // An empty heading has no name to find it by.
        if (a.html || a.title.find_first_not_of(" \t\n") == std::string::npos) continue;
        if (std::optional<int64_t> score = query.Score(a.title))
          found.push_back({*score, a.title.size(), f.get(), note, &a});
      }
    }
  auto better = [&](const candidate& a, const candidate& b) {
    if (a.score != b.score) return a.score > b.score;
    return !query.empty() && a.length < b.length;
  };
  std::stable_sort(found.begin(), found.end(), better);

  // Written straight to text, members in the writer's order: the answer
  // to an empty query holds every heading of the workspace.
  json::Encoded out{"["};
  for (const candidate& c : found) {
    size_t from = std::min<size_t>(c.anchor->at.offset, c.note->Text().size());
    std::string& t = out.text;
    if (t.size() > 1) t += ',';
    t += "{\"containerName\":";
    json::writeString(t, c.note->Path());
    t += ",\"kind\":";
    json::writeInteger(t, symbolString);
    t += ",\"location\":{\"range\":";
    c.note->AppendRange(t, from, HeadingTextEnd(*c.note, from), s.enc);
    t += ",\"uri\":";
    json::writeString(t, c.where->URI(c.note->Path()));
    t += "},\"name\":";
    json::writeString(t, c.anchor->title);
    t += '}';
  }
  out.text += ']';
  return out;
}

// ---------------------------------------------------------------------------
// textDocument/foldingRange

namespace {

bool blankLine(const document& note, size_t line) {
  const std::string& t = note.Text();
  size_t end = note.Lines().LineEnd(t, line);
  for (size_t i = note.Lines().LineStart(line); i < end; ++i)
    if (t[i] != ' ' && t[i] != '\t') return false;
  return true;
}

struct fold {
  size_t start, end;
  std::string_view kind;  // "" for none
};

}  // namespace

reply FoldingRange(session& s, const json::Value& params) {
  auto at = NoteOf(s, params);
  if (!at) return std::unexpected(at.error());
  auto [f, note] = *at;
  std::vector<fold> folds;
  // A fold ends at its last line that holds something: the blank lines
  // before the next block stay visible.
  auto add = [&](size_t start, size_t end, std::string_view kind) {
    while (end > start && blankLine(*note, end)) --end;
    if (end > start) folds.push_back({start, end, kind});
  };

  // Sections and blocks have no kind, as in other Markdown servers: clients
  // keep "region" for the regions a user marks. Front matter is the note's
  // metadata, folded away as imports are by clients that fold those by
  // default; an HTML comment is a comment.
  size_t frontMatter = FrontMatterLines(*note);
  if (frontMatter) add(0, frontMatter - 1, "imports");
  for (const heading& h : Headings(*note, f->index.Find(note->Path())))
    add(h.line, h.sectionLastLine, "");

  md::Walk(*note->Tree().root, [&](const md::node& b) {
    if (b.startLine < 1) return;
    size_t start = FirstLine(*note, b), end = b.endLine - 1;
    switch (b.kind) {
      case md::kindList:
      case md::kindItem:
      case md::kindBlockQuote:
      case md::kindCodeBlock:
      case md::kindTable:
      case md::kindUnknown:
        add(start, end, "");
        break;
      case md::kindHTMLBlock: {
        std::string_view first = b.lines.empty() ? "" : b.lines[0];
        size_t lead = first.find_first_not_of(" \t");
        bool comment = lead != std::string_view::npos && first.substr(lead).starts_with("<!--");
        add(start, end, comment ? "comment" : "");
        break;
      }
      default:
        break;
    }
  });

  // A list of one item, a quote of one list ...: one fold per range.
  std::sort(folds.begin(), folds.end(), [](const fold& a, const fold& b) {
    return a.start != b.start ? a.start < b.start : a.end > b.end;
  });
  json::Array out;
  for (size_t i = 0; i < folds.size(); ++i) {
    if (i > 0 && folds[i].start == folds[i - 1].start && folds[i].end == folds[i - 1].end) continue;
    // Folds are whole lines for every client: the characters are left out.
    json::Object r{{"startLine", static_cast<int64_t>(folds[i].start)},
                   {"endLine", static_cast<int64_t>(folds[i].end)}};
    if (!folds[i].kind.empty()) r["kind"] = std::string(folds[i].kind);
    out.emplace_back(std::move(r));
  }
  return out;
}

// ---------------------------------------------------------------------------
// textDocument/selectionRange

namespace {

struct span {
  size_t from, to;
};

// The inline nodes of list that hold offset, outermost first, into chain.
void inlinesAt(const inlineText& text, md::inlList list, size_t offset, std::vector<span>& chain) {
  for (const md::inl* i : list) {
    std::optional<std::string_view> src = InlineSource(*i);
    std::optional<std::pair<size_t, size_t>> at = src ? text.Span(*src) : std::nullopt;
    if (!at || offset < at->first || offset > at->second) continue;
    if (i->kind == md::inlText) return;  // plain text: the block's lines are next
    chain.push_back({at->first, at->second});
    inlinesAt(text, i->kids(), offset, chain);
    return;
  }
}

json::Value selectionChain(const document& note, const std::vector<heading>& hs, size_t offset,
                           encoding e) {
  const lineMap& lines = note.Lines();
  const std::string& text = note.Text();
  auto linesSpan = [&](size_t first, size_t last) {
    return span{lines.LineStart(first), lines.LineEnd(text, last)};
  };
  const size_t line = lines.LineOf(offset);
  std::vector<span> outward;  // innermost first

  std::vector<const md::node*> blocks = BlocksAt(note, line);
  if (!blocks.empty()) {
    std::vector<span> inlines;
    inlinesAt(inlineText(note, *blocks.back()), blocks.back()->inlines, offset, inlines);
    outward.assign(inlines.rbegin(), inlines.rend());
  }
  for (auto b = blocks.rbegin(); b != blocks.rend(); ++b)
    outward.push_back(linesSpan(FirstLine(note, **b), (*b)->endLine - 1));
  // The sections that hold the line, innermost first: walking back from the
  // last heading at or above the line, each shallower one that reaches it.
  int64_t level = std::numeric_limits<int64_t>::max();
  for (size_t i = hs.size(); i-- > 0;) {
    if (hs[i].line > line || hs[i].level >= level) continue;
    if (hs[i].sectionLastLine >= line)
      outward.push_back(linesSpan(hs[i].line, hs[i].sectionLastLine));
    level = hs[i].level;
  }
  outward.push_back({0, text.size()});

  // Each range holds the one before it; one that does not (a section whose
  // heading sits inside a quote), or that repeats it, is left out.
  std::vector<span> chain;
  for (span sp : outward) {
    if (!chain.empty() && (sp.from > chain.back().from || sp.to < chain.back().to ||
                           (sp.from == chain.back().from && sp.to == chain.back().to)))
      continue;
    if (chain.empty() && (offset < sp.from || offset > sp.to)) continue;
    chain.push_back(sp);
  }
  json::Value result;  // built from the outside in
  for (auto sp = chain.rbegin(); sp != chain.rend(); ++sp) {
    json::Object r{{"range", note.Range(sp->from, sp->to, e)}};
    if (!std::holds_alternative<std::nullptr_t>(result.v)) r["parent"] = std::move(result);
    result = std::move(r);
  }
  return result;
}

}  // namespace

reply SelectionRange(session& s, const json::Value& params) {
  auto at = NoteOf(s, params);
  if (!at) return std::unexpected(at.error());
  auto [f, note] = *at;
  const json::Value* positions = Member(params, "positions");
  const auto* list = positions ? std::get_if<json::Array>(&positions->v) : nullptr;
  if (!list) return std::unexpected(rpcError{errInvalidParams, "positions is missing"});
  std::vector<heading> hs = Headings(*note, f->index.Find(note->Path()));
  json::Array out;
  for (const json::Value& v : *list) {
    std::optional<position> p = PositionOf(&v);
    if (!p) return std::unexpected(rpcError{errInvalidParams, "a position is malformed"});
    out.push_back(selectionChain(*note, hs, note->Offset(*p, s.enc), s.enc));
  }
  return out;
}

}  // namespace quill::lsp
