// The HTML renderer: the tree read through the public node types and Walk
// only, written out as it is read. The choices are documented in the HTML
// section of markdown.h.
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/notes/markdown/htmlout/htmlout.h"
#include "core/notes/markdown/htmlout/policy.h"
#include "core/notes/markdown/internal/bytes.h"
#include "core/notes/markdown/internal/work.h"
#include "core/notes/markdown/markdown.h"
#include "core/text/text.h"

namespace quill::markdown {
namespace htmlout {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// How text is copied: repaired (NUL and bad bytes as U+FFFD), escaped as
// well (& < > " as references), or escaped with backslash escapes decoded.
enum textMode { repairing, escaping, decoding };

// Bytes that copyText cannot copy as they are.
struct byteTable {
  bool special[256] = {};
  constexpr byteTable(textMode mode) {
    special[0] = true;
    for (int c = 0x80; c < 256; c++) special[c] = true;
    if (mode != repairing)
      for (unsigned char c : {'&', '<', '>', '"'}) special[c] = true;
    if (mode == decoding) special[(unsigned char)'\\'] = true;
  }
};
constexpr byteTable tables[] = {byteTable(repairing), byteTable(escaping), byteTable(decoding)};

// How many bytes from p on need no change: 16 at a time where the
// processor compares 16 at once.
template <textMode mode>
size_t plainRun(const char* p, size_t n) {
  const byteTable& t = tables[mode];
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i hit = _mm_cmpeq_epi8(v, _mm_setzero_si128());
    if constexpr (mode == decoding) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
    if constexpr (mode != repairing)
      hit = _mm_or_si128(_mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('<')))),
                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
    // The sign bit of each byte marks the bytes of 0x80 and above.
    if (int mask = _mm_movemask_epi8(hit) | _mm_movemask_epi8(v)) return i + __builtin_ctz(mask);
  }
#endif
  while (i < n && !t.special[(unsigned char)p[i]]) i++;
  return i;
}

template <textMode mode>
void copyText(std::string& out, std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    size_t run = i + plainRun<mode>(s.data() + i, n - i);
    out.append(s.data() + i, run - i);
    if (run == n) break;
    i = run;
    char c = s[i];
    if (mode == decoding && c == '\\') {
      if (!isEscape(s, i)) {
        out.push_back('\\');
        i++;
        continue;
      }
      c = s[++i];  // the escaped character, as text
      if (c != '&' && c != '<' && c != '>' && c != '"') {
        out.push_back(c);
        i++;
        continue;
      }
    }
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      case 0:
        out.append(replacement);
        break;
      default: {
        // Characters of several bytes come in runs (words of a script).
        size_t end = i;
        for (text::rune r;
             end < n && (unsigned char)s[end] >= 0x80 && (r = text::decode(s, end)).valid;)
          end += r.len;
        if (end > i) {
          out.append(s.data() + i, end - i);
          i = end;
          continue;
        }
        out.append(replacement);
      }
    }
    i++;
  }
}

}  // namespace

void escape(std::string& out, std::string_view s) { copyText<escaping>(out, s); }
void repair(std::string& out, std::string_view s) { copyText<repairing>(out, s); }

}  // namespace htmlout

// What htmlout::sanitize makes of a fragment standing on its own: with the
// HTML5 parser, or, in a build without one, as text.
std::string SanitizeHTML(std::string_view fragment) {
  std::string out;
  htmlout::sanitize(out, fragment, false);
  return out;
}

namespace {

using htmlout::escape;

// A destination as it stands in href or src: percent-encoded where a URL
// may not hold the byte, & and ' as references, as CommonMark renderers
// write it. Bytes that are not UTF-8 are encoded as U+FFFD.
void appendHref(std::string& out, std::string_view url) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string fixed;
  htmlout::repair(fixed, url);
  for (unsigned char c : fixed) {
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                std::strchr("-_.+!*(),%#@?=;:/$~", c);
    if (c && safe)
      out.push_back(char(c));
    else if (c == '&')
      out.append("&amp;");
    else if (c == '\'')
      out.append("&#x27;");
    else
      out.push_back('%'), out.push_back(hex[c >> 4]), out.push_back(hex[c & 15]);
  }
}

