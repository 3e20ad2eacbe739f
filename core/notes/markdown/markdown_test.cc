#include "core/notes/markdown/markdown.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "core/notes/markdown/treedump_test.h"

namespace quill::markdown {
namespace {

// Structural promises every tree keeps, whatever the input: all blocks
// closed, parent links right, children allowed by their parent, nesting
// bounded, leaf text inside the input or owned by the document.
void checkTree(const node& doc, std::string_view input) {
  std::vector<const node*> stack{&doc};
  while (!stack.empty()) {
    const node* n = stack.back();
    stack.pop_back();
    ASSERT_FALSE(n->open);
    ASSERT_LE(n->depth, 16);
    for (const auto& k : n->kids) {
      ASSERT_EQ(k->parent, n);
      ASSERT_TRUE(canContain(n->kind, k->kind)) << int(n->kind) << " " << int(k->kind);
      stack.push_back(k.get());
    }
    if (!isContainer(n->kind) && n->kind != kindDocument) {
      ASSERT_TRUE(n->kids.empty());
    }
    for (std::string_view l : n->lines) {
      bool inInput = l.data() >= input.data() && l.data() + l.size() <= input.data() + input.size();
      bool owned = false;
      for (const auto& t : doc.texts)
        owned |= l.data() >= t.data() && l.data() + l.size() <= t.data() + t.size();
      ASSERT_TRUE(inInput || owned || l.empty());
    }
  }
}

TEST(Parse, ReducesCRLF) {
  Document d = Parse("a\r\nb\rc\r\n\r\n- x\r\n");
  EXPECT_EQ(dumpTree(*d.root), "para[\"a\" \"b\rc\"] list(- tight){item{para[\"x\"]}}");
  EXPECT_EQ(*d.text, "a\nb\rc\n\n- x\n");
}

TEST(Parse, DocumentMovesWithItsText) {
  Document d = Parse("short");
  Document moved = std::move(d);
  EXPECT_EQ(dumpTree(*moved.root), R"(para["short"])");
}

TEST(Parse, HostileInputs) {
  std::string quotes(100000, '>');
  std::string quoteLines;
  for (int i = 0; i < 1000; i++) quoteLines += std::string(i, '>') + " x\n";
  std::string lists;
  for (int i = 0; i < 5000; i++) lists += std::string(i % 40, ' ') + "- x\n";
  std::string mixed;
  for (int i = 0; i < 3000; i++) mixed += "> 1. - > * ";
  const std::string inputs[] = {
      quotes,
      quoteLines,
      lists,
      mixed + "x",
      std::string(1 << 20, 'a'),
      std::string(1 << 20, '`'),
      std::string("a\0b\n\0\n> \0", 10),
      "\xff\xfe\n\xc3(\n<\xff>\n[\xff]: \xff",
      "\r\r\r\n\r",
  };
  for (const auto& in : inputs) {
    auto doc = parseBlocks(in, 0);
    checkTree(*doc, in);
  }
  auto doc = parseBlocks(quotes, 0);
  int depth = 0;
  for (const node* n = doc.get(); n->lastChild(); n = n->lastChild()) depth++;
  EXPECT_EQ(depth, 17);  // 16 quotes and the paragraph of the remaining ">"
}

// Random bytes, biased towards the bytes that mean something to the block
// level, for about two seconds. Run it under the sanitizer build.
TEST(Parse, RandomBytes) {
  static const char bytes[] = " \t\n\r\0>-*+_#=~`|:$[]^!<?/\\().x1a9\x80\xff";
  const std::string alphabet(bytes, sizeof bytes - 1);
  std::mt19937 rng(12345);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int runs = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string in(rng() % 400, '\0');
    bool raw = rng() % 4 == 0;
    for (char& c : in) c = raw ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
    auto doc = parseBlocks(in, 0);
    checkTree(*doc, in);
    if (HasFatalFailure()) {
      ADD_FAILURE() << "input: " << testing::PrintToString(in);
      return;
    }
    runs++;
  }
  EXPECT_GT(runs, 0);
}

}  // namespace
}  // namespace quill::markdown
