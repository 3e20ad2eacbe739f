// The raw HTML sanitiser: a fragment parsed by an HTML5 parser (gumbo), so
// that it is read exactly as a browser reads it, then written back from the
// tree with only what the allow-lists keep.
#include <gumbo.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/notes/markdown/htmlout/htmlout.h"
#include "core/notes/markdown/internal/work.h"
#include "core/notes/markdown/markdown.h"

namespace quill::markdown {
namespace htmlout {

namespace {

// What the sanitiser does with an element.
enum class keep : uint8_t {
  no,        // dropped, its content kept in its place
  never,     // dropped with its content (code that would run or style the page)
  phrasing,  // kept, also inside a paragraph
  block,     // kept, but not inside a paragraph
};

struct elementRule {
  keep how = keep::no;
  const char* attrs = "";  // attributes beyond the global ones, each followed by a space
};

// Attributes whose value is a URL, checked by safeURL.
bool isURLAttr(std::string_view name) { return name == "href" || name == "src" || name == "cite"; }

struct ruleTable {
  elementRule rules[GUMBO_TAG_LAST + 1];

  ruleTable() {
    auto set = [&](std::initializer_list<GumboTag> tags, keep how, const char* attrs = "") {
      for (GumboTag t : tags) rules[t] = {how, attrs};
    };
    set({GUMBO_TAG_ABBR,   GUMBO_TAG_B,    GUMBO_TAG_BDI,   GUMBO_TAG_BDO,  GUMBO_TAG_BR,
         GUMBO_TAG_CITE,   GUMBO_TAG_CODE, GUMBO_TAG_DFN,   GUMBO_TAG_EM,   GUMBO_TAG_I,
         GUMBO_TAG_KBD,    GUMBO_TAG_MARK, GUMBO_TAG_RP,    GUMBO_TAG_RT,   GUMBO_TAG_RUBY,
         GUMBO_TAG_S,      GUMBO_TAG_SAMP, GUMBO_TAG_SMALL, GUMBO_TAG_SPAN, GUMBO_TAG_STRIKE,
         GUMBO_TAG_STRONG, GUMBO_TAG_SUB,  GUMBO_TAG_SUP,   GUMBO_TAG_TT,   GUMBO_TAG_U,
         GUMBO_TAG_VAR,    GUMBO_TAG_WBR},
        keep::phrasing);
    set({GUMBO_TAG_A}, keep::phrasing, "href ");
    set({GUMBO_TAG_IMG}, keep::phrasing, "src alt width height ");
    set({GUMBO_TAG_DEL, GUMBO_TAG_INS}, keep::phrasing, "cite datetime ");
    set({GUMBO_TAG_Q}, keep::phrasing, "cite ");
    set({GUMBO_TAG_TIME}, keep::phrasing, "datetime ");
    set({GUMBO_TAG_DIV,        GUMBO_TAG_P,       GUMBO_TAG_H1,      GUMBO_TAG_H2,
         GUMBO_TAG_H3,         GUMBO_TAG_H4,      GUMBO_TAG_H5,      GUMBO_TAG_H6,
         GUMBO_TAG_HR,         GUMBO_TAG_PRE,     GUMBO_TAG_UL,      GUMBO_TAG_DL,
         GUMBO_TAG_DT,         GUMBO_TAG_DD,      GUMBO_TAG_SUMMARY, GUMBO_TAG_FIGURE,
         GUMBO_TAG_FIGCAPTION, GUMBO_TAG_CAPTION, GUMBO_TAG_TABLE,   GUMBO_TAG_THEAD,
         GUMBO_TAG_TBODY,      GUMBO_TAG_TFOOT},
        keep::block);
    set({GUMBO_TAG_BLOCKQUOTE}, keep::block, "cite ");
    set({GUMBO_TAG_OL}, keep::block, "start reversed type ");
    set({GUMBO_TAG_LI}, keep::block, "value ");
    set({GUMBO_TAG_DETAILS}, keep::block, "open ");
    set({GUMBO_TAG_TR}, keep::block, "align ");
    set({GUMBO_TAG_TD, GUMBO_TAG_TH}, keep::block, "align colspan rowspan ");
    set({GUMBO_TAG_COL, GUMBO_TAG_COLGROUP}, keep::block, "span ");
    set({GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE}, keep::never);
  }
};

const ruleTable& rules() {
  static const ruleTable t;
  return t;
}

bool inList(const char* list, std::string_view name) {
  for (const char* p = list; *p;) {
    const char* end = std::strchr(p, ' ');
    if (std::string_view(p, end - p) == name) return true;
    p = end + 1;
  }
  return false;
}

bool allowedAttr(const elementRule& r, std::string_view name, std::string_view value, bool image) {
  if (name == "title" || name == "lang" || name == "dir" || name == "class") return true;
  if (!inList(r.attrs, name)) return false;
  return !isURLAttr(name) || safeURL(value, image && name == "src");
}

// Ids and names: an element whose id or name is "cookie" or "forms"
// shadows that property of document for the page's scripts (DOM
// clobbering). Without a prefix only the footnote links the renderer makes
// keep theirs; with one, the first round writes the prefix before every id,
// <a name> and same-page link, and the later rounds, reading back what the
// first wrote, keep them as they stand.
struct idRule {
  std::string_view prefix;
  bool add;  // the first round
};

// The value an id or <a name> keeps, or false for one dropped.
bool keptId(const idRule& ids, std::string_view name, std::string_view value, std::string& out) {
  if (value.empty()) return false;
  if (ids.prefix.empty()) {
    if (name != "id" || !(value.starts_with("fn-") || value.starts_with("fnref-"))) return false;
    out = value;
  } else {
    out = ids.add ? std::string(ids.prefix).append(value) : std::string(value);
  }
  return true;
}

bool isVoid(GumboTag t) {
  switch (t) {
    case GUMBO_TAG_BR:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_WBR:
    case GUMBO_TAG_COL:
      return true;
    default:
      return false;
  }
}

// Valid UTF-8 as the parser reads it: CR LF and CR as LF, and the
// characters it reads as U+FFFD (controls other than blanks, U+007F to
// U+009F, noncharacters) replaced, so that text taken from the source (a
// comment shown as text) reads back the same.
std::string asParserReads(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  auto byte = [&](size_t k) -> unsigned { return k < s.size() ? (unsigned char)s[k] : 0; };
  size_t done = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned c = byte(i);
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    bool replace;
    if (c < 0x80)
      replace = (c < 0x20 && c != '\t' && c != '\n' && c != '\f') || c == 0x7F;
    else if (c == 0xC2)  // U+0080 to U+009F
      replace = byte(i + 1) <= 0x9F;
    else if (c == 0xEF)  // U+FDD0 to U+FDEF, U+FFFE, U+FFFF
      replace = (byte(i + 1) == 0xB7 && byte(i + 2) >= 0x90 && byte(i + 2) <= 0xAF) ||
                (byte(i + 1) == 0xBF && byte(i + 2) >= 0xBE);
    else if (c >= 0xF0)  // U+1FFFE, U+1FFFF ... U+10FFFF
      replace = (byte(i + 1) & 0x0F) == 0x0F && byte(i + 2) == 0xBF && byte(i + 3) >= 0xBE;
    else
      replace = false;
    if (!replace) {
      i += len;
      continue;
    }
    out.append(s.substr(done, i - done));
    if (c == '\r') {
      out.push_back('\n');
      len = byte(i + 1) == '\n' ? 2 : 1;
    } else {
      out.append("\xEF\xBF\xBD");
    }
    i += len;
    done = i;
  }
  out.append(s.substr(std::min(done, s.size())));
  return out;
}

// Text or an attribute value written so that the parser reads it back as
// it is: escaped, and with no character the parser would replace.
void writeText(std::string& out, std::string_view s) { escape(out, asParserReads(s)); }

// Kept elements nest at most this deep; deeper ones are dropped like
// elements not allowed, which bounds the writer's stack and the reader's.
constexpr size_t maxDepth = 256;

// One round: parse, write back what the allow-lists keep. The walk keeps its
// own stack, so no depth of nesting reaches the C++ stack.
std::string sanitizeOnce(std::string_view fragment, bool phrasing, const idRule& ids) {
  GumboOptions opt = kGumboDefaultOptions;
  opt.fragment_context = GUMBO_TAG_DIV;
  opt.max_errors = 0;
  GumboOutput* parsed = gumbo_parse_with_options(&opt, fragment.data(), fragment.size());
  std::string out;
  out.reserve(fragment.size() + 16);

  struct frame {
    const GumboVector* kids;
    unsigned next;
    GumboTag closeTag;  // GUMBO_TAG_LAST: nothing to close (the element was dropped)
  };
  std::vector<frame> stack;
  stack.push_back({&parsed->root->v.element.children, 0, GUMBO_TAG_LAST});
  size_t openKept = 0;
  while (!stack.empty()) {
    frame& f = stack.back();
    if (f.next == f.kids->length) {
      if (f.closeTag != GUMBO_TAG_LAST) {
        out.append("</").append(gumbo_normalized_tagname(f.closeTag)).push_back('>');
        openKept--;
      }
      stack.pop_back();
      continue;
    }
    const GumboNode* n = static_cast<const GumboNode*>(f.kids->data[f.next++]);
    switch (n->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
        writeText(out, n->v.text.text);
        break;
      case GUMBO_NODE_COMMENT: {
        // A comment hides what the note's author meant to hide; one that
        // never ends would hide the rest of the note, so it shows as text.
        // ("<!--" ends at "-->" or "--!>", "<?" and the other bogus ones at
        // the first ">").
        std::string_view src(n->v.text.original_text.data, n->v.text.original_text.length);
        bool ended = src.starts_with("<!--") ? src.ends_with("-->") || src.ends_with("--!>")
                                             : src.ends_with('>');
        if (!ended) writeText(out, src);
        break;
      }
      case GUMBO_NODE_DOCUMENT:
        break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const GumboElement& e = n->v.element;
        const elementRule& r = rules().rules[e.tag];
        if (r.how == keep::never) break;
        bool kept = n->type == GUMBO_NODE_ELEMENT && e.tag_namespace == GUMBO_NAMESPACE_HTML &&
                    (r.how == keep::phrasing || (r.how == keep::block && !phrasing)) &&
                    openKept < maxDepth;
        if (!kept) {
          stack.push_back({&e.children, 0, GUMBO_TAG_LAST});
          break;
        }
        out.push_back('<');
        out.append(gumbo_normalized_tagname(e.tag));
        for (unsigned i = 0; i < e.attributes.length; i++) {
          const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
          std::string_view name = a->name, value = a->value;
          std::string changed;
          if (name == "id" || (name == "name" && e.tag == GUMBO_TAG_A)) {
            if (!keptId(ids, name, value, changed)) continue;
            value = changed;
          } else if (!allowedAttr(r, name, value, e.tag == GUMBO_TAG_IMG)) {
            continue;
          } else if (ids.add && name == "href" && value.size() > 1 && value[0] == '#') {
            value = changed = std::string("#").append(ids.prefix).append(value.substr(1));
          }
          out.push_back(' ');
          out.append(name).append("=\"");
          writeText(out, value);
          out.push_back('"');
        }
        if (isVoid(e.tag)) {
          out.append(" />");
          break;
        }
        out.push_back('>');
        // The parser drops a line feed right after <pre>; one more keeps
        // a leading line feed of the content.
        if (e.tag == GUMBO_TAG_PRE && e.children.length) {
          const auto* first = static_cast<const GumboNode*>(e.children.data[0]);
          if ((first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE) &&
              first->v.text.text[0] == '\n')
            out.push_back('\n');
        }
        openKept++;
        stack.push_back({&e.children, 0, e.tag});
        break;
      }
    }
  }
  gumbo_destroy_output(&opt, parsed);
  return out;
}

// Whether the elements of a fragment may nest deeper than a page ever
// needs. The HTML parser looks through the open elements at many tags, so
// its time grows with the square of the depth; this scan, which reads tags
// as plainly as a tag scanner can, keeps that cost off notes that nest
// thousands deep. A closing tag closes the same name among the last few
// open ones.
bool nestsTooDeep(std::string_view s) {
  constexpr size_t limit = 512;
  auto alpha = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
      if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    return true;
  };
  std::vector<std::string_view> open;
  for (size_t i = s.find('<'); i != std::string_view::npos; i = s.find('<', i + 1)) {
    bool closing = i + 1 < s.size() && s[i + 1] == '/';
    size_t a = i + 1 + closing, b = a;
    while (b < s.size() && (alpha(s[b]) || (b > a && s[b] >= '0' && s[b] <= '9'))) b++;
    if (b == a) continue;
    std::string_view name = s.substr(a, b - a);
    if (closing) {
      for (size_t k = open.size(), seen = 0; k > 0 && seen < 16; k--, seen++)
        if (same(open[k - 1], name)) {
          open.resize(k - 1);
          break;
        }
      continue;
    }
    bool isVoidName = false;
    for (std::string_view v : {"br", "img", "hr", "wbr", "col", "input", "meta", "link", "area",
                               "base", "embed", "param", "source", "track"})
      isVoidName |= same(v, name);
    if (isVoidName) continue;
    open.push_back(name);
    if (open.size() > limit) return true;
  }
  return false;
}

