#include "core/cmd/quillmd/quillmd.h"
#include "core/notes/markdown/blockfin.h"
#include "core/notes/markdown/inline.h"
#include "core/notes/markdown/markdown.h"

namespace quillmd {

using namespace quill::markdown;

namespace {

constexpr int blockKinds = kindTable + 1;
constexpr int inlineKinds = inlSoftBreak + 1;

struct tally {
  int64_t blocks[blockKinds] = {};
  int64_t inlines[inlineKinds] = {};
  std::string buf;  // joined paragraph lines, reused

  void addInlines(std::span<inl* const> nodes) {
    for (const inl* n : nodes) {
      inlines[n->kind]++;
      addInlines(n->kids);
    }
  }
  void addText(std::string_view text, bool cell) {
    inlTree t = parseInlines(text, cell);
    addInlines(t.nodes());
  }
  void addBlock(const node& n) {
    blocks[n.kind]++;
    switch (n.kind) {
      case kindParagraph:
        addText(inlineText(n.lines, buf), false);
        break;
      case kindHeading:
        if (!n.lines.empty()) addText(n.lines[0], false);
        break;
      case kindTable:
        for (std::string_view c : splitRow(n.header)) addText(c, true);
        for (std::string_view row : n.lines)
          for (std::string_view c : splitRow(row)) addText(c, true);
        break;
      default:
        break;
    }
    for (const auto& k : n.kids) addBlock(*k);
  }
};

}  // namespace

int runStats(const std::vector<std::string>& args, const io& s) {
  std::expected<std::string, int> text = readInput(args, s);
  if (!text) return text.error();
  Document d = Parse(std::move(*text));
  tally t;
  t.addBlock(*d.root);
  json::Object blocks, inlines;
  for (int k = 0; k < blockKinds; k++) blocks[kindName(static_cast<nodeKind>(k))] = t.blocks[k];
  for (int k = 0; k < inlineKinds; k++)
    inlines[inlineKindName(static_cast<inlKind>(k))] = t.inlines[k];
  return print(s, json::write(json::Object{{"blocks", blocks}, {"inlines", inlines}}));
}

}  // namespace quillmd
