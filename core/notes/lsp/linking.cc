// What sits at a place in a note, and the typing and gathering of the edits
// that rewrite links.
#include "core/notes/lsp/internal/linking.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/text/text.h"

namespace quill::lsp {

namespace {

// Uses std::less_equal because it gives a total order even for pointers into unrelated buffers,
// where plain <= does not. The end is included, so a view that starts just past the last byte
// still counts as inside.
bool inside(std::string_view s, const char* p) {
  std::less_equal<const char*> le;
  return le(s.data(), p) && le(p, s.data() + s.size());
}

// Splits on "/" and drops empty parts, so "x//y/" gives {"x", "y"} and "" gives nothing.
std::vector<std::string_view> parts(std::string_view path) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < path.size();) {
    size_t slash = std::min(path.find('/', i), path.size());
    if (slash > i) out.push_back(path.substr(i, slash - i));
    i = slash + 1;
  }
  return out;
}

}  // namespace

std::vector<headingSpot> Headings(const document& d, const noteindex::note& n) {
  const markdown::Document& tree = d.Tree();
  std::string_view text = d.Text();
  const lineMap& lines = d.Lines();
  std::vector<headingSpot> out;
  std::vector<markdown::headingAnchor> anchors = markdown::HeadingAnchors(tree);
  for (size_t i = 0; i < anchors.size(); i++) {
    const markdown::node& h = *anchors[i].heading;
    headingSpot spot;
    spot.anchor = std::move(anchors[i].name);
    spot.text = h.lines.empty() ? std::string_view() : h.lines[0];
    // A heading's line is an ATX heading's only one and a setext heading's
    // underline, below its text.
    size_t line = static_cast<size_t>(h.startLine - 1);
    // Where the index has no anchor for this heading, or an HTML one, the heading is placed at its
    // own line's start.
    size_t at = i < n.anchors.size() && !n.anchors[i].html ? size_t(n.anchors[i].at.offset)
                                                           : lines.LineStart(line);
    size_t first = std::min(lines.LineOf(at), line);
    size_t last = first < line ? line - 1 : line;
    spot.lines = {lines.LineStart(first), lines.LineEnd(text, line)};
    // Text that lies in the tree's own text maps through FromTree, which accounts for CR LF.
    // Joined setext text does not, and falls to the last branch, which gives {7, 11} for "B c".
    if (spot.text.data() && inside(*tree.text, spot.text.data())) {
      spot.textAt = {d.FromTree(spot.text.data()), d.FromTree(spot.text.data() + spot.text.size())};
    } else if (spot.text.empty()) {
      spot.textAt = {at, at};
    } else {
      // Text the parser joined from several lines: to its last line's end.
      size_t to = lines.LineEnd(text, last);
      while (to > at && (text[to - 1] == ' ' || text[to - 1] == '\t')) to--;
      spot.textAt = {at, to};
    }
    out.push_back(std::move(spot));
  }
  return out;
}

// The end is inclusive, so an offset just past the last character still hits. The first heading in
// order wins.
std::optional<size_t> HeadingAt(const std::vector<headingSpot>& hs, size_t offset) {
  for (size_t i = 0; i < hs.size(); i++)
    if (hs[i].lines.from <= offset && offset <= hs[i].lines.to) return i;
  return std::nullopt;
}

// Of the links that hold offset, the one that starts latest wins. For "[![i](a.png)](b.md)" at
// offset 1, that is the image, not the outer link at 0.
const noteindex::link* LinkAt(const noteindex::note& n, size_t offset) {
  const noteindex::link* best = nullptr;
  for (const noteindex::link& l : n.links)
    if (byteRange{static_cast<size_t>(l.at.offset), static_cast<size_t>(l.end)}.Holds(offset) &&
        (!best || l.at.offset > best->at.offset))
      best = &l;
  return best;
}

namespace {

// "[^" + label + "]" is label.size() + 3 bytes. Label() strips the 2 leading and 1 trailing bytes.
footnoteSpot spotOf(const noteindex::footnote& f, bool definition) {
  size_t at = static_cast<size_t>(f.at.offset);
  return {f.label, definition, {at, at + f.label.size() + 3}};
}

}  // namespace

// References are tried before definitions.
std::optional<footnoteSpot> FootnoteAt(const noteindex::note& n, size_t offset) {
  for (const noteindex::footnote& f : n.footnoteRefs)
    if (spotOf(f, false).at.Holds(offset)) return spotOf(f, false);
  for (const noteindex::footnote& f : n.footnoteDefs)
    if (spotOf(f, true).at.Holds(offset)) return spotOf(f, true);
  return std::nullopt;
}

// The two lists are gathered separately, then sorted by start into text order.
std::vector<footnoteSpot> Footnotes(const noteindex::note& n, std::string_view label) {
  std::vector<footnoteSpot> out;
  for (const noteindex::footnote& f : n.footnoteRefs)
    if (f.label == label) out.push_back(spotOf(f, false));
  for (const noteindex::footnote& f : n.footnoteDefs)
    if (f.label == label) out.push_back(spotOf(f, true));
  std::sort(out.begin(), out.end(),
            [](const footnoteSpot& a, const footnoteSpot& b) { return a.at.from < b.at.from; });
  return out;
}