// The destination of a link or image as typed, without the angle brackets
// of the pointy form, escapes decoded.
std::string destination(std::string_view raw) {
  if (raw.size() >= 2 && raw.front() == '<' && raw.back() == '>')
    raw = raw.substr(1, raw.size() - 2);
  return Unescaped(raw);
}

constexpr int maxNoteDepth = 4;

struct footnote {
  std::string body;  // the definition's text without its label, as a note
  int depth;         // nesting of the note it was defined in
  bool referenced = false;
};

// Footnotes of one rendering, shared by the notes nested in it.
struct footnoteTable {
  std::vector<footnote> notes;
  std::unordered_map<std::string, size_t> byLabel;  // the first definition of each
};

// The output so far, handed to the sink in pieces of about this size at
// block boundaries, so that a large note's HTML never sits in memory whole.
constexpr size_t flushSize = 1 << 16;

class renderer {
 public:
  renderer(std::string& out, const htmlSink* sink, const htmlOptions& opt, footnoteTable& fn,
           int depth)
      : out_(&out), sink_(sink), opt_(opt), fn_(fn), depth_(depth) {}

  void note(const Document& doc) {
    // The headings of the note itself carry ids; a nested note's are not
    // among the anchors a link can name (HeadingAnchors).
    if (depth_ == 0) anchors_ = HeadingAnchors(doc);
    collectFootnotes(*doc.root);
    block(*doc.root, false);
  }

  void footnoteSection() {
    if (fn_.notes.empty()) return;
    cr();
    out_->append("<section class=\"footnotes\">\n<ol>\n");
    // Bodies may define footnotes of their own, which join the list.
    for (size_t i = 0; i < fn_.notes.size(); i++) {
      std::string num = std::to_string(i + 1);
      out_->append("<li");
      id(std::string(htmlout::footnoteId) + num);
      out_->append(">\n");
      std::string body = fn_.notes[i].body;
      nested(body, fn_.notes[i].depth + 1);
      if (fn_.notes[i].referenced) {
        out_->append("<a href=\"");
        appendHref(*out_, pageLink(std::string(htmlout::footnoteRefId) + num));
        out_->append("\" class=\"footnote-backref\">\xE2\x86\xA9</a>\n");
      }
      out_->append("</li>\n");
    }
    out_->append("</ol>\n</section>\n");
  }

  // The plain text of inline nodes (an image's alt, the page title).
  void plain(inlList list) {
    for (const inl* i : list) {
      work::count(work::htmlSteps);
      switch (i->kind) {
        case inlText:
          escape(*out_, Unescaped(i->src()));
          break;
        case inlCode:
          escape(*out_, i->codeText());
          break;
        case inlHTML:
          escape(*out_, i->src());
          break;
        case inlAutolink:
          escape(*out_, i->src().substr(1, i->src().size() - 2));
          break;
        case inlHardBreak:
        case inlSoftBreak:
          out_->push_back(' ');
          break;
        default:
          plain(i->kids());
      }
    }
  }

 private:
  std::string* out_;
  const htmlSink* sink_;  // none: the whole output stays in *out_
  const htmlOptions& opt_;
  footnoteTable& fn_;
  int depth_;
  bool rawPass_ = false;                // inside a fragment that goes to the sanitiser
  int8_t task_ = taskNone;              // the next paragraph opens a task item
  bool taskLead_ = false;               // the next text opens a task item: "[x]" and blanks go
  std::vector<headingAnchor> anchors_;  // the note's headings in order; none nested
  size_t nextAnchor_ = 0;

  // The prefix of the ids written here: none inside a fragment on its way
  // to the sanitiser, which writes it before every id of the fragment.
  std::string_view idPrefix() const { return rawPass_ ? std::string_view() : opt_.idPrefix; }

