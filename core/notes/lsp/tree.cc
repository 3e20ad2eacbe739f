// Positions of a note's parts: headings from its parsed tree, with where
// their texts start taken from the index, which has already worked that out
// through container markers and joined setext lines; blocks by their lines;
// inline nodes by the views they keep of their source.
#include "core/notes/lsp/internal/tree.h"

#include <algorithm>
#include <functional>

namespace quill::lsp {

namespace md = quill::markdown;

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// The end of a line's text less trailing blanks, not before from.
size_t trimmedEnd(const document& note, size_t line, size_t from) {
  const std::string& t = note.Text();
  size_t end = note.Lines().LineEnd(t, line);
  while (end > from && blank(t[end - 1])) --end;
  return std::max(end, from);
}

// The last line of the note that holds a character, or the first line of an
// empty note: the line where "the note's end" lies for a section, which a
// final line feed would otherwise push onto an empty line.
size_t lastLine(const document& note) {
  size_t lines = note.Lines().Lines();
  return lines > 1 && note.Text().ends_with('\n') ? lines - 2 : lines - 1;
}

// Whether v lies in the text of the note's tree.
bool inTree(const document& note, std::string_view v) {
  const std::string& t = *note.Tree().text;
  std::less_equal<const char*> le;
  return v.data() && le(t.data(), v.data()) && le(v.data() + v.size(), t.data() + t.size());
}

}  // namespace

size_t HeadingTextEnd(const document& note, size_t from) {
  const std::string& t = note.Text();
  size_t end = trimmedEnd(note, note.Lines().LineOf(from), from);
  size_t run = end;
  while (run > from && t[run - 1] == '#') --run;
  // A closing sequence stands after a blank, or is all the heading holds.
  if (run < end && (run == from || blank(t[run - 1]))) {
    end = run;
    while (end > from && blank(t[end - 1])) --end;
  }
  return end;
}

size_t FrontMatterLines(const document& note) {
  size_t size = md::FrontMatter(note.Text()).size();
  return size ? note.Lines().LineOf(size - 1) + 1 : 0;
}

std::vector<heading> Headings(const document& note, const noteindex::note* entry) {
  std::vector<const md::node*> nodes;
  struct {
    std::vector<const md::node*>& out;
    void operator()(const md::node& b) {
      if (b.kind == md::kindHeading) out.push_back(&b);
    }
  } collect{nodes};
  md::Walk(*note.Tree().root, collect);

  std::vector<int64_t> starts;  // of the headings' texts, by the index
  if (entry)
    for (const noteindex::anchor& a : entry->anchors)
      if (!a.html) starts.push_back(a.at.offset);
  if (starts.size() != nodes.size()) starts.clear();

  const lineMap& lines = note.Lines();
  const size_t text = note.Text().size();
  std::vector<heading> out;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const md::node& b = *nodes[i];
    heading h{b.level,
              md::PlainText(b.inlines),
              FirstLine(note, b),
              static_cast<size_t>(b.endLine - 1),
              0,
              0,
              0};
    if (!starts.empty()) {
      h.textFrom = std::min(static_cast<size_t>(starts[i]), text);
      h.line = std::min(lines.LineOf(h.textFrom), h.lastLine);
    } else {
      h.textFrom = lines.LineStart(h.line);
    }
    if (h.name.find_first_not_of(" \t\n") == std::string::npos) h.name.assign(b.level, '#');
    // A setext heading's text ends on the line above its underline.
    h.textTo = h.lastLine > h.line ? trimmedEnd(note, h.lastLine - 1, h.textFrom)
                                   : HeadingTextEnd(note, h.textFrom);
    out.push_back(std::move(h));
  }

  // Each section ends where the next heading of its level or higher starts;
  // the headings still open at the note's end run to it.
  std::vector<size_t> open;
  const size_t last = lastLine(note);
  for (size_t i = 0; i < out.size(); ++i) {
    while (!open.empty() && out[open.back()].level >= out[i].level) {
      out[open.back()].sectionLastLine = out[i].line - 1;
      open.pop_back();
    }
    open.push_back(i);
  }
  for (size_t i : open) out[i].sectionLastLine = std::max(last, out[i].lastLine);
  return out;
}

namespace {

// A line's text without the blanks and quote markers of its containers.
std::string_view content(const document& note, size_t line) {
  const std::string& t = note.Text();
  size_t from = note.Lines().LineStart(line), to = note.Lines().LineEnd(t, line);
  while (from < to && (blank(t[from]) || t[from] == '>')) ++from;
  while (to > from && blank(t[to - 1])) --to;
  return std::string_view(t).substr(from, to - from);
}

}  // namespace

