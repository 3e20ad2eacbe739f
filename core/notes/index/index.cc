#include "core/notes/index/index.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "core/notes/markdown/markdown.h"
#include "core/text/text.h"

namespace quill::noteindex {

namespace md = quill::markdown;

namespace {

// Footnote definitions are notes of their own, which may define footnotes
// in turn; deeper than this their text is not read (as HTML shows them).
constexpr int maxNoteDepth = 4;

bool inside(std::string_view s, const char* p) {
  std::less_equal<const char*> le;
  return le(s.data(), p) && le(p, s.data() + s.size());
}

// Line starts (offsets of the bytes after each LF, and 0) of a text.
std::vector<int64_t> lineStarts(std::string_view s) {
  std::vector<int64_t> starts{0};
  for (size_t i = s.find('\n'); i != std::string_view::npos; i = s.find('\n', i + 1))
    starts.push_back(static_cast<int64_t>(i + 1));
  return starts;
}

// Strings built from pieces of other text, with the way back from an
// offset in the string to the piece's byte it came from, and for the lines
// of a block, the source line each piece is the end of.
struct joined {
  struct piece {
    size_t at;              // in text
    std::string_view from;  // the piece where it lies
    int64_t line;           // its source line, or 0
  };
  std::string text;
  std::vector<piece> pieces;

  void add(std::string_view from, int64_t line = 0) {
    pieces.push_back({text.size(), from, line});
    text.append(from);
  }
  void addSeparator(char c) { text.push_back(c); }
  const piece* find(size_t at) const {
    auto it = std::upper_bound(pieces.begin(), pieces.end(), at,
                               [](size_t a, const piece& p) { return a < p.at; });
    return it == pieces.begin() ? nullptr : &*--it;
  }
  const char* source(size_t at) const {
    const piece* p = find(at);
    return p ? p->from.data() + (at - p->at) : nullptr;
  }
};

// The first source line of a block whose lines are all source lines.
int64_t firstLineOf(const md::node& b) {
  return b.endLine - static_cast<int64_t>(b.lines.size()) + 1;
}

// The lines of an HTML block or a verbatim block joined with LF.
joined linesOf(const md::node& b) {
  joined out;
  int64_t first = firstLineOf(b);
  for (size_t i = 0; i < b.lines.size(); i++) {
    if (i) out.addSeparator('\n');
    out.add(b.lines[i], first > 0 ? first + static_cast<int64_t>(i) : 0);
  }
  return out;
}

// One parsed text the positions are found in: the note itself, or the text
// of a footnote definition parsed as a note of its own. noteOffset maps a
// byte of its text to the offset in the note (-1 where it has none).
struct docContext {
  const md::Document& doc;
  std::vector<int64_t> starts;  // of doc's text
  std::function<int64_t(const char*)> noteOffset;
  int depth;

  int64_t lineStartOf(int64_t line) const {
    if (line < 1 || static_cast<size_t>(line) > starts.size()) return -1;
    return noteOffset(doc.text->data() + starts[static_cast<size_t>(line - 1)]);
  }

  // The offset in the note of the byte `back` bytes before the end of a
  // source line (its blanks at the end left out when trimmed): where a line
  // the parser rewrote (tabs of its indentation expanded) has its bytes, as
  // it ends as its source line does.
  int64_t fromLineEnd(int64_t line, size_t back, bool trimmed) const {
    if (line < 1 || static_cast<size_t>(line) > starts.size()) return -1;
    std::string_view text = *doc.text;
    size_t begin = static_cast<size_t>(starts[static_cast<size_t>(line - 1)]);
    size_t end = static_cast<size_t>(line) < starts.size()
                     ? static_cast<size_t>(starts[static_cast<size_t>(line)] - 1)
                     : text.size();
    while (trimmed && end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) end--;
    return back <= end - begin ? noteOffset(text.data() + end - back) : -1;
  }