  // An id attribute for name, prefixed.
  void id(std::string_view name) {
    out_->append(" id=\"");
    escape(*out_, idPrefix());
    escape(*out_, name);
    out_->push_back('"');
  }

  // A link to name in this page, prefixed: "#" P name.
  std::string pageLink(std::string_view name) const {
    return std::string("#").append(idPrefix()).append(name);
  }

  // A line feed unless the output is at the start of a line. Output is
  // handed to the sink only at the end of a block, which ends a line.
  void cr() {
    if (!out_->empty() && out_->back() != '\n') out_->push_back('\n');
  }

  void flush() {
    if (sink_ && out_->size() >= flushSize) {
      work::count(work::htmlBytes, out_->size());
      (*sink_)(*out_);
      out_->clear();
    }
  }

  void collectFootnotes(const node& root) {
    Walk(root, [&](const node& b) {
      if (b.kind != kindUnknown || b.ukind != unknownFootnote || b.lines.empty()) return;
      std::string_view first = b.lines[0];
      size_t close = first.find("]:");
      std::string label(first.substr(2, close - 2));
      std::string_view rest = first.substr(close + 2);
      while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
      std::string body(rest);
      for (size_t k = 1; k < b.lines.size(); k++) {
        std::string_view l = b.lines[k];
        size_t cut = 0;
        while (cut < 4 && cut < l.size() && l[cut] == ' ') cut++;
        body.append("\n").append(l.substr(cut));
      }
      fn_.byLabel.try_emplace(label, fn_.notes.size());
      fn_.notes.push_back({std::move(body), depth_});
    });
  }

  // A note inside the note: rendered as one of its own up to maxNoteDepth,
  // deeper shown as text.
  void nested(std::string_view text, int depth) {
    if (depth > maxNoteDepth) {
      out_->append("<pre>");
      escape(*out_, text);
      out_->append("</pre>\n");
      return;
    }
    Document doc = Parse(std::string(text));
    renderer inner(*out_, sink_, opt_, fn_, depth);
    inner.note(doc);
    cr();
  }

  static bool holdsAngle(const lineList& lines) {
    for (std::string_view l : lines)
      if (std::memchr(l.data(), '<', l.size())) return true;
    return false;
  }

  void joinedLines(const lineList& lines, size_t from, size_t to) {
    for (size_t k = from; k < to; k++) {
      if (k > from) out_->push_back('\n');
      escape(*out_, lines[k]);
    }
  }

  void block(const node& b, bool tight) {
    work::count(work::htmlSteps);
    switch (b.kind) {
      case kindDocument:
        for (const node* k : b.kids) {
          block(*k, false);
          flush();
        }
        break;
      case kindBlockQuote:
        cr();
        out_->append("<blockquote>\n");
        for (const node* k : b.kids) block(*k, false);
        cr();
        out_->append("</blockquote>\n");
        break;
      case kindList:
        cr();
        if (!b.ordered)
          out_->append("<ul>\n");
        else if (b.start == 1)
          out_->append("<ol>\n");
        else
          out_->append("<ol start=\"").append(std::to_string(b.start)).append("\">\n");
        for (const node* k : b.kids) block(*k, b.tight);
        cr();
        out_->append(b.ordered ? "</ol>\n" : "</ul>\n");
        break;
      case kindItem:
        cr();
        out_->append("<li>");
        // The checkbox goes into the first paragraph, which still begins
        // with the "[ ]" it was read from.
        task_ = b.task;
        for (const node* k : b.kids) block(*k, tight);
        task_ = taskNone;
        out_->append("</li>\n");
        break;
      case kindParagraph:
        if (!tight) {
          cr();
          out_->append("<p>");
        }
        if (task_ != taskNone) {
          out_->append(task_ == taskDone ? "<input type=\"checkbox\" disabled=\"\" checked=\"\" /> "
                                         : "<input type=\"checkbox\" disabled=\"\" /> ");
          task_ = taskNone;
          taskLead_ = true;
        }
        inlineUnit(b.inlines, holdsAngle(b.lines));
        taskLead_ = false;
        if (!tight) out_->append("</p>\n");
        break;
      case kindHeading: {
        char tag[] = "h1>";
        tag[1] = char('0' + b.level);
        cr();
        out_->append("<").append(tag, 2);
        if (nextAnchor_ < anchors_.size() && anchors_[nextAnchor_].heading == &b) {
          if (!anchors_[nextAnchor_].name.empty()) id(anchors_[nextAnchor_].name);
          nextAnchor_++;
        }
        out_->push_back('>');
        inlineUnit(b.inlines, holdsAngle(b.lines));
        out_->append("</").append(tag).push_back('\n');
        break;
      }
      case kindCodeBlock:
        codeBlock(b);
        break;
      case kindThematicBreak:
        cr();
        out_->append("<hr />\n");
        break;
      case kindHTMLBlock:
        htmlBlock(b);
        break;
      case kindUnknown:
        verbatim(b);
        break;
      case kindTable:
        table(b);
        break;
    }
  }