size_t FirstLine(const document& note, const md::node& b) {
  size_t start = b.startLine > 0 ? static_cast<size_t>(b.startLine - 1) : 0;
  if (b.kind == md::kindTable) return start > 0 ? start - 1 : 0;
  if (b.kind != md::kindHeading || start == 0) return start;
  std::string_view underline = content(note, start);
  if (underline.empty() ||
      underline.find_first_not_of(underline[0] == '=' ? "=" : "-") != std::string_view::npos ||
      (underline[0] != '=' && underline[0] != '-'))
    return start;
  // A setext heading's text is the paragraph above its underline: the lines
  // that hold something, back to the block before it or its container's
  // first line.
  int64_t floor = -1;
  if (const md::node* parent = b.parent) {
    if (parent->kind != md::kindDocument)
      floor = static_cast<int64_t>(FirstLine(note, *parent)) - 1;
    auto after = std::partition_point(parent->kids.begin(), parent->kids.end(),
                                      [&](const md::node* k) { return k->endLine < b.startLine; });
    if (after != parent->kids.begin()) floor = std::max(floor, (*(after - 1))->endLine - 1);
  }
  size_t first = start - 1;
  while (static_cast<int64_t>(first) - 1 > floor && !content(note, first - 1).empty()) --first;
  return first;
}

std::vector<const md::node*> BlocksAt(const document& note, size_t line) {
  std::vector<const md::node*> out;
  const int64_t at = static_cast<int64_t>(line) + 1;
  for (const md::node* b = note.Tree().root; b;) {
    // The first child that ends at the line or after it, if it has begun.
    auto k = std::partition_point(b->kids.begin(), b->kids.end(),
                                  [&](const md::node* k) { return k->endLine < at; });
    const md::node* next =
        k != b->kids.end() && (*k)->startLine >= 1 && FirstLine(note, **k) <= line ? *k : nullptr;
    if (next) out.push_back(next);
    b = next;
  }
  return out;
}

std::optional<std::string_view> InlineSource(const md::inl& i) {
  switch (i.kind) {
    case md::inlHardBreak:
    case md::inlSoftBreak:
      return std::nullopt;
    case md::inlEmph:
    case md::inlStrong:
    case md::inlStrike:
    case md::inlLink:
    case md::inlImage: {
      const char* from = nullptr;
      const char* to = nullptr;
      for (const md::inl* k : i.kids())
        if (std::optional<std::string_view> v = InlineSource(*k)) {
          if (!from) from = v->data();
          to = v->data() + v->size();
        }
      if (i.kind == md::inlLink || i.kind == md::inlImage) {
        std::string_view tail = i.tailSrc();
        if (!tail.data()) return std::nullopt;
        // "[]" with nothing inside: the brackets stand just before the tail.
        if (!from) from = tail.data() - 1;
        from -= i.kind == md::inlLink ? 1 : 2;
        to = tail.data() + tail.size();
      } else {
        if (!from) return std::nullopt;
        from -= i.n;
        to += i.n;
      }
      return std::string_view(from, static_cast<size_t>(to - from));
    }
    default:
      return i.src();
  }
}

inlineText::inlineText(const document& note, const md::node& b) : note_(note) {
  if (b.inlines.empty() || b.lines.empty()) return;
  // The copy starts where the first inline node does, its lines joined by
  // line feeds. Where each line comes from is known only for lines the tree
  // keeps in its text; the copy is checked against them before it is used.
  std::optional<std::string_view> first = InlineSource(*b.inlines[0]);
  if (!first || inTree(note, *first)) return;
  size_t at = 0;
  for (size_t i = 0; i < b.lines.size(); ++i) {
    std::string_view l = b.lines[i];
    if (!inTree(note, l)) return;
    // The paragraph's text ends before the blanks of its last line.
    if (i + 1 == b.lines.size()) l = l.substr(0, l.find_last_not_of(" \t") + 1);
    for (size_t k = 0; k < l.size(); ++k)
      if (first->data()[at + k] != l[k]) return;
    lines_.push_back({at, l});
    at += l.size();
    if (i + 1 < b.lines.size()) {
      if (first->data()[at] != '\n') {
        lines_.clear();
        return;
      }
      ++at;
    }
  }
  copy_ = first->data();
  size_ = at;
}

std::optional<size_t> inlineText::offset(const char* p) const {
  std::less<const char*> before;
  if (!copy_ || before(p, copy_) || before(copy_ + size_, p)) return std::nullopt;
  size_t at = static_cast<size_t>(p - copy_);
  auto l = std::upper_bound(lines_.begin(), lines_.end(), at,
                            [](size_t a, const line& l) { return a < l.at; });
  --l;
  return note_.FromTree(l->source.data() + std::min(at - l->at, l->source.size()));
}

std::optional<std::pair<size_t, size_t>> inlineText::Span(std::string_view v) const {
  if (inTree(note_, v))
    return std::pair{note_.FromTree(v.data()), note_.FromTree(v.data() + v.size())};
  std::optional<size_t> from = offset(v.data()), to = offset(v.data() + v.size());
  if (!from || !to) return std::nullopt;
  return std::pair{*from, *to};
}

}  // namespace quill::lsp