  // The offset in the note of byte `at` of the lines of an HTML or
  // verbatim block joined, or fallback.
  int64_t offsetIn(const joined& j, size_t at, int64_t fallback) const {
    const joined::piece* p = j.find(at);
    if (!p) return fallback;
    size_t in = at - p->at;
    if (inside(*doc.text, p->from.data())) return noteOffset(p->from.data() + in);
    int64_t off = p->line > 0 ? fromLineEnd(p->line, p->from.size() - in, true) : -1;
    return off >= 0 ? off : fallback;
  }
};

// Where the inline trees of one block lie: the note (directly), or, for a
// paragraph whose lines were joined into a copy, the copy's lines.
struct inlineSource {
  const char* base = nullptr;  // the copy's first byte
  size_t size = 0;             // and its length
  struct line {
    size_t start;        // in the copy
    int64_t noteOffset;  // of its first byte, or -1
  };
  std::vector<line> lines;
  int64_t fallback = -1;  // the block's first line
};

class indexer {
 public:
  indexer(note& out, std::vector<int64_t> originalStarts, std::string_view text)
      : out_(out), starts_(lineStarts(text)), originalStarts_(std::move(originalStarts)) {}

  void document(const md::Document& doc, std::function<int64_t(const char*)> noteOffset,
                int depth) {
    docContext ctx{doc, lineStarts(*doc.text), std::move(noteOffset), depth};
    if (depth == 0)
      for (md::headingAnchor& a : md::HeadingAnchors(doc)) {
        // An empty heading is where its line starts.
        std::string_view text = a.heading->lines.empty() ? "" : a.heading->lines[0];
        int64_t at = text.empty() ? ctx.lineStartOf(a.heading->startLine)
                                  : locate(ctx, headingSource(ctx, *a.heading), text.data());
        out_.anchors.push_back(
            {std::move(a.name), pos(at), false, md::PlainText(a.heading->inlines)});
      }
    block(ctx, *doc.root);
  }

  // HTML anchors go after the headings' of the whole note.
  void finish() {
    std::move(htmlAnchors_.begin(), htmlAnchors_.end(), std::back_inserter(out_.anchors));
  }

 private:
  note& out_;
  std::vector<int64_t> starts_;          // of the text parsed (CR LF read as LF)
  std::vector<int64_t> originalStarts_;  // of the text as given
  std::vector<anchor> htmlAnchors_;

  position pos(int64_t offset) const {
    if (offset < 0) return {};
    auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    size_t line = static_cast<size_t>(it - starts_.begin());  // 1-based
    int64_t column = offset - starts_[line - 1] + 1;
    int64_t original =
        line - 1 < originalStarts_.size() ? originalStarts_[line - 1] + column - 1 : offset;
    return {original, static_cast<int32_t>(line), static_cast<int32_t>(column)};
  }

  int64_t locate(const docContext& ctx, const inlineSource& src, const char* p) const {
    if (p && inside(*ctx.doc.text, p)) return ctx.noteOffset(p);
    if (p && src.base && !src.lines.empty()) {
      std::less<const char*> before;
      if (!before(p, src.base) && !before(src.base + src.size, p)) {
        size_t at = static_cast<size_t>(p - src.base);
        auto it =
            std::upper_bound(src.lines.begin(), src.lines.end(), at,
                             [](size_t a, const inlineSource::line& l) { return a < l.start; });
        --it;
        if (it->noteOffset >= 0) return it->noteOffset + static_cast<int64_t>(at - it->start);
      }
    }
    return src.fallback;
  }

  void block(const docContext& ctx, const md::node& b) {
    switch (b.kind) {
      case md::kindParagraph:
        inlines(ctx, paragraphSource(ctx, b), b.inlines);
        break;
      case md::kindHeading:
        inlines(ctx, headingSource(ctx, b), b.inlines);
        break;
      case md::kindTable: {
        inlineSource src;
        src.fallback = ctx.lineStartOf(b.startLine);
        md::tableReader cells(b);
        for (size_t r = 0; r < cells.rows(); r++)
          for (md::inlList cell : cells.row(r)) inlines(ctx, src, cell);
        break;
      }
      case md::kindHTMLBlock: {
        joined html = linesOf(b);
        for (std::string_view name : md::HTMLAnchors(html.text))
          htmlAnchor(name, ctx.offsetIn(html, static_cast<size_t>(name.data() - html.text.data()),
                                        ctx.lineStartOf(firstLineOf(b))));
        break;
      }
      case md::kindUnknown:
        if (b.ukind == md::unknownRefDef)
          definition(ctx, b);
        else if (b.ukind == md::unknownFootnote)
          footnoteDefinition(ctx, b);
        break;
      default:
        break;
    }
    for (const md::node* k : b.kids) block(ctx, *k);
  }