  void codeBlock(const node& b) {
    cr();
    out_->append("<pre><code");
    std::string_view info = b.info;
    info = info.substr(0, std::min(info.find(' '), info.find('\t')));
    if (!info.empty()) {
      out_->append(" class=\"language-");
      escape(*out_, Unescaped(info));
      out_->push_back('"');
    }
    out_->push_back('>');
    for (std::string_view l : b.lines) {
      escape(*out_, l);
      out_->push_back('\n');
    }
    out_->append("</code></pre>\n");
  }

  void htmlBlock(const node& b) {
    cr();
    switch (opt_.raw) {
      case rawHTML::unsafe:
        for (std::string_view l : b.lines) out_->append(l).push_back('\n');
        break;
      case rawHTML::escape:
        out_->append("<p>");
        joinedLines(b.lines, 0, b.lines.size());
        out_->append("</p>\n");
        break;
      case rawHTML::sanitize: {
        std::string text;
        for (std::string_view l : b.lines) text.append(l).push_back('\n');
        htmlout::sanitize(*out_, text, false, opt_.idPrefix);
        cr();
        break;
      }
    }
  }

  void verbatim(const node& b) {
    const lineList& lines = b.lines;
    switch (b.ukind) {
      case unknownFootnote:
        break;  // in the footnotes section
      case unknownMath: {
        std::string tex;
        for (size_t k = 0; k < lines.size(); k++) {
          if (k) tex.push_back('\n');
          tex.append(lines[k]);
        }
        tex.erase(0, 2);  // the opening "$$"
        size_t end = tex.find_last_not_of(" \t");
        if (end != std::string::npos && end >= 1 && tex.compare(end - 1, 2, "$$") == 0)
          tex.erase(end - 1);
        cr();
        out_->append("<div class=\"math display\">\\[");
        escape(*out_, tex);
        out_->append("\\]</div>\n");
        break;
      }
      case unknownColonFence: {
        std::string_view first = lines[0];
        size_t start = first.find_first_not_of(':');
        std::string_view rest = start == std::string_view::npos ? "" : first.substr(start);
        size_t from = rest.find_first_not_of(" \t");
        rest = from == std::string_view::npos ? "" : rest.substr(from);
        std::string_view name = rest.substr(0, std::min(rest.find(' '), rest.find('\t')));
        // The closing line, when the fence was closed: colons alone.
        size_t end = lines.size();
        if (end >= 2) {
          std::string_view last = lines[end - 1];
          size_t a = last.find_first_not_of(" \t");
          if (a != std::string_view::npos &&
              last.find_first_not_of(':', a) == std::string_view::npos &&
              int64_t(last.size() - a) >= b.ucount)
            end--;
        }
        cr();
        out_->append("<div");
        if (!name.empty()) {
          out_->append(" class=\"");
          escape(*out_, name);
          out_->push_back('"');
        }
        out_->append(">\n");
        std::string inside;
        for (size_t k = 1; k < end; k++) inside.append(lines[k]).push_back('\n');
        nested(inside, depth_ + 1);
        out_->append("</div>\n");
        break;
      }
      default:  // link reference definitions, shown as typed
        cr();
        out_->append("<p>");
        joinedLines(lines, 0, lines.size());
        out_->append("</p>\n");
    }
  }

