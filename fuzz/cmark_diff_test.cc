// Differential test of the block structure against cmark. Random documents
// are generated from a grammar of block constructs, parsed by both, and the
// two trees compared in one common text form after mapping what this dialect
// does differently on purpose.
//
// Differences of the dialect, and how the test meets each:
//
//   * Setext headings are joined into one line (words separated by a blank):
//     cmark's soft breaks inside a heading count as a blank.
//   * Link reference definitions stay in the tree as blocks of their own;
//     cmark consumes them. Our definition blocks are dropped before comparing.
//     A definition is only split off when the rest still reads as a paragraph
//     on its own; definitions left at the start of a paragraph are removed
//     from its text before comparing. Definition blocks count as children: a
//     list item holding only definitions is not empty here and goes on after
//     a blank line, where cmark's ends; inside containers the grammar
//     follows definitions with words.
//   * Tables: cmark reads a table as paragraph text. A table, together with
//     the paragraph whose last line became its header, is compared as one
//     paragraph whose text is not compared (the delimiter row is not kept);
//     cmark's paragraphs holding "|" (only table lines hold it) likewise. A
//     table ends at lines that open blocks which cannot interrupt a
//     paragraph, so the grammar ends every table with a blank line.
//   * Footnote definitions, math blocks and colon fences are kept verbatim;
//     cmark reads their lines as one paragraph. They compare as a paragraph
//     of their trimmed lines. Their content is plain words without blank
//     lines, and a blank line follows each: after their end marker the next
//     line starts a new block here but continues cmark's paragraph. A
//     footnote also takes indented lines after a blank line, so a line of
//     words follows its blank line.
//   * Paragraph text is compared as text; the grammar writes no inline
//     markup but "[a]" (and fence lines, which may end up in a paragraph).
//     A paragraph or heading holding a code span (or here a backtick) is
//     compared without its text. Heading text is compared with runs of
//     blanks as one: a setext heading's lines are joined trimmed, where
//     cmark's raw HTML across them keeps line feeds and indentation.
//   * Nothing is decoded: backslash escapes and entities stay as typed. Our
//     text is compared after removing the escapes and decoding the few
//     entities the grammar writes. Fence info strings are plain words.
//   * HTML block type 6 knows the tag "search", which cmark 0.30 does not;
//     the grammar does not write it. HTML blocks keep their lines with
//     leading tabs expanded and trailing blanks removed; both sides are
//     compared with runs of spaces and tabs shown as one blank.
//   * A blank line marks the block it continues and every enclosing block as
//     ending blank, as the CommonMark reference parser does; cmark clears the
//     mark on the enclosing blocks, and a list then sees a block quote in it
//     as not ending blank. Lists holding a block quote are compared without
//     their tight flag.
//   * cmark lets a blank line continue a thematic break, so a blank line
//     after one never makes a list loose; here it does. Lists holding a
//     thematic break are compared without their tight flag too.
//   * cmark measures a fence's indentation in bytes where a tab is partly
//     used before it (after "> ", say), here it is columns; the lines of
//     fences get prefixes of spaces only (strict lines).
//   * cmark tests a list item's indentation before testing for a blank line;
//     here, as in the CommonMark reference parser, a blank line is tested
//     first. So cmark continues an empty item over a blank line indented to
//     the item's content column, where here any blank line ends it (the
//     grammar writes such lines empty, settleBlanks); and a blank line in a
//     fenced code block inside an item keeps, in cmark, its spaces beyond the
//     item's content column. Code text is compared with blank lines empty.
//   * Nesting stops at 16 levels; the grammar stays well below.
#include <gtest/gtest.h>

#include <cmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/notes/markdown/internal/block_refdef.h"
#include "core/notes/markdown/markdown.h"
#include "fuzz/notegen.h"

namespace {

using namespace quill::markdown;

// ---- The common form -------------------------------------------------------

// Text with runs of spaces and tabs as one blank, each line trimmed, and
// trailing empty lines dropped.
std::string squeeze(std::string_view s) {
  std::string out, line;
  auto endLine = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
    line.clear();
  };
  for (char c : s) {
    if (c == '\n') {
      endLine();
    } else if (c == ' ' || c == '\t') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  if (!line.empty()) endLine();
  while (out.size() >= 2 && out.ends_with("\n\n")) out.pop_back();
  return out;
}

// Code text with every line of only spaces and tabs made empty.
std::string blankLinesEmpty(std::string_view s) {
  std::string out;
  for (std::string_view l : splitLines(s)) {
    if (!isBlank(l)) out += l;
    out += '\n';
  }
  return out;
}

// Quoted so that a mismatch is readable in the test output.
std::string quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '"' || c == '\\')
      out += {'\\', c};
    else
      out += c;
  }
  return out + "\"";
}

