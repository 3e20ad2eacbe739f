// The last two phases of an inline parse. Both walk the marks in order, as a
// stream of text, leaves, and containers that open and close:
// - shape counts the children of each container (and of the tree), and stops
//   at a container nested deeper than the limit;
// - build then takes each list of siblings in one piece of the store and
//   writes every node once, in its place, so that a tree costs its nodes and
//   nothing more, and no node is moved or split after it is made.
#include <algorithm>
#include <string>

#include "core/notes/markdown/internal/inline.h"
#include "core/notes/markdown/internal/inline_parser.h"
#include "core/notes/markdown/internal/work.h"

namespace quill::markdown {

opening inlParser::openingOf(uint32_t at, const mark& run) {
  match& m = scratch.matches[at];
  inlKind kind = run.delim == '~' ? inlStrike : m.use == 1 ? inlEmph : inlStrong;
  return {kind, run.delim, static_cast<int8_t>(m.use), nullptr, &m.kids};
}

// The marks as the tree they stand for. A run closes the containers that
// end at it (innermost first), keeps what is left of it as text, and opens
// its own (outermost first): its closers took characters from its start,
// its openers from its end. Returns false when v refused to open one.
template <class Visit>
bool inlParser::walk(Visit& v) {
  records<match>& matches = scratch.matches;
  size_t at = 0;  // the first byte no node covers yet
  for (size_t i = 0; i < marks.size(); i++) {
    mark& m = marks[i];
    work::count(work::nodes);
    if (at < m.beg) v.text(at, m.beg);
    switch (m.kind) {
      case markRun: {
        for (uint32_t k = 0; k < m.closes; k++) v.close();
        offset opened = 0;
        for (uint32_t j = m.outermost; j != none; j = matches[j].inner) {
          work::count(work::nodes);
          opened += matches[j].use;
        }
        if (m.unmatched) v.text(m.end - opened - m.unmatched, m.end - opened);
        for (uint32_t j = m.outermost; j != none; j = matches[j].inner)
          if (!v.open(openingOf(j, m))) return false;
        break;
      }
      case markOpen:
        v.text(m.beg, m.end);
        break;
      case markLink:
        if (!v.open(
                opening{m.delim == '!' ? inlImage : inlLink, 0, 0, scratch.links[m.link], &m.kids}))
          return false;
        break;
      case markClose:
        v.close();
        break;
      case markSplit:
        break;
      default:
        v.leaf(m);
        break;
    }
    at = m.end;
    v.passed(i);
  }
  if (at < input.size()) v.text(at, input.size());
  return true;
}

namespace {

// Counts children into the matches and link marks, and the tree's own.
struct shaper {
  uint32_t* counts[maxInlineDepth + 1];
  int depth = 0;

  void text(size_t, size_t) { ++*counts[depth]; }
  void leaf(const mark&) { ++*counts[depth]; }
  bool open(const opening& o) {
    ++*counts[depth];
    if (depth == maxInlineDepth) return false;
    *o.kids = 0;
    counts[++depth] = o.kids;
    return true;
  }
  void close() { depth--; }
  void passed(size_t) {}
};

// Drops one space at each end of a code span's content that begins and ends
// with one, unless it is all spaces.
std::string_view stripOneSpace(std::string_view c) {
  if (c.size() >= 2 && c.front() == ' ' && c.back() == ' ' &&
      c.find_first_not_of(' ') != std::string_view::npos)
    return c.substr(1, c.size() - 2);
  return c;
}

}  // namespace

// Writes the nodes, each list of siblings into the piece shape sized for it.
struct inlBuilder {
  struct frame {
    inl* container;
    inl* next;  // where the next child goes
    int16_t deepest;
  };
  inlParser& p;
  frame frames[maxInlineDepth + 1];
  int depth = 0;