namespace {

// What l's destination is typed as, and where: kept within the text.
std::pair<size_t, std::string_view> typed(std::string_view text, const noteindex::link& l) {
  // Clamps the index's offsets so that to ≥ from and both stay within text. Bad offsets yield an
  // empty view at the end, never an out-of-bounds read.
  size_t from = std::min(static_cast<size_t>(l.destFrom), text.size());
  size_t to = std::clamp(static_cast<size_t>(l.destTo), from, text.size());
  return {from, text.substr(from, to - from)};
}

}  // namespace

byteRange TypedPath(std::string_view text, const noteindex::link& l) {
  auto [from, dest] = typed(text, l);
  // The path ends at the first "?" or "#". For "a.md#x" that is 4 bytes.
  return {from, from + std::min(dest.find_first_of("?#"), dest.size())};
}

std::optional<byteRange> TypedFragment(std::string_view text, const noteindex::link& l) {
  auto [from, dest] = typed(text, l);
  // The fragment follows the first "#". It may be empty, as in "a.md#".
  size_t hash = dest.find('#');
  if (hash == std::string_view::npos) return std::nullopt;
  return byteRange{from + hash + 1, from + dest.size()};
}

std::string Typed(std::string_view s, bool percent) {
  std::string out;
  // The predicate says which bytes stay as they are; every other byte is escaped. NUL is escaped
  // in both modes.
  text::appendPercentEncoded(out, s, [percent](unsigned char c) {
    if (c == 0) return false;
    // Only letters, digits and "-._~/!$&'*+,;=:@" stay. Bytes from 0x80 up are escaped, so "über"
    // becomes "%C3%BCber".
    if (percent)
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
             std::strchr("-._~/!$&'*+,;=:@", c);
    // Bytes from 0x80 up stay, so "über" is left as it is.
    return c > 0x20 && c != 0x7f && !std::strchr("%<>\\()#?", c);
  });
  return out;
}

bool HasEscapes(std::string_view typed) {
  // Decoding shortens exactly the texts that hold an escape.
  return text::percentDecoded(typed).size() != typed.size();
}

// from's folder is everything before its last "/". For "x/y/a.md" to "x/z/b.md": dir is {x, y},
// same is 1, so one "../" is written, then "z/b.md".
std::string RelativePath(std::string_view from, std::string_view target) {
  size_t slash = from.rfind('/');
  std::vector<std::string_view> dir =
      parts(from.substr(0, slash == std::string_view::npos ? 0 : slash));
  std::vector<std::string_view> to = parts(target);
  size_t same = 0;
  while (same < dir.size() && same < to.size() && dir[same] == to[same]) same++;
  std::string out;
  for (size_t i = same; i < dir.size(); i++) out += "../";
  for (size_t i = same; i < to.size(); i++) {
    if (i > same) out += '/';
    out.append(to[i]);
  }
  // The target is from's own folder, which would otherwise give an empty path.
  return out.empty() ? "./" : out;
}

// Edits are grouped by folder address and path. Overlaps are kept here and only weeded out in
// JSON.
void workspaceEdit::Add(const folder& f, const std::string& path, byteRange at, std::string text) {
  edits_[{&f, path}].push_back({at, std::move(text)});
}

// Notes no longer in their folder are skipped. The stable sort keeps the order of Add among edits
// that start at the same offset.
json::Value workspaceEdit::JSON(const session& s) const {
  json::Object changes;
  json::Array documentChanges;
  for (const auto& [where, list] : edits_) {
    const auto& [f, path] = where;
    const document* d = f->Find(path);
    if (!d) continue;
    std::vector<edit> sorted = list;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const edit& a, const edit& b) { return a.at.from < b.at.from; });
    json::Array edits;
    size_t done = 0;  // the end of the last edit kept: the protocol refuses overlaps
    for (const edit& e : sorted) {
      // An edit is kept only if it starts at or after the last kept edit's end. Two inserts at 5
      // are both kept; {5,9} after {3,8} is dropped.
      if (!edits.empty() && e.at.from < done) continue;
      edits.emplace_back() =
          json::Object{{"range", d->Range(e.at.from, e.at.to, s.enc)}, {"newText", e.text}};
      done = e.at.to;
    }
    std::string uri = f->URI(path);
    if (s.caps.documentChanges)
      documentChanges.emplace_back() = json::Object{
          {"textDocument",
           json::Object{{"uri", uri},
                        {"version", d->open ? json::Value(d->version) : json::Value(nullptr)}}},
          {"edits", std::move(edits)}};
    else
      changes[uri] = std::move(edits);
  }
  if (s.caps.documentChanges) return json::Object{{"documentChanges", std::move(documentChanges)}};
  return json::Object{{"changes", std::move(changes)}};
}

}  // namespace quill::lsp