  void table(const node& b) {
    tableReader cells(b);
    std::span<const inlList> header = cells.row(0);
    size_t width = header.size();
    auto cell = [&](const char* tag, size_t col, inlList content) {
      out_->append("<").append(tag);
      if (col < b.align.size() && b.align[col] != "none")
        out_->append(" align=\"").append(b.align[col]).append("\"");
      out_->append(">");
      inlineUnit(content);
      out_->append("</").append(tag).append(">\n");
    };
    cr();
    out_->append("<table>\n<thead>\n<tr>\n");
    for (size_t c = 0; c < width; c++) cell("th", c, header[c]);
    out_->append("</tr>\n</thead>\n");
    if (cells.rows() > 1) {
      out_->append("<tbody>\n");
      for (size_t r = 1; r < cells.rows(); r++) {
        std::span<const inlList> row = cells.row(r);
        out_->append("<tr>\n");
        for (size_t c = 0; c < width; c++) cell("td", c, c < row.size() ? row[c] : inlList{});
        out_->append("</tr>\n");
      }
      out_->append("</tbody>\n");
    }
    out_->append("</table>\n");
  }

  // The inline content of one paragraph, heading or table cell. Sanitised
  // raw HTML is sanitised together with the markup around it, so that tags
  // in different inline nodes pair up as the browser would pair them.
  // maybeHTML: false when the text holds no "<", so no raw HTML.
  void inlineUnit(inlList list, bool maybeHTML = true) {
    if (opt_.raw != rawHTML::sanitize || rawPass_ || !maybeHTML) return inlines(list);
    bool html = false;
    Walk(list, [&](const inl& i) {
      work::count(work::htmlSteps);
      html |= i.kind == inlHTML;
    });
    if (!html) return inlines(list);
    std::string fragment;
    std::string* saved = out_;
    out_ = &fragment;
    rawPass_ = true;
    inlines(list);
    rawPass_ = false;
    out_ = saved;
    htmlout::sanitize(*out_, fragment, true, opt_.idPrefix);
  }

  bool urlAllowed(std::string_view url, bool image) const {
    return opt_.raw == rawHTML::unsafe || htmlout::safeURL(url, image);
  }

  void inlines(inlList list) {
    for (size_t k = 0; k < list.size(); k++) {
      const inl* i = list[k];
      work::count(work::htmlSteps);
      switch (i->kind) {
        case inlText: {
          // A run of text nodes is one text: "[^1]" may span several.
          size_t end = k + 1;
          while (end < list.size() && list[end]->kind == inlText) end++;
          work::count(work::htmlSteps, end - k);
          if (end == k + 1) {
            text(i->src());
          } else {
            std::string run;
            for (size_t j = k; j < end; j++) run.append(list[j]->src());
            text(run);
          }
          k = end - 1;
          break;
        }
        case inlCode:
          out_->append("<code>");
          escape(*out_, i->codeText());
          out_->append("</code>");
          break;
        case inlHTML:
          if (opt_.raw == rawHTML::escape)
            escape(*out_, i->src());
          else
            out_->append(i->src());  // unsafe, or on its way to the sanitiser
          break;
        case inlAutolink: {
          std::string_view dest = i->destRaw();
          std::string_view shown = i->src().substr(1, i->src().size() - 2);
          if (urlAllowed(dest, false)) {
            out_->append("<a href=\"");
            appendHref(*out_, dest);
            out_->append("\">");
          } else {
            out_->append("<a>");
          }
          escape(*out_, shown);
          out_->append("</a>");
          break;
        }
        case inlEmph:
          wrap("em", i->kids());
          break;
        case inlStrong:
          wrap("strong", i->kids());
          break;
        case inlStrike:
          wrap("del", i->kids());
          break;
        case inlLink: {
          std::string dest = destination(i->destRaw());
          if (dest.size() > 1 && dest[0] == '#') dest = pageLink(std::string_view(dest).substr(1));
          out_->append("<a");
          if (urlAllowed(dest, false)) {
            out_->append(" href=\"");
            appendHref(*out_, dest);
            out_->push_back('"');
          }
          title(i->titleRaw());
          out_->push_back('>');
          inlines(i->kids());
          out_->append("</a>");
          break;
        }
        case inlImage: {
          std::string dest = destination(i->destRaw());
          out_->append("<img");
          if (urlAllowed(dest, true)) {
            out_->append(" src=\"");
            appendHref(*out_, dest);
            out_->push_back('"');
          }
          out_->append(" alt=\"");
          plain(i->kids());
          out_->push_back('"');
          title(i->titleRaw());
          out_->append(" />");
          break;
        }
        case inlHardBreak:
          out_->append("<br />\n");
          break;
        case inlSoftBreak:
          out_->push_back('\n');
          break;
      }
    }
  }

