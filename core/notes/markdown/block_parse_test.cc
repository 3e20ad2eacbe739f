/*
 * Checks the block parse end to end: each case parses a text and compares a dump of the tree
 * (expectTrees, dumpTree) or reads node fields directly. It covers line cutting and tabs, the
 * block starters, the nesting limit, blank-line marking, start lines, item and fence fields, and
 * whether lines left unrewritten stay views into the input.
 */
#include "core/notes/markdown/internal/block.h"

#include <gtest/gtest.h>

#include <string>

#include "core/notes/markdown/treedump_test.h"

namespace quill::markdown {
namespace {

TEST(ParseBlocks, LinesAndTabs) {
  // Only line feeds cut lines, so a carriage return stays in the text. Worked tab case ">\t\tfoo":
  // the quote takes '>' and one column of the first tab, leaving it partial at column 2; the next
  // non-space is at column 8, indent 6, so code starts and advances 4 columns, stopping partway
  // through the second tab at column 6; addLine pads that partial tab with 4 - 6 % 4 = 2 spaces,
  // giving "  foo".
  expectTrees({
      {"", ""},
      {"a", R"(para["a"])"},
      {"a\n", R"(para["a"])"},
      {"a\r\n", "para[\"a\r\"]"},
      {"a\rb", "para[\"a\rb\"]"},
      {"\tfoo", R"(code["foo"])"},
      {">\t\tfoo", R"(quote{code["  foo"]})"},
      {"> a\nb", R"(quote{para["a" "b"]})"},
      {"   a  \n \t b", R"(para["a  " "b"])"},
      {"- a\n\tb", R"(list(- tight){item{para["a" "b"]}})"},
      {" -\tfoo", R"(list(- tight){item{para["foo"]}})"},
      {"```\nx\n\n", R"(fence()["x" ""])"},
      {"    a\n\n    b\n\n", R"(code["a" "" "b"])"},
      {"  ```\n   x\n  y\n ```", R"(fence()[" x" "y"])"},
      {"<div>\n\tx  \n\nb", R"(html6["<div>" "    x"] para["b"])"},
      {"<!-- a\n\nb -->\nc", R"(html2["<!-- a" "" "b -->"] para["c"])"},
      {"<!-- a -->\nb", R"(html2["<!-- a -->"] para["b"])"},
      {"<script>\n\nx</SCRIPT>", R"(html1["<script>" "" "x</SCRIPT>"])"},
      {"<div>\na\n\nb", R"(html6["<div>" "a"] para["b"])"},
  });
}

TEST(ParseBlocks, Starters) {
  // Only an ordered list starting at 1 and a non-empty bullet item interrupt a paragraph. An item
  // with five spaces after its marker holds code, and an empty item followed by a blank line ends
  // there.
  expectTrees({
      {"Foo\n---", R"(h2["Foo"])"},
      {"Foo\n***", R"(para["Foo"] hr)"},
      {"Foo\n-", R"(h2["Foo"])"},
      {"Foo\nbar\n===", R"(h1["Foo bar"])"},
      {"Foo\n==\nx", R"(h1["Foo"] para["x"])"},
      {"* * *", "hr"},
      {"- foo\n* bar", R"(list(- tight){item{para["foo"]}} list(* tight){item{para["bar"]}})"},
      {"1. a\n2) b", R"(list(1. tight){item{para["a"]}} list(2) tight){item{para["b"]}})"},
      {"Foo\n2. bar", R"(para["Foo" "2. bar"])"},
      {"Foo\n1. bar", R"(para["Foo"] list(1. tight){item{para["bar"]}})"},
      {"Foo\n+", R"(para["Foo" "+"])"},
      {"Foo\n+ x", R"(para["Foo"] list(+ tight){item{para["x"]}})"},
      {"123456789. x", R"(list(123456789. tight){item{para["x"]}})"},
      {"1234567890. x", R"(para["1234567890. x"])"},
      {"-foo", R"(para["-foo"])"},
      {"-\n  foo", R"(list(- tight){item{para["foo"]}})"},
      {"-\n\n  foo", R"(list(- tight){item{}} para["foo"])"},
      {"-     foo", R"(list(- tight){item{code["foo"]}})"},
      {"#5 bolt", R"(para["#5 bolt"])"},
      {"####### x", R"(para["####### x"])"},
      {"# foo ##", R"(h1["foo"])"},
      {"# foo#", R"(h1["foo#"])"},
      {"### ###", R"(h3[""])"},
      {"#", R"(h1[""])"},
      {"``` a`b", R"(para["``` a`b"])"},
      {"~~~ a`b", R"(fence(a`b)[])"},
      {"````\n```\n````", R"(fence()["```"])"},
      {"a\n<div>", R"(para["a"] html6["<div>"])"},
      {"a\n<span>", R"(para["a" "<span>"])"},
      {"a\n\n<span>", R"(para["a"] html7["<span>"])"},
      {"<span> x", R"(para["<span> x"])"},
      {"a\n    code", R"(para["a" "code"])"},
      {"> a\n    b", R"(quote{para["a" "b"]})"},
      {"- a\n  > b\n  c", R"(list(- tight){item{para["a"] quote{para["b" "c"]}}})"},
      {"> - a\n> - b", R"(quote{list(- tight){item{para["a"]} item{para["b"]}}})"},
      {"1. a\n\n   b", R"(list(1. loose){item{para["a"] para["b"]}})"},
      {"10) x", R"(list(10) tight){item{para["x"]}})"},
  });
}

TEST(ParseBlocks, NestingLimit) {
  // Seventeen quote markers give sixteen quotes; the last marker stays paragraph text.
  std::string quotes;
  for (int i = 0; i < 17; i++) quotes += "> ";
  std::string want;
  for (int i = 0; i < 16; i++) want += "quote{";
  want += R"(para["> text"])";
  for (int i = 0; i < 16; i++) want += "}";
  expectTrees({{quotes + "text", want}});

  // Items reach depth 16: eight list/item pairs.
  std::string items;
  for (int i = 0; i < 9; i++) items += "- ";
  // The walk follows last children down and expects the deepest depth to be 16 with a paragraph at
  // the bottom.
  auto doc = parseBlocks(items + "x", 0);
  const node* n = doc.root;
  int64_t deepest = 0;
  while (n->lastChild()) {
    n = n->lastChild();
    deepest = std::max(deepest, n->depth);
  }
  EXPECT_EQ(deepest, 16);
  EXPECT_EQ(n->kind, kindParagraph);

  // The limit counts from the document's depth.
  auto shallow = parseBlocks("> > x", 15);
  // From depth 15 only one quote fits, so the second '>' stays text.
  EXPECT_EQ(dumpTree(*shallow), R"(quote{para["> x"]})");
}

TEST(ParseBlocks, LastLineBlank) {
  // On the blank line the continued container is fenced code, which addTextToContainer exempts, so
  // neither the fence nor the document is marked blank.
  auto doc = parseBlocks("```\n\n```", 0);
  EXPECT_FALSE(blockStore::work(doc->kids[0]).lastLineBlank);
  EXPECT_FALSE(blockStore::work(doc.root).lastLineBlank);

  // The second item opens on a line that is blank after its marker; an empty item started on that
  // very line is exempt, so the list is not marked either.
  doc = parseBlocks("- a\n-", 0);
  const node* list = doc->kids[0];
  EXPECT_FALSE(blockStore::work(list).lastLineBlank);
  EXPECT_FALSE(blockStore::work(list->kids[1]).lastLineBlank);
}

TEST(ParseBlocks, StartLines) {
  // The expected values show the setext heading and the table reporting their underline and
  // delimiter-row lines (4 and 7), not the lines their text began on.
  auto doc = parseBlocks("x\n\nFoo\n---\n\n| a |\n|---|\n| 1 |\n\n- a\n- b", 0);
  ASSERT_EQ(
      dumpTree(*doc),
      R"(para["x"] h2["Foo"] table(none,| a |)["| 1 |"] list(- tight){item{para["a"]} item{para["b"]}})");
  EXPECT_EQ(doc->kids[0]->startLine, 1);
  EXPECT_EQ(doc->kids[1]->startLine, 4);
  EXPECT_EQ(doc->kids[2]->startLine, 7);
  EXPECT_EQ(doc->kids[3]->startLine, 10);
  EXPECT_EQ(doc->kids[3]->kids[1]->startLine, 11);
}

TEST(ParseBlocks, ItemAndFenceFields) {
  // Worked: "  07) a" gives markerOffset 2, padding 4 (three marker bytes and a space) and start
  // 7. The fence, indented 1 column (under 6), leaves the list; it strips at most fenceOffset = 1
  // space from " code", and finalize takes the trimmed info string from its first line.
  auto doc = parseBlocks("  07) a\n\n ~~~~ rust x \n code\n~~~~", 0);
  const node* list = doc->kids[0];
  EXPECT_TRUE(list->ordered);
  EXPECT_EQ(list->delim, ')');
  EXPECT_EQ(list->start, 7);
  const node* item = list->kids[0];
  EXPECT_EQ(item->marker, "07");
  EXPECT_EQ(item->markerOffset, 2);
  EXPECT_EQ(item->padding, 4);
  const node* code = doc->kids[1];
  EXPECT_TRUE(code->fenced);
  EXPECT_EQ(code->fenceChar, '~');
  EXPECT_EQ(code->fenceLen, 4);
  EXPECT_EQ(code->fenceOffset, 1);
  EXPECT_EQ(code->info, "rust x");
  EXPECT_EQ(lines(code->lines), std::vector<std::string_view>{"code"});
}

TEST(ParseBlocks, LinesAreViewsIntoTheInput) {
  // The paragraph's left trim and the code block's 4-column step only move a view's start, so each
  // line's bytes must lie within the input.
  std::string text = "para line\n\n    code\n\n> quoted";
  auto doc = parseBlocks(text, 0);
  ASSERT_EQ(dumpTree(*doc), R"(para["para line"] code["code"] quote{para["quoted"]})");
  const char* lo = text.data();
  const char* hi = text.data() + text.size();
  for (std::string_view l :
       {doc->kids[0]->lines[0], doc->kids[1]->lines[0], doc->kids[2]->kids[0]->lines[0]})
    EXPECT_TRUE(l.data() >= lo && l.data() + l.size() <= hi) << l;
}

}  // namespace
}  // namespace quill::markdown
