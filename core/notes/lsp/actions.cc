// Quick fixes for what the diagnostics find: a link's fragment that names
// no anchor of its target is offered the target's nearest anchors.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/notes/lsp/internal/handlers.h"
#include "core/notes/lsp/internal/linking.h"

namespace quill::lsp {

namespace {

namespace ix = noteindex;

// The fixes offered for one missing anchor, nearest first.
constexpr size_t maxFixes = 3;

// The characters of UTF-8 text (a byte that starts no character is one).
std::vector<std::string_view> characters(std::string_view s) {
  // Each UTF-8 continuation byte (10xxxxxx) is grouped with the byte before it. The two bytes of
  // "é" make one piece, and a leading stray continuation byte stands alone.
  std::vector<std::string_view> out;
  for (size_t i = 0; i < s.size();) {
    size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) n++;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// Levenshtein's distance, in characters.
size_t distance(std::string_view a, std::string_view b) {
  // One row of the edit table is kept, and `diagonal` holds the previous row's value at j-1.
  // "budgte" against "budget" gives 2.
  std::vector<std::string_view> x = characters(a), y = characters(b);
  std::vector<size_t> row(y.size() + 1);
  for (size_t j = 0; j <= y.size(); j++) row[j] = j;
  for (size_t i = 1; i <= x.size(); i++) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= y.size(); j++) {
      size_t was = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = was;
    }
  }
  return row[y.size()];
}

// With no "only" array every kind is wanted. A requested kind matches when it is empty, is
// "quickfix", or is a prefix of it such as "quick".
bool wantsQuickFixes(const json::Value* context) {
  const json::Value* only = context ? Member(*context, "only") : nullptr;
  const auto* kinds = only ? std::get_if<json::Array>(&only->v) : nullptr;
  if (!kinds) return true;
  for (const json::Value& k : *kinds) {
    std::optional<std::string_view> kind = String(&k);
    if (kind &&
        (*kind == "quickfix" || std::string_view("quickfix").starts_with(*kind) || kind->empty()))
      return true;
  }
  return false;
}

}  // namespace

// For each "no-such-anchor" diagnostic with a target path and an anchor in its data, finds the
// link starting at the diagnostic's start. It then offers up to three distinct anchor names of the
// target, nearest first, and marks the first as preferred.
reply CodeAction(session& s, const json::Value& params) {
  auto note = NoteOf(s, params);
  if (!note) return std::unexpected(note.error());
  const folder& f = *note->first;
  const document& d = *note->second;
  const json::Value* context = Member(params, "context");
  const json::Value* diagnostics = context ? Member(*context, "diagnostics") : nullptr;
  const auto* list = diagnostics ? std::get_if<json::Array>(&diagnostics->v) : nullptr;
  const ix::note* n = f.index.Find(d.Path());
  json::Array out;
  // An answer with no diagnostics, no indexed note or no wanted kind is an empty list, not an
  // error.
  if (!list || !n || !wantsQuickFixes(context)) return out;
  for (const json::Value& diagnostic : *list) {
    if (String(Member(diagnostic, "code")) != "no-such-anchor") continue;
    const json::Value* data = Member(diagnostic, "data");
    std::optional<std::string_view> path = data ? String(Member(*data, "path")) : std::nullopt;
    std::optional<std::string_view> missing = data ? String(Member(*data, "anchor")) : std::nullopt;
    const json::Value* range = Member(diagnostic, "range");
    std::optional<position> start = range ? PositionOf(Member(*range, "start")) : std::nullopt;
    const ix::note* target = path ? f.index.Find(*path) : nullptr;
    if (!missing || !start || !target) continue;
    // The diagnostic starts where its link does.
    size_t at = d.Offset(*start, s.enc);
    auto l = std::find_if(n->links.begin(), n->links.end(), [&](const ix::link& l) {
      return size_t(l.at.offset) == at && l.hasFragment && l.path == target->path;
    });
    // Diagnostics whose fragment cannot be found in the text are skipped.
    std::optional<byteRange> fragment =
        l == n->links.end() ? std::nullopt : TypedFragment(d.Text(), *l);
    if (!fragment) continue;
    struct candidate {
      size_t distance;
      std::string_view name;
    };
    std::vector<candidate> near;
    // Empty names are skipped and repeated names are offered once. The stable sort keeps the
    // target's anchor order among equal distances.
    std::unordered_set<std::string_view> seen;
    for (const ix::anchor& a : target->anchors)
      if (!a.name.empty() && seen.insert(a.name).second)
        near.push_back({distance(*missing, a.name), a.name});
    std::stable_sort(near.begin(), near.end(), [](const candidate& a, const candidate& b) {
      return a.distance < b.distance;
    });
    if (near.size() > maxFixes) near.resize(maxFixes);
    std::string_view typed =
        std::string_view(d.Text()).substr(fragment->from, fragment->to - fragment->from);
    for (size_t i = 0; i < near.size(); i++) {
      workspaceEdit edit;
      // The edit covers only the fragment's bytes, so the typed path stays untouched.
      edit.Add(f, d.Path(), *fragment, Typed(near[i].name, HasEscapes(typed)));
      json::Object action{{"title", "Change to \"#" + std::string(near[i].name) + "\""},
                          {"kind", "quickfix"},
                          {"diagnostics", json::Array{diagnostic}},
                          {"edit", edit.JSON(s)}};
      if (i == 0) action["isPreferred"] = true;
      out.emplace_back() = std::move(action);
    }
  }
  return out;
}

}  // namespace quill::lsp