  void wrap(const char* tag, inlList kids) {
    out_->append("<").append(tag).append(">");
    inlines(kids);
    out_->append("</").append(tag).append(">");
  }

  void title(std::string_view raw) {
    if (raw.empty()) return;
    out_->append(" title=\"");
    escape(*out_, Unescaped(raw));
    out_->push_back('"');
  }

  // Text: backslash escapes decoded, "[^label]" of a defined footnote made
  // a link to it.
  void text(std::string_view s) {
    if (taskLead_) {
      taskLead_ = false;
      s.remove_prefix(std::min<size_t>(3, s.size()));
      while (!s.empty() && (s[0] == ' ' || s[0] == '\t')) s.remove_prefix(1);
    }
    if (fn_.byLabel.empty()) return htmlout::copyText<htmlout::decoding>(*out_, s);
    // With footnotes defined, a bracket matters as well as a backslash: the
    // scan jumps from one to the next.
    auto find = [&](char c, size_t from) {
      const void* q = from < s.size() ? std::memchr(s.data() + from, c, s.size() - from) : nullptr;
      return q ? size_t(static_cast<const char*>(q) - s.data()) : s.size();
    };
    size_t done = 0, nextSlash = find('\\', 0), nextBracket = find('[', 0);
    for (size_t i; (i = std::min(nextSlash, nextBracket)) < s.size();) {
      work::count(work::htmlSteps);
      size_t from = i + 1;
      if (i == nextSlash) {
        if (isEscape(s, i)) {
          escape(*out_, s.substr(done, i - done));
          done = i + 1;  // the escaped character starts the next piece
          from = i + 2;
        }
      } else if (i + 1 < s.size() && s[i + 1] == '^') {
        // A label holds no blank and no bracket; the scan stops at the next
        // one, so no byte is looked at more than twice.
        size_t close = i + 2;
        while (close < s.size() && !std::strchr(" \t[]", s[close])) close++;
        work::count(work::htmlSteps, close - i);
        if (close < s.size() && s[close] == ']') {
          auto it = fn_.byLabel.find(std::string(s.substr(i + 2, close - i - 2)));
          if (it != fn_.byLabel.end()) {
            escape(*out_, s.substr(done, i - done));
            footnoteRef(it->second);
            done = from = close + 1;
          }
        }
      }
      if (nextSlash < from) nextSlash = find('\\', from);
      if (nextBracket < from) nextBracket = find('[', from);
    }
    escape(*out_, s.substr(done));
  }