  // A paragraph's inline text is its lines joined: a piece of the note when
  // they follow one another there, otherwise a copy the tree keeps.
  inlineSource paragraphSource(const docContext& ctx, const md::node& b) {
    inlineSource src;
    int64_t firstLine = firstLineOf(b);
    src.fallback = ctx.lineStartOf(firstLine);
    if (b.lines.empty() || b.inlines.empty()) return src;
    // The copy's first byte is its first node's. A paragraph may open with
    // hard breaks, lines of a backslash alone, which have no bytes of their
    // own: it starts two bytes before the next node for each.
    const char* start = nullptr;
    size_t lead = 0;
    for (; lead < b.inlines.size() && !(start = startOf(*b.inlines[lead])); lead++)
      if (b.inlines[lead]->kind != md::inlHardBreak || b.inlines[lead]->n != 1) return src;
    if (!start) return src;
    start -= 2 * lead;
    if (inside(*ctx.doc.text, start)) return src;
    src.base = start;
    size_t at = 0;
    for (size_t i = 0; i < b.lines.size(); i++) {
      std::string_view l = b.lines[i];
      int64_t off = -1;
      if (inside(*ctx.doc.text, l.data())) {
        off = ctx.noteOffset(l.data());
      } else {
        // A tab split by a container's indentation; the line keeps the
        // blanks at its end.
        off = ctx.fromLineEnd(firstLine + static_cast<int64_t>(i), l.size(), false);
      }
      src.lines.push_back({at, off});
      at += l.size() + 1;
    }
    src.size = at - 1;
    return src;
  }

  // A setext heading of several lines has them trimmed and joined with
  // spaces into a copy: each line of the copy is the end of a source line
  // above the underline, found from the last line up.
  inlineSource headingSource(const docContext& ctx, const md::node& b) {
    inlineSource src;
    src.fallback = ctx.lineStartOf(b.startLine);
    if (b.lines.empty() || inside(*ctx.doc.text, b.lines[0].data())) return src;
    std::string_view copy = b.lines[0];
    std::string_view text = *ctx.doc.text;
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    size_t left = copy.size();  // the copy's bytes not yet placed
    for (int64_t line = b.startLine - 1;
         line >= 1 && left > 0 && line <= int64_t(ctx.starts.size()); line--) {
      size_t begin = static_cast<size_t>(ctx.starts[static_cast<size_t>(line - 1)]);
      size_t end = static_cast<size_t>(line) < ctx.starts.size()
                       ? static_cast<size_t>(ctx.starts[static_cast<size_t>(line)] - 1)
                       : text.size();
      while (end > begin && isBlank(text[end - 1])) end--;
      size_t same = 0;
      while (same < left && same < end - begin && copy[left - 1 - same] == text[end - 1 - same])
        same++;
      // The line's part starts with a non-blank, after the space that
      // joined it to the line before (or at the copy's start).
      size_t k = same;
      while (k > 0 && (isBlank(copy[left - k]) || (left - k > 0 && copy[left - k - 1] != ' '))) k--;
      if (k == 0) break;
      left -= k;
      src.lines.push_back({left, ctx.noteOffset(text.data() + end - k)});
      if (left > 0) left--;  // the joining space
    }
    std::reverse(src.lines.begin(), src.lines.end());
    if (src.lines.empty() || src.lines.front().start != 0) src.lines.clear();
    src.base = copy.data();
    src.size = copy.size();
    return src;
  }

