// The raw HTML sanitiser: a fragment parsed by an HTML5 parser (gumbo), so
// that it is read exactly as a browser reads it, then written back from the
// tree with only what the policy (htmlout/policy.h) keeps.
#include <gumbo.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/notes/markdown/htmlout/htmlout.h"
#include "core/notes/markdown/htmlout/policy.h"
#include "core/notes/markdown/internal/work.h"
#include "core/notes/markdown/markdown.h"
#include "core/text/text.h"

namespace quill::markdown {
namespace htmlout {

namespace {

// The policy's element rules by the parser's tag, with whether the
// element is void: one load per element of a fragment.
struct tagTable {
  const elementRule* rules[GUMBO_TAG_LAST + 1] = {};
  bool isVoid[GUMBO_TAG_LAST + 1] = {};

  tagTable() {
    for (const elementRule& r : elements)
      rules[gumbo_tagn_enum(r.name.data(), static_cast<unsigned>(r.name.size()))] = &r;
    for (std::string_view v : voidElements)
      isVoid[gumbo_tagn_enum(v.data(), static_cast<unsigned>(v.size()))] = true;
    // A tag the parser does not know is none of the policy's.
    rules[GUMBO_TAG_UNKNOWN] = nullptr;
    isVoid[GUMBO_TAG_UNKNOWN] = false;
  }
};

const tagTable& tags() {
  static const tagTable t;
  return t;
}

bool allowedAttr(const elementRule& r, std::string_view name, std::string_view value) {
  if (!allowedAttribute(r, name)) return false;
  return !isURLAttribute(name) || safeURL(value, r.name == "img" && name == "src");
}

// Ids and names (the policy's 4.): the first round writes the prefix before
// every id, <a name> and same-page link, and the later rounds, reading back
// what the first wrote, keep them as they stand.
struct idRule {
  std::string_view prefix;
  bool add;  // the first round
};

// The value an id or <a name> keeps, or false for one dropped.
bool keptId(const idRule& ids, std::string_view name, std::string_view value, std::string& out) {
  if (value.empty()) return false;
  if (ids.prefix.empty()) {
    if (name != "id" || !footnoteIdValue(value)) return false;
    out = value;
  } else {
    out = ids.add ? std::string(ids.prefix).append(value) : std::string(value);
  }
  return true;
}

// Valid UTF-8 as the parser reads it: CR LF and CR as LF, and the
// characters it reads as U+FFFD (controls other than blanks, U+007F to
// U+009F, noncharacters) replaced, so that text taken from the source (a
// comment shown as text) reads back the same. s is valid UTF-8 (repaired
// before the first round, the parser's own output after it).
std::string asParserReads(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t done = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned c = (unsigned char)s[i];
    size_t len = 1;
    bool replace;
    if (c < 0x80) {
      replace = (c < 0x20 && c != '\t' && c != '\n' && c != '\f') || c == 0x7F;
    } else {
      text::rune r = text::decode(s, i);
      len = r.len;
      replace = (r.cp >= 0x80 && r.cp <= 0x9F) || (r.cp >= 0xFDD0 && r.cp <= 0xFDEF) ||
                (r.cp & 0xFFFE) == 0xFFFE;
    }
    if (!replace) {
      i += len;
      continue;
    }
    out.append(s.substr(done, i - done));
    if (c == '\r') {
      out.push_back('\n');
      len = i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
    } else {
      out.append("\xEF\xBF\xBD");
    }
    i += len;
    done = i;
  }
  out.append(s.substr(done));
  return out;
}

// Text or an attribute value written so that the parser reads it back as
// it is: escaped, and with no character the parser would replace.
void writeText(std::string& out, std::string_view s) { escape(out, asParserReads(s)); }

// Kept elements nest at most this deep; deeper ones are dropped like
// elements not allowed, which bounds the writer's stack and the reader's.
constexpr size_t maxDepth = 256;

// One round: parse, write back what the policy keeps. The walk keeps its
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
        const elementRule* r = tags().rules[e.tag];
        keep how = r ? r->how : keep::no;
        if (how == keep::never) break;
        bool kept = n->type == GUMBO_NODE_ELEMENT && e.tag_namespace == GUMBO_NAMESPACE_HTML &&
                    (how == keep::phrasing || (how == keep::block && !phrasing)) &&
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
          if (namesElement(r->name, name)) {
            if (!keptId(ids, name, value, changed)) continue;
            value = changed;
          } else if (!allowedAttr(*r, name, value)) {
            continue;
          } else if (ids.add && name == "href" && value.size() > 1 && value[0] == '#') {
            value = changed = std::string("#").append(ids.prefix).append(value.substr(1));
          }
          out.push_back(' ');
          out.append(name).append("=\"");
          writeText(out, value);
          out.push_back('"');
        }
        if (tags().isVoid[e.tag]) {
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
    if (isVoidElement(name)) continue;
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