// Comments and the blanks between them, the raw HTML notes hold most (a
// note's hidden remarks), come out as the blanks alone, as the parser
// would give them, without the parser's start-up cost. Only comments that
// end in the plain way ("-->" or "--!>", not "<!-->" or "<!--->") take
// this path; anything else is left to the parser.
bool commentsOnly(std::string& out, std::string_view s) {
  std::string blanks;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f') {
      blanks.push_back(c);
      i++;
      continue;
    }
    if (!s.substr(i).starts_with("<!--")) return false;
    std::string_view body = s.substr(i + 4);
    if (body.starts_with(">") || body.starts_with("->")) return false;
    size_t end = std::min(body.find("-->"), body.find("--!>"));
    if (end == std::string_view::npos) return false;
    i += 4 + end + (body.substr(end).starts_with("-->") ? 3 : 4);
  }
  out.append(blanks);
  return true;
}

// The fragment shown as text, as the parser reads that text back: a fixed
// point at once.
void asText(std::string& out, std::string_view in, bool phrasing) {
  std::string shown;
  escape(shown, in);
  out.append(sanitizeOnce(shown, phrasing, {}));
}

}  // namespace

void sanitize(std::string& out, std::string_view fragment, bool phrasing,
              std::string_view idPrefix) {
  // The parser reads NUL in text as nothing; as U+FFFD, like the rest of the
  // note's bad bytes, it stays in view.
  work::count(work::sanitizeBytes, fragment.size());
  std::string repaired;
  repair(repaired, fragment);
  std::string in = asParserReads(repaired);
  if (commentsOnly(out, in)) return;
  if (nestsTooDeep(in)) return asText(out, in, phrasing);
  // Writing back a parsed tree can give text that parses to another tree
  // (an element dropped from between two that the parser then nests or
  // moves differently). The rounds go on until one changes nothing, which
  // makes the result a fixed point; a fragment that does not settle is shown
  // as text, which settles at once.
  std::string cur = sanitizeOnce(in, phrasing, {idPrefix, true});
  // Text alone reads back as the same text.
  if (cur.find('<') == std::string::npos) return void(out.append(cur));
  for (int round = 0; round < 4; round++) {
    std::string next = sanitizeOnce(cur, phrasing, {idPrefix, false});
    if (next == cur) {
      out.append(cur);
      return;
    }
    cur = std::move(next);
  }
  asText(out, in, phrasing);
}

}  // namespace htmlout
}  // namespace quill::markdown
