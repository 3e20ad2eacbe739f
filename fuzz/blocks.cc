// The block parser on arbitrary bytes. Besides running clean under the
// sanitizers, every tree must be well formed: all blocks closed, parent links
// and depths consistent, children only where they may be, no block deeper
// than the nesting limit, and leaf lines shaped as their kind promises.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/notes/markdown/markdown.h"
#include "core/notes/markdown/treedump_test.h"
#include "fuzz/check.h"

using namespace quill::markdown;

static const node* root;  // the tree under test, dumped when a check fails

static void need(bool ok, const char* what) {
  if (!ok) fuzz::broken(what, dumpTree(*root));
}

static void checkLeafLines(const node& n) {
  for (std::string_view l : n.lines) need(l.find('\n') == l.npos, "line holds a line feed");
  switch (n.kind) {
    case kindParagraph:
      need(!n.lines.empty(), "empty paragraph");
      for (std::string_view l : n.lines)
        need(!isBlank(l) && !isSpaceTab(l[0]), "paragraph line blank or indented");
      break;
    case kindHeading:
      need(n.lines.size() == 1 && n.level >= 1 && n.level <= 6, "heading shape");
      break;
    case kindHTMLBlock:
    case kindUnknown:
      need(!n.lines.empty() && !isBlank(n.lines.back()), "verbatim block ends blank");
      for (std::string_view l : n.lines)
        need(l.empty() || !isSpaceTab(l.back()), "verbatim line not right-trimmed");
      break;
    case kindCodeBlock:
      if (!n.fenced) need(!n.lines.empty() && !isBlank(n.lines.back()), "indented code ends blank");
      break;
    case kindTable:
      need(!n.align.empty(), "table without columns");
      break;
    default:
      need(n.lines.empty(), "lines on a block that takes none");
  }
}

static void checkNode(const node& n) {
  need(!blockStore::work(&n).open, "block left open");
  need(n.depth <= 16, "nesting limit exceeded");
  checkLeafLines(n);
  if (n.kind == kindList) need(!n.kids.empty(), "list without items");
  for (const auto& k : n.kids) {
    need(k->parent == &n, "parent link");
    need(canContain(n.kind, k->kind), "child where none may be");
    need(k->depth == n.depth + (isContainer(k->kind) ? 1 : 0), "depth");
    checkNode(*k);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Document d = Parse(std::string(reinterpret_cast<const char*>(data), size));
  root = d.root;
  need(root->kind == kindDocument && root->depth == 0, "root");
  checkNode(*root);
  return 0;
}