  void footnoteRef(size_t index) {
    std::string num = std::to_string(index + 1);
    footnote& f = fn_.notes[index];
    out_->append("<sup class=\"footnote-ref\"><a href=\"");
    appendHref(*out_, pageLink(std::string(htmlout::footnoteId) + num));
    out_->push_back('"');
    if (!f.referenced) id(std::string(htmlout::footnoteRefId) + num);
    f.referenced = true;
    out_->append(">").append(num).append("</a></sup>");
  }
};

}  // namespace

// The style sheet of a page (htmlOptions::page): the colours in custom
// properties, once for light and once for dark.
constexpr std::string_view pageStyle = R"(<style>
:root{color-scheme:light dark;--fg:#1e2126;--bg:#fdfdfc;--muted:#5b6169;--rule:#d3d7dc;--code:#eef0f3;--link:#1558b0}
@media (prefers-color-scheme:dark){:root{--fg:#e2e4e8;--bg:#16181c;--muted:#a0a6ae;--rule:#3c424a;--code:#262a31;--link:#79aef2}}
body{max-width:45rem;margin:0 auto;padding:2rem 1rem;color:var(--fg);background:var(--bg);font:1rem/1.6 system-ui,-apple-system,"Segoe UI",Roboto,"Noto Sans",Ubuntu,Cantarell,"Helvetica Neue",Arial,sans-serif;overflow-wrap:break-word}
a{color:var(--link)}
h1,h2{padding-bottom:.25em;border-bottom:1px solid var(--rule)}
h1,h2,h3,h4,h5,h6{line-height:1.25;margin:1.5em 0 .6em}
code,kbd,samp,pre{font-family:ui-monospace,"Cascadia Mono","Segoe UI Mono","DejaVu Sans Mono",Menlo,Consolas,monospace;font-size:.9em}
code{padding:.1em .35em;border-radius:4px;background:var(--code)}
pre{padding:.8rem 1rem;border-radius:6px;background:var(--code);overflow:auto;line-height:1.45}
pre code{padding:0;background:none;font-size:inherit}
blockquote{margin:1em 0;padding:0 1em;color:var(--muted);border-left:.25em solid var(--rule)}
table{display:block;max-width:100%;overflow:auto;border-collapse:collapse;margin:1em 0}
th,td{padding:.35em .75em;border:1px solid var(--rule)}
th{background:var(--code)}
hr{border:0;border-top:1px solid var(--rule);margin:2em 0}
img{max-width:100%}
.math.display{overflow:auto}
.footnotes{margin-top:2em;border-top:1px solid var(--rule);color:var(--muted);font-size:.9em}
</style>
)";

void RenderHTML(const Document& doc, const htmlSink& sink, htmlOptions opt) {
  footnoteTable fn;
  std::string out;
  out.reserve(flushSize + flushSize / 2);
  if (opt.page) {
    out.append(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
    if (!opt.title.empty()) {
      escape(out, opt.title);
    } else {
      const node* heading = nullptr;
      Walk(*doc.root, [&](const node& b) {
        if (!heading && b.kind == kindHeading) heading = &b;
      });
      if (heading) renderer(out, nullptr, opt, fn, 0).plain(heading->inlines);
    }
    out.append("</title>\n");
    if (!opt.css.empty() && StylesheetURL(opt.css)) {
      out.append("<link rel=\"stylesheet\" href=\"");
      escape(out, opt.css);
      out.append("\">\n");
    } else {
      out.append(pageStyle);
    }
    out.append("</head>\n<body>\n");
  }
  renderer r(out, &sink, opt, fn, 0);
  r.note(doc);
  r.footnoteSection();
  if (opt.page) out.append("</body>\n</html>\n");
  work::count(work::htmlBytes, out.size());
  if (!out.empty()) sink(out);
}

void HTML(std::string note, const htmlSink& sink, htmlOptions opt) {
  note.erase(0, FrontMatter(note).size());
  RenderHTML(Parse(std::move(note)), sink, opt);
}

std::string HTML(std::string note, htmlOptions opt) {
  std::string out;
  HTML(
      std::move(note), [&](std::string_view piece) { out.append(piece); }, opt);
  return out;
}

}  // namespace quill::markdown