// Our raw text as cmark would decode it: backslash escapes removed and the
// entities that the grammar writes decoded.
std::string decoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '\\' && i + 1 < s.size() && isASCIIPunct(s[i + 1])) {
      out += s[++i];
    } else if (s.substr(i).starts_with("&amp;")) {
      out += '&';
      i += 4;
    } else if (s.substr(i).starts_with("&lt;")) {
      out += '<';
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string joined(lineSpan lines, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < lines.size(); i++) {
    if (i) out += sep;
    out += trimST(lines[i]);
  }
  return out;
}

// ---- Our tree --------------------------------------------------------------

void ours(const node& n, std::string& out);

// See the differences above: cmark's tight flag differs around these.
bool tightUnsure(const node& n) {
  for (const auto& k : n.kids)
    if (k->kind == kindBlockQuote || k->kind == kindThematicBreak || tightUnsure(*k)) return true;
  return false;
}

void oursKids(const node& n, std::string& out) {
  for (size_t i = 0; i < n.kids.size(); i++) {
    const node& k = *n.kids[i];
    if (k.kind == kindUnknown && k.ukind == unknownRefDef) continue;
    // A paragraph whose last line became a table's header is one paragraph
    // with the table for cmark.
    if (k.kind == kindParagraph && !blockStore::work(&k).lastLineBlank && i + 1 < n.kids.size() &&
        n.kids[i + 1]->kind == kindTable)
      continue;
    ours(k, out);
  }
}

void ours(const node& n, std::string& out) {
  switch (n.kind) {
    case kindDocument:
      oursKids(n, out);
      return;
    case kindBlockQuote:
      out += "quote{";
      oursKids(n, out);
      out += "}";
      return;
    case kindList:
      out += n.ordered ? "olist(" + std::to_string(n.start) + n.delim : std::string("blist(");
      out += tightUnsure(n) ? "){" : n.tight ? " tight){" : " loose){";
      oursKids(n, out);
      out += "}";
      return;
    case kindItem:
      out += "item{";
      oursKids(n, out);
      out += "}";
      return;
    case kindParagraph: {
      // Definitions left in a paragraph (the rest would not read as a
      // paragraph on its own) are gone from cmark's.
      blockStore store;
      refDefs split = extractRefDefs(store, n.lines);
      std::string text = joined(split.defs.empty() ? lineSpan(n.lines) : split.rest, "\n");
      out += text.find('|') != text.npos   ? "para(table)"
             : text.find('`') != text.npos ? "para(code)"
                                           : "para" + quote(decoded(text));
      break;
    }
    case kindHeading:
      out += "h" + std::to_string(n.level) +
             (n.lines[0].find('`') != std::string_view::npos ? "(code)"
                                                             : quote(squeeze(decoded(n.lines[0]))));
      break;
    case kindCodeBlock: {
      std::string lit;
      for (auto l : n.lines) lit += std::string(l) + "\n";
      out += "code(" + std::string(n.info) + ")" + quote(blankLinesEmpty(lit));
      break;
    }
    case kindThematicBreak:
      out += "hr";
      break;
    case kindHTMLBlock: {
      std::string lit;
      for (auto l : n.lines) lit += std::string(l) + "\n";
      out += "html" + quote(squeeze(lit));
      break;
    }
    case kindUnknown:
      out += "para" + quote(decoded(joined(n.lines, "\n")));
      break;
    case kindTable:
      out += "para(table)";
      break;
  }
  out += " ";
}

// ---- cmark's tree ----------------------------------------------------------

// The text of an inline tree, soft and hard breaks as `brk`.
void inlineText(cmark_node* n, std::string_view brk, std::string& out) {
  for (cmark_node* c = cmark_node_first_child(n); c; c = cmark_node_next(c)) {
    switch (cmark_node_get_type(c)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
      case CMARK_NODE_HTML_INLINE:
        out += cmark_node_get_literal(c);
        break;
      case CMARK_NODE_LINK:  // only shortcut references to generated definitions
        out += '[';
        inlineText(c, brk, out);
        out += ']';
        break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK:
        out += brk;
        break;
      default:
        inlineText(c, brk, out);
    }
  }
}