  // The first byte of an inline node in the text it was parsed from: a
  // container's is its first child's less the markup that opens it. Line
  // breaks have no bytes of their own: a container that opens with one
  // opens before the blanks, backslash and line feed before its next child
  // (or its closing bracket).
  static const char* startOf(const md::inl& i) {
    switch (i.kind) {
      case md::inlHardBreak:
      case md::inlSoftBreak:
        return nullptr;
      case md::inlEmph:
      case md::inlStrong:
      case md::inlStrike:
      case md::inlLink:
      case md::inlImage: {
        int64_t open = i.kind == md::inlLink ? 1 : i.kind == md::inlImage ? 2 : i.n;
        md::inlList kids = i.kids();
        const char* s = nullptr;
        size_t k = 0;
        while (k < kids.size() && !(s = startOf(*kids[k]))) k++;
        if (k == 0 && s) return s - open;
        if (!s) {
          std::string_view tail = i.tailSrc();  // "(dest)", after the "]"
          if (!tail.data()) return nullptr;
          s = tail.data() - 1;
        }
        const char* q = s - 1;
        while (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\\') q--;
        return q - (open - 1);
      }
      default:
        return i.src().data();
    }
  }

  void inlines(const docContext& ctx, const inlineSource& src, md::inlList list) {
    for (size_t k = 0; k < list.size(); k++) {
      const md::inl& i = *list[k];
      switch (i.kind) {
        case md::inlText: {
          // A run of text nodes is one text: "[^1]" may span several.
          joined run;
          for (; k < list.size() && list[k]->kind == md::inlText; k++) run.add(list[k]->src());
          k--;
          footnoteRefs(ctx, src, run);
          break;
        }
        case md::inlHTML:
          for (std::string_view name : md::HTMLAnchors(i.src()))
            htmlAnchor(name, locate(ctx, src, name.data()));
          break;
        case md::inlAutolink: {
          // An address's dest is "mailto:" and the address: what is typed
          // is between the brackets.
          std::string_view whole = i.src();
          int64_t at = locate(ctx, src, whole.data());
          int64_t size = static_cast<int64_t>(whole.size());
          addLink(linkKind::autolink, at, {at + 1, at + size - 1, at + size},
                  std::string(i.destRaw()));
          break;
        }
        case md::inlLink:
        case md::inlImage: {
          const char* start = startOf(i);
          std::string_view tail = i.tailSrc();
          int64_t open = locate(ctx, src, tail.data());
          int64_t at = start ? locate(ctx, src, start) : open;
          std::string_view raw = i.destRaw();
          extent e;
          e.end = locate(ctx, src, tail.data() + tail.size() - 1) + 1;
          if (raw.data()) {
            // A destination never spans lines: its bytes follow one another.
            e.from = locate(ctx, src, raw.data());
            e.to = e.from + static_cast<int64_t>(raw.size());
            if (raw.size() >= 2 && raw.front() == '<' && raw.back() == '>') e.from++, e.to--;
          } else {
            e.from = e.to = open + 1;
          }
          addLink(i.kind == md::inlLink ? linkKind::link : linkKind::image, at, e,
                  destination(raw));
          inlines(ctx, src, i.kids());
          break;
        }
        case md::inlEmph:
        case md::inlStrong:
        case md::inlStrike:
          inlines(ctx, src, i.kids());
          break;
        default:
          break;
      }
    }
  }

  static std::string destination(std::string_view raw) {
    if (raw.size() >= 2 && raw.front() == '<' && raw.back() == '>')
      raw = raw.substr(1, raw.size() - 2);
    return md::Unescaped(raw);
  }

  // "[^label]" in text, escapes skipped, as the HTML renderer reads it.
  void footnoteRefs(const docContext& ctx, const inlineSource& src, const joined& run) {
    std::string_view s = run.text;
    for (size_t i = 0; i < s.size(); i++) {
      if (s[i] == '\\') {
        i++;
        continue;
      }
      if (s[i] != '[' || i + 1 >= s.size() || s[i + 1] != '^') continue;
      size_t close = i + 2;
      while (close < s.size() && !std::string_view(" \t\n[]").contains(s[close])) close++;
      if (close < s.size() && s[close] == ']' && close > i + 2) {
        out_.footnoteRefs.push_back(
            {std::string(s.substr(i + 2, close - i - 2)), pos(locate(ctx, src, run.source(i)))});
        i = close;
      }
    }
  }

  void htmlAnchor(std::string_view name, int64_t at) {
    htmlAnchors_.push_back({std::string(name), pos(at), true});
  }

  // Where a link's destination is typed, and the link's end, as offsets in
  // the text parsed.
  struct extent {
    int64_t from = -1, to = -1, end = -1;
  };

  void addLink(linkKind kind, int64_t at, extent e, std::string dest) {
    link l;
    l.kind = kind;
    l.at = pos(at);
    l.destFrom = pos(e.from).offset;
    l.destTo = l.destFrom + (e.to - e.from);
    l.end = pos(e.end).offset;
    l.dest = std::move(dest);
    out_.links.push_back(std::move(l));
  }

  // "[label]: dest 'title'", on one line or more.
  void definition(const docContext& ctx, const md::node& b) {
    joined def = linesOf(b);
    std::string_view s = def.text;
    size_t open = s.find('[');
    size_t close = open;
    while (close != std::string_view::npos && close < s.size() && s[close] != ']')
      close += s[close] == '\\' ? 2 : 1;
    if (open == std::string_view::npos || close >= s.size() || close + 1 >= s.size() ||
        s[close + 1] != ':')
      return;
    size_t d = close + 2;
    while (d < s.size() && (s[d] == ' ' || s[d] == '\t' || s[d] == '\n')) d++;
    size_t end = d;
    if (d < s.size() && s[d] == '<') {
      end = s.find('>', d);
      end = end == std::string_view::npos ? s.size() : end + 1;
    } else {
      while (end < s.size() && !std::string_view(" \t\n").contains(s[end])) end++;
    }
    int64_t fallback = ctx.lineStartOf(firstLineOf(b));
    extent e;
    e.from = ctx.offsetIn(def, d, fallback);
    e.end = e.from + static_cast<int64_t>(end - d);
    e.to = e.end;
    if (end - d >= 2 && s[d] == '<' && s[end - 1] == '>') e.from++, e.to--;
    addLink(linkKind::definition, ctx.offsetIn(def, open, fallback), e,
            destination(s.substr(d, end - d)));
  }

  // "[^label]: text", with its text (the lines after the first indented)
  // parsed as a note of its own, as the footnote shows it.
  void footnoteDefinition(const docContext& ctx, const md::node& b) {
    if (b.lines.empty()) return;
    joined lines = linesOf(b);
    std::string_view first = b.lines[0];
    size_t close = first.find("]:");
    if (first.size() < 2 || close == std::string_view::npos) return;
    int64_t fallback = ctx.lineStartOf(firstLineOf(b));
    out_.footnoteDefs.push_back(
        {std::string(first.substr(2, close - 2)), pos(ctx.offsetIn(lines, 0, fallback))});
    if (ctx.depth + 1 >= maxNoteDepth) return;
    // The body, and where each of its bytes is in the block's lines.
    std::string body;
    std::vector<std::pair<size_t, size_t>> at;  // body offset, lines offset
    size_t from = close + 2;
    while (from < first.size() && (first[from] == ' ' || first[from] == '\t')) from++;
    at.emplace_back(0, from);
    body.append(first.substr(from));
    for (size_t k = 1; k < b.lines.size(); k++) {
      std::string_view l = b.lines[k];
      size_t cut = 0;
      while (cut < 4 && cut < l.size() && l[cut] == ' ') cut++;
      body.push_back('\n');
      at.emplace_back(body.size(), lines.pieces[k].at + cut);
      body.append(l.substr(cut));
    }
    md::Document sub = md::Parse(std::move(body));
    const std::string* subText = sub.text.get();
    document(
        sub,
        [&, subText](const char* p) -> int64_t {
          size_t o = static_cast<size_t>(p - subText->data());
          auto it = std::upper_bound(at.begin(), at.end(), o,
                                     [](size_t a, const auto& e) { return a < e.first; });
          --it;
          return ctx.offsetIn(lines, it->second + (o - it->first), fallback);
        },
        ctx.depth + 1);
  }
};

bool hasScheme(std::string_view d) {
  if (d.empty() || !((d[0] | 0x20) >= 'a' && (d[0] | 0x20) <= 'z')) return false;
  for (size_t i = 1; i < d.size(); i++) {
    char c = d[i];
    if (c == ':') return true;
    bool ok = ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
              c == '-' || c == '.';
    if (!ok) return false;
  }
  return false;
}

}  // namespace

void Resolve(link& l, std::string_view notePath) {
  std::string_view d = l.dest;
  if (hasScheme(d) || d.starts_with("//")) {
    l.target = targetKind::external;
    return;
  }
  size_t hash = d.find('#');
  if (hash != std::string_view::npos) {
    l.hasFragment = true;
    l.fragment = text::percentDecoded(d.substr(hash + 1));
    d = d.substr(0, hash);
  }
  d = d.substr(0, d.find('?'));
  if (d.empty()) {
    l.path = notePath;
    return;
  }
  std::string path = text::percentDecoded(d);
  std::vector<std::string_view> parts;
  size_t slash = notePath.rfind('/');
  std::string_view folder = slash == std::string_view::npos ? "" : notePath.substr(0, slash);
  auto push = [&](std::string_view p) {
    for (size_t i = 0; i <= p.size();) {
      size_t slash = std::min(p.find('/', i), p.size());
      std::string_view part = p.substr(i, slash - i);
      i = slash + 1;
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        if (parts.empty()) return false;
        parts.pop_back();
      } else {
        parts.push_back(part);
      }
    }
    return true;
  };
  if ((path[0] != '/' && !push(folder)) || !push(path)) {
    l.target = targetKind::aboveRoot;
    return;
  }
  for (std::string_view p : parts) {
    if (!l.path.empty()) l.path.push_back('/');
    l.path.append(p);
  }
}

namespace {

// "#" and "#top" lead to the top of any page, as browsers read fragments.
bool topOfPage(std::string_view fragment) {
  return fragment.empty() || (fragment.size() == 3 && (fragment[0] | 0x20) == 't' &&
                              (fragment[1] | 0x20) == 'o' && (fragment[2] | 0x20) == 'p');
}

}  // namespace

note IndexNote(std::string path, std::string text) {
  note out;
  out.path = std::move(path);
  // Positions count in the text as given, which Parse reads with each CR LF
  // as LF: the lines are the same, their starts may not be.
  std::vector<int64_t> originalStarts = lineStarts(text);
  // Front matter is metadata: its "title: x" is no heading, its links none.
  md::Document doc = md::Parse(md::BlankFrontMatter(std::move(text)));
  {
    indexer ix(out, std::move(originalStarts), *doc.text);
    const std::string* t = doc.text.get();
    ix.document(
        doc, [t](const char* p) { return static_cast<int64_t>(p - t->data()); }, 0);
    ix.finish();
  }
  for (link& l : out.links) Resolve(l, out.path);
  // Kept for long: without the room the lists grew into.
  out.anchors.shrink_to_fit();
  out.links.shrink_to_fit();
  out.footnoteRefs.shrink_to_fit();
  out.footnoteDefs.shrink_to_fit();
  return out;
}

namespace {

// Each note's entries, on every processor, in the order given.
std::vector<note> indexAll(std::vector<noteText> notes) {
  std::vector<note> done(notes.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < notes.size();)
      done[i] = IndexNote(std::move(notes[i].path), std::move(notes[i].text));
  };
  size_t threads =
      std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), notes.size());
  {
    std::vector<std::jthread> pool;
    try {
      for (size_t t = 1; t < threads; t++) pool.emplace_back(work);
    } catch (const std::system_error&) {
      // No more threads to be had: those running share the work.
    }
    work();
  }
  return done;
}

}  // namespace