  static void leaf(inl& n, inlKind kind, std::string_view src, const inlAux* aux = nullptr) {
    n.kind = kind;
    n.marker = 0;
    n.multiline = false;
    n.n = 0;
    n.depth = 0;
    inlAccess::setSource(n, src, aux);
  }
  static void text(inl& n, std::string_view src) { leaf(n, inlText, src); }

  inl* place() {
    work::count(work::nodes);
    return frames[depth].next++;
  }
  std::string_view bytes(size_t from, size_t to) const { return p.input.substr(from, to - from); }

  void text(size_t from, size_t to) { text(*place(), bytes(from, to)); }
  void leaf(const mark& m) {
    inl& n = *place();
    std::string_view whole = bytes(m.beg, m.end);
    switch (m.kind) {
      case markCode:
        code(n, whole);
        break;
      case markAutolink:
        leaf(n, inlAutolink, whole, aux(whole.substr(1, whole.size() - 2)));
        break;
      case markMail:
        leaf(n, inlAutolink, whole,
             aux(p.store.keep("mailto:" + std::string(whole.substr(1, whole.size() - 2)))));
        break;
      case markSoftBreak:
        leaf(n, inlSoftBreak, {});
        break;
      case markHardBreak:
        leaf(n, inlHardBreak, {});
        n.n = m.delim == '\\' ? 1 : 2;
        break;
      default:
        leaf(n, inlHTML, whole);
        break;
    }
  }
  bool open(const opening& o) {
    inl& c = *place();
    inl* kids = *o.kids ? p.store.nodes(*o.kids) : nullptr;
    c.kind = o.kind;
    c.marker = o.marker;
    c.multiline = false;
    c.n = o.n;
    inlAccess::setKids(c, kids, *o.kids, o.aux);
    frames[++depth] = {&c, kids, 0};
    return true;
  }
  void close() {
    frame& f = frames[depth--];
    f.container->depth = static_cast<int16_t>(f.deepest + 1);
    frames[depth].deepest = std::max(frames[depth].deepest, f.container->depth);
  }
  // The marks of a long text go as soon as the build is past them.
  void passed(size_t i) {
    if ((i & (records<mark>::chunkSize - 1)) == 0) p.marks.releaseBelow(i);
  }

  const inlAux* aux(std::string_view dest) {
    inlAux* a = p.store.newAux();
    a->dest = dest;
    return a;
  }
  // A code span's content loses one space at each end (stripOneSpace); a
  // line feed in it reads as a space, and in a table cell "\|" as "|".
  void code(inl& n, std::string_view whole) {
    size_t k = whole.find_first_not_of('`');
    std::string_view content = whole.substr(k, whole.size() - 2 * k);
    bool multiline = content.find('\n') != std::string_view::npos;
    bool pipes = p.cell && content.find("\\|") != std::string_view::npos;
    inlAux* a = p.store.newAux();
    leaf(n, inlCode, whole, a);
    n.multiline = multiline;
    if (!multiline && !pipes) {
      a->text = stripOneSpace(content);
      return;
    }
    std::string joined(content);
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    std::string_view v = stripOneSpace(joined);
    std::string text;
    text.reserve(v.size());
    for (size_t i = 0; i < v.size(); i++) {
      if (pipes && v[i] == '\\' && i + 1 < v.size() && v[i + 1] == '|') continue;
      text.push_back(v[i]);
    }
    a->text = p.store.keep(text);
  }
};

inlList wholeAsText(inlStore& store, std::string_view input) {
  inl* text = store.nodes(1);
  inlBuilder::text(*text, input);
  return inlAccess::list(text, 1);
}

std::optional<uint32_t> inlParser::shape() {
  uint32_t top = 0;
  shaper s;
  s.counts[0] = &top;
  if (!walk(s)) return std::nullopt;
  return top;
}

inlList inlParser::build(uint32_t top) {
  inl* nodes = top ? store.nodes(top) : nullptr;
  inlBuilder b{*this, {}, 0};
  b.frames[0] = {nullptr, nodes, 0};
  walk(b);
  return inlAccess::list(nodes, top);
}

}  // namespace quill::markdown
