// A compact text form of a block tree for tests, and a table-driven check
// built on it. One token per block, leaf lines in quotes, children in braces:
// «> a» then «b» gives quote{para["a" "b"]}.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/notes/markdown/internal/block.h"
#include "core/notes/markdown/internal/format_inline.h"

namespace quill::markdown {

inline void dumpNode(const node& n, std::string& out);

// A node's lines as a vector, to compare with one.
inline std::vector<std::string_view> lines(lineSpan l) { return {l.begin(), l.end()}; }

inline void dumpLines(const lineList& lines, std::string& out) {
  out += '[';
  for (size_t i = 0; i < lines.size(); i++) {
    if (i) out += ' ';
    out += '"';
    out += lines[i];
    out += '"';
  }
  out += ']';
}

inline void dumpKids(const node& n, std::string& out) {
  for (size_t i = 0; i < n.kids.size(); i++) {
    if (i) out += ' ';
    dumpNode(*n.kids[i], out);
  }
}

inline void dumpNode(const node& n, std::string& out) {
  switch (n.kind) {
    case kindDocument:
      dumpKids(n, out);
      return;
    case kindBlockQuote:
      out += "quote";
      break;
    case kindList:
      out += "list(";
      if (n.ordered) out += std::to_string(n.start);
      out += n.delim;
      out += n.tight ? " tight)" : " loose)";
      break;
    case kindItem:
      out += "item";
      if (n.task) out += "(task" + std::to_string(n.task) + ")";
      break;
    case kindParagraph:
      out += "para";
      break;
    case kindHeading:
      out += "h" + std::to_string(n.level);
      break;
    case kindCodeBlock:
      out += n.fenced ? "fence(" + std::string(n.info) + ")" : "code";
      break;
    case kindThematicBreak:
      out += "hr";
      return;
    case kindHTMLBlock:
      out += "html" + std::to_string(n.htmlType);
      break;
    case kindUnknown: {
      const char* names[] = {"?", "footnote", "refdef", "math", "colon"};
      out += names[n.ukind < 5 ? n.ukind : 0];
      break;
    }
    case kindTable:
      out += "table(";
      for (auto a : n.align) out += std::string(a) + ",";
      out += std::string(n.header) + ")";
      break;
  }
  if (isContainer(n.kind)) {
    out += '{';
    dumpKids(n, out);
    out += '}';
  } else {
    dumpLines(n.lines, out);
  }
}

inline std::string dumpTree(const node& doc) {
  std::string out;
  dumpNode(doc, out);
  return out;
}

// The tree of a parsed note with its presentation left out, as one text:
// what formatting must keep. Left out are line numbers, list markers and
// their spacing, fence characters, lengths and offsets, fenced versus
// indented code, setext versus ATX, and how paragraph, heading and cell text
// is typed; that text counts by the structural dump of the inline trees
// Parse attached. Written apart from sameMeaning, so that a hole in either
// shows as a disagreement.
inline void dumpMeaning(const node& n, std::string& out) {
  out += KindName(n.kind);
  switch (n.kind) {
    case kindList:
      out += n.ordered ? "(ordered " + std::to_string(n.start) : std::string("(bullet");
      out += n.tight ? " tight)" : " loose)";
      break;
    case kindItem:
      out += "(task" + std::to_string(n.task) + ")";
      break;
    case kindHeading:
      out += "(" + std::to_string(n.level) + ")";
      [[fallthrough]];
    case kindParagraph:
      out += "[" + InlineDump(n.inlines) + "]";
      break;
    case kindCodeBlock:
      out += "(" + std::string(n.info) + ")";
      dumpLines(n.lines, out);
      break;
    case kindHTMLBlock:
      out += "(" + std::to_string(n.htmlType) + ")";
      dumpLines(n.lines, out);
      break;
    case kindUnknown:
      out += "(" + std::string(UnknownKindName(n.ukind)) + " " + std::to_string(n.ucount) + ")";
      dumpLines(n.lines, out);
      break;
    case kindTable: {
      out += "(";
      for (auto a : n.align) out += std::string(a) + ",";
      out += std::to_string(n.lines.size()) + " rows)";
      tableReader cells(n);
      for (size_t r = 0; r < cells.rows(); r++) {
        out += "[";
        for (inlList c : cells.row(r)) out += "|" + InlineDump(c);
        out += "]";
      }
      break;
    }
    default:
      break;
  }
  if (n.kids.empty()) return;
  out += '{';
  for (size_t i = 0; i < n.kids.size(); i++) {
    if (i) out += ' ';
    dumpMeaning(*n.kids[i], out);
  }
  out += '}';
}

inline std::string dumpMeaning(const node& doc) {
  std::string out;
  dumpMeaning(doc, out);
  return out;
}

// A text and the dump of its tree, parsed at depth 0.
struct treeCase {
  std::string text;
  std::string want;
};

inline void expectTrees(const std::vector<treeCase>& cases) {
  for (const auto& c : cases) {
    auto doc = parseBlocks(c.text, 0);
    EXPECT_EQ(dumpTree(*doc), c.want) << "input: " << c.text;
  }
}

}  // namespace quill::markdown