Index::Index(std::vector<noteText> notes) : Index(indexAll(std::move(notes))) {}

Index::Index(std::vector<note> notes) {
  for (note& n : notes) {
    auto [it, fresh] = slots_.try_emplace(n.path, static_cast<uint32_t>(notes_.size()));
    if (fresh)
      notes_.push_back(std::move(n));
    else
      notes_[it->second] = std::move(n);
  }
  for (uint32_t s = 0; s < notes_.size(); s++) addBacklinks(s);
}

void Index::Update(std::string path, std::string text) {
  Update(IndexNote(std::move(path), std::move(text)));
}

void Index::Update(note n) {
  auto [it, fresh] = slots_.try_emplace(n.path, static_cast<uint32_t>(notes_.size()));
  if (fresh) {
    notes_.push_back(std::move(n));
  } else {
    dropBacklinks(it->second);
    notes_[it->second] = std::move(n);
  }
  addBacklinks(it->second);
}

void Index::Remove(std::string_view path) {
  auto it = slots_.find(std::string(path));
  if (it == slots_.end()) return;
  uint32_t slot = it->second, last = static_cast<uint32_t>(notes_.size() - 1);
  dropBacklinks(slot);
  slots_.erase(it);
  if (slot != last) {
    // The backlinks name notes by slot: the last note's move with it.
    dropBacklinks(last);
    notes_[slot] = std::move(notes_[last]);
    slots_[notes_[slot].path] = slot;
    addBacklinks(slot);
  }
  notes_.pop_back();
}