std::string trimLines(std::string_view s) {
  std::string out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find('\n', start);
    if (end == s.npos) end = s.size();
    if (start) out += '\n';
    out += trimST(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

void theirs(cmark_node* n, std::string& out);

bool hasCode(cmark_node* n) {
  for (cmark_node* c = cmark_node_first_child(n); c; c = cmark_node_next(c))
    if (cmark_node_get_type(c) == CMARK_NODE_CODE || hasCode(c)) return true;
  return false;
}

bool tightUnsure(cmark_node* n) {
  for (cmark_node* c = cmark_node_first_child(n); c; c = cmark_node_next(c)) {
    cmark_node_type t = cmark_node_get_type(c);
    if (t == CMARK_NODE_BLOCK_QUOTE || t == CMARK_NODE_THEMATIC_BREAK || tightUnsure(c))
      return true;
  }
  return false;
}

void theirsKids(cmark_node* n, std::string& out) {
  for (cmark_node* c = cmark_node_first_child(n); c; c = cmark_node_next(c)) theirs(c, out);
}

void theirs(cmark_node* n, std::string& out) {
  switch (cmark_node_get_type(n)) {
    case CMARK_NODE_DOCUMENT:
      theirsKids(n, out);
      return;
    case CMARK_NODE_BLOCK_QUOTE:
      out += "quote{";
      theirsKids(n, out);
      out += "}";
      return;
    case CMARK_NODE_LIST:
      if (cmark_node_get_list_type(n) == CMARK_ORDERED_LIST) {
        out += "olist(" + std::to_string(cmark_node_get_list_start(n));
        out += cmark_node_get_list_delim(n) == CMARK_PAREN_DELIM ? ')' : '.';
      } else {
        out += "blist(";
      }
      out += tightUnsure(n) ? "){" : cmark_node_get_list_tight(n) ? " tight){" : " loose){";
      theirsKids(n, out);
      out += "}";
      return;
    case CMARK_NODE_ITEM:
      out += "item{";
      theirsKids(n, out);
      out += "}";
      return;
    case CMARK_NODE_PARAGRAPH: {
      std::string text;
      inlineText(n, "\n", text);
      out += text.find('|') != text.npos                 ? "para(table)"
             : hasCode(n) || text.find('`') != text.npos ? "para(code)"
                                                         : "para" + quote(trimLines(text));
      break;
    }
    case CMARK_NODE_HEADING: {
      std::string text;
      inlineText(n, " ", text);
      std::replace(text.begin(), text.end(), '\n', ' ');  // inside raw HTML
      out += "h" + std::to_string(cmark_node_get_heading_level(n)) +
             (hasCode(n) || text.find('`') != text.npos ? "(code)" : quote(squeeze(text)));
      break;
    }
    case CMARK_NODE_CODE_BLOCK:
      out += "code(" + std::string(cmark_node_get_fence_info(n)) + ")" +
             quote(blankLinesEmpty(cmark_node_get_literal(n)));
      break;
    case CMARK_NODE_THEMATIC_BREAK:
      out += "hr";
      break;
    case CMARK_NODE_HTML_BLOCK:
      out += "html" + quote(squeeze(cmark_node_get_literal(n)));
      break;
    default:
      out += "?";
  }
  out += " ";
}

// ---- The grammar -----------------------------------------------------------

std::string oursDump(const std::string& doc) {
  Document d = Parse(doc);
  std::string out;
  ours(*d.root, out);
  return out;
}

std::string cmarkDump(const std::string& doc) {
  cmark_node* root = cmark_parse_document(doc.data(), doc.size(), CMARK_OPT_DEFAULT);
  std::string out;
  theirs(root, out);
  cmark_node_free(root);
  return out;
}

// The number of documents: 20000 by default, QUILL_CMARK_DIFF_DOCS for a
// longer local run.
int documentCount() {
  const char* env = std::getenv("QUILL_CMARK_DIFF_DOCS");
  return env ? std::atoi(env) : 20000;
}

TEST(CmarkDiff, BlockTreesAgree) {
  int docs = documentCount(), agree = 0, shown = 0;
  for (int seed = 0; seed < docs; seed++) {
    std::string doc = grammar(seed).document();
    std::string a = oursDump(doc), b = cmarkDump(doc);
    if (a == b) {
      agree++;
    } else if (shown++ < 5) {
      ADD_FAILURE() << "seed " << seed << "\ndocument " << quote(doc) << "\nours  " << a
                    << "\ncmark " << b;
    }
  }
  std::printf("cmark differential: %d documents, %d agree\n", docs, agree);
  EXPECT_EQ(agree, docs);
}

// The mapping itself: each difference of the dialect is mapped away on a
// document that shows it.
TEST(CmarkDiff, MappedDifferences) {
  const char* docs[] = {
      "Foo\nbar\n===\n",                       // setext heading joined
      "[a]: /u\n\nb\n",                        // definition kept as a block
      "x\n| a | b |\n|---|---|\n| 1 | 2 |\n",  // table
      "$$\nx y\n$$\n\n::: n\nz\n:::\n",        // verbatim blocks
      "a&amp;b \\# c\n",                       // no decoding
      "<div>\n\tx  y\n</div>\n",               // HTML lines with expanded tabs
  };
  for (const char* d : docs) EXPECT_EQ(oursDump(d), cmarkDump(d)) << quote(d);
}

}  // namespace
