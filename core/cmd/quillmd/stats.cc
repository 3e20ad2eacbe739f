/*
 * Counts the block and inline nodes of a full parse by kind and prints one JSON object, one member
 * per kind name, with zero counts included.
 */
#include "core/cmd/quillmd/quillmd.h"
#include "core/notes/markdown/markdown.h"

namespace quillmd {

using namespace quill::markdown;

namespace {

// Sized as the last kind plus one, so k covers every kind from 0 up to kindTable.
constexpr int blockKinds = kindTable + 1;
constexpr int inlineKinds = inlSoftBreak + 1;

struct tally {
  int64_t blocks[blockKinds] = {};
  int64_t inlines[inlineKinds] = {};

  // Walk is handed this tally, and each overload counts one node by its kind.
  void operator()(const node& n) { blocks[n.kind]++; }
  void operator()(const inl& n) { inlines[n.kind]++; }
};

}  // namespace

int runStats(const std::vector<std::string>& args, const io& s) {
  std::expected<std::string, int> text = readInput(args, s);
  if (!text) return text.error();
  Document d = Parse(std::move(*text));
  tally t;
  Walk(*d.root, t);
  json::Object blocks, inlines;
  for (int k = 0; k < blockKinds; k++)
    blocks[std::string(KindName(static_cast<nodeKind>(k)))] = t.blocks[k];
  for (int k = 0; k < inlineKinds; k++)
    inlines[std::string(KindName(static_cast<inlKind>(k)))] = t.inlines[k];
  return print(s, json::write(json::Object{{"blocks", blocks}, {"inlines", inlines}}));
}

}  // namespace quillmd