const note* Index::Find(std::string_view path) const {
  auto it = slots_.find(std::string(path));
  return it == slots_.end() ? nullptr : &notes_[it->second];
}

void Index::addBacklinks(uint32_t slot) {
  const note& n = notes_[slot];
  for (uint32_t l = 0; l < n.links.size(); l++) {
    if (n.links[l].target != targetKind::local) continue;
    std::vector<ref>& refs = linksTo_[n.links[l].path];
    // Kept in the order of the notes, then of the links.
    auto at = std::upper_bound(refs.begin(), refs.end(), ref{slot, l}, [](ref a, ref b) {
      return a.note != b.note ? a.note < b.note : a.link < b.link;
    });
    refs.insert(at, {slot, l});
  }
}

void Index::dropBacklinks(uint32_t slot) {
  for (const link& l : notes_[slot].links) {
    if (l.target != targetKind::local) continue;
    auto it = linksTo_.find(l.path);
    if (it == linksTo_.end()) continue;
    std::erase_if(it->second, [slot](ref r) { return r.note == slot; });
    if (it->second.empty()) linksTo_.erase(it);
  }
}

std::vector<backlink> Index::LinksTo(std::string_view path) const {
  std::vector<backlink> out;
  auto it = linksTo_.find(std::string(path));
  if (it == linksTo_.end()) return out;
  for (ref r : it->second) out.push_back({&notes_[r.note], &notes_[r.note].links[r.link]});
  return out;
}

std::vector<backlink> Index::LinksTo(std::string_view path, std::string_view anchor) const {
  std::vector<backlink> out = LinksTo(path);
  std::erase_if(
      out, [&](const backlink& b) { return !b.link->hasFragment || b.link->fragment != anchor; });
  return out;
}

lookup DiskLookup(std::filesystem::path root) {
  return [root = std::move(root)](const std::string& path) {
    std::error_code ec;
    std::filesystem::file_status st = std::filesystem::status(root / path, ec);
    if (ec || !std::filesystem::exists(st)) return entry::none;
    return std::filesystem::is_directory(st) ? entry::folder : entry::file;
  };
}

namespace {

// The checks of Check, note by note, with what they share between notes
// made once and only when a note needs it.
class checker {
 public:
  checker(const Index& index, const lookup& exists) : index_(index), exists_(exists) {}

  // Appends n's findings, by position.
  void check(const note& n, std::vector<finding>& out) {
    std::vector<std::pair<int64_t, finding>> found;
    auto add = [&](const position& at, problem kind, std::string message) {
      found.push_back({at.offset, {n.path, at.line, at.column, std::move(message), kind}});
    };
    for (const link& l : n.links) {
      if (l.target == targetKind::external) continue;
      if (l.target == targetKind::aboveRoot) {
        add(l.at, problem::aboveRoot, "link climbs above the workspace root: " + l.dest);
        continue;
      }
      const note* target = index_.Find(l.path);
      if (!target && !holdsNotes(l.path) && exists_(l.path) == entry::none) {
        add(l.at, problem::noSuchFile, "no such file or folder: " + l.dest);
        continue;
      }
      if (target && l.hasFragment && !topOfPage(l.fragment) &&
          !anchorsOf(target).contains(l.fragment))
        add(l.at, problem::noSuchAnchor,
            "no anchor \"" + l.fragment + "\" in " +
                (target == &n ? std::string("this note") : target->path));
    }
    std::unordered_map<std::string_view, const footnote*> defined;
    for (const footnote& d : n.footnoteDefs) {
      auto [it, fresh] = defined.try_emplace(d.label, &d);
      if (!fresh)
        add(d.at, problem::footnoteRedefined,
            "footnote [^" + d.label + "] defined again (first on line " +
                std::to_string(it->second->at.line) + ")");
    }
    for (const footnote& r : n.footnoteRefs)
      if (!defined.contains(r.label))
        add(r.at, problem::footnoteUndefined, "footnote [^" + r.label + "] has no definition");
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& f : found) out.push_back(std::move(f.second));
  }

 private:
  // The folders that hold notes exist, whatever lookup says.
  bool holdsNotes(std::string_view path) {
    if (!folders_) {
      folders_.emplace();
      folders_->insert("");
      for (const note& n : index_.Notes())
        for (size_t s = n.path.find('/'); s != std::string::npos; s = n.path.find('/', s + 1))
          folders_->insert(std::string_view(n.path).substr(0, s));
    }
    return folders_->contains(path);
  }

  const std::unordered_set<std::string_view>& anchorsOf(const note* n) {
    auto [it, fresh] = anchorSets_.try_emplace(n);
    if (fresh)
      for (const anchor& a : n->anchors) it->second.insert(a.name);
    return it->second;
  }

  const Index& index_;
  const lookup& exists_;
  std::optional<std::unordered_set<std::string_view>> folders_;
  std::unordered_map<const note*, std::unordered_set<std::string_view>> anchorSets_;
};

}  // namespace

std::vector<finding> Check(const Index& index, const lookup& exists) {
  checker c(index, exists);
  std::vector<finding> out;
  for (const note& n : index.Notes()) c.check(n, out);
  return out;
}

std::vector<finding> Check(const Index& index, const lookup& exists, std::string_view path) {
  std::vector<finding> out;
  if (const note* n = index.Find(path)) checker(index, exists).check(*n, out);
  return out;
}

std::vector<std::expected<noteText, finding>> ReadNotes(const std::filesystem::path& root,
                                                        std::span<const std::string> paths) {
  std::vector<std::expected<noteText, finding>> out;
  out.reserve(paths.size());
  for (const std::string& path : paths) {
    std::error_code ec;
    std::string text;
    if (std::filesystem::is_directory(root / path, ec)) {
      ec = std::make_error_code(std::errc::is_a_directory);
    } else {
      errno = 0;
      std::ifstream f(root / path, std::ios::binary);
      char buf[1 << 16];
      while (f && f.read(buf, sizeof buf).gcount() > 0)
        text.append(buf, static_cast<size_t>(f.gcount()));
      if (!f.is_open() || f.bad())
        ec = std::error_code(errno ? errno : EIO, std::generic_category());
    }
    if (ec)
      out.push_back(std::unexpected(finding{path, 0, 0, "cannot read: " + ec.message(), problem::unreadable}));
    else
      out.push_back(noteText{path, std::move(text)});
  }
  return out;
}

}  // namespace quill::noteindex
