/*
 * Checks the closing steps and the parts beside them: tight and loose lists, task markers,
 * splitting link reference definitions off a paragraph and the helpers that decide it, the bounds
 * of one definition, table and delimiter rows, and the verbatim blocks. Most cases compare a tree
 * dump; the rest call a helper directly on a list of lines.
 */
#include "core/notes/markdown/internal/block_close.h"
#include "core/notes/markdown/internal/block_refdef.h"
#include "core/notes/markdown/internal/block_table.h"

#include <gtest/gtest.h>

#include <string>

#include "core/notes/markdown/treedump_test.h"

namespace quill::markdown {
namespace {

TEST(FinalizeList, TightAndLoose) {
  // A blank line loosens a list only between items or between an item's children; one after the
  // last child of the last item does not. With nesting, the list whose item the blank line splits
  // turns loose. Blank lines kept in fenced code mark nothing, so that list stays tight.
  expectTrees({
      {"- a\n- b", R"(list(- tight){item{para["a"]} item{para["b"]}})"},
      {"- a\n\n- b", R"(list(- loose){item{para["a"]} item{para["b"]}})"},
      {"- a\n- b\n\n", R"(list(- tight){item{para["a"]} item{para["b"]}})"},
      {"- a\n\n  b", R"(list(- loose){item{para["a"] para["b"]}})"},
      {"- a\n  - b\n\n  c",
       R"(list(- loose){item{para["a"] list(- tight){item{para["b"]}} para["c"]}})"},
      {"- a\n  - b\n\n    c",
       R"(list(- tight){item{para["a"] list(- loose){item{para["b"] para["c"]}}}})"},
      {"- ```\n\n  ```\n- b", R"(list(- tight){item{fence()[""]} item{para["b"]}})"},
  });
}

TEST(FinalizeItem, TaskMarkers) {
  // A task needs at least five bytes, a space, x or X in brackets, then a space or tab and a
  // non-empty body. Other spellings ("[X]\t", extra spaces) are rewritten to the "[x] " form; only
  // the item's first child counts, so a marker inside a quote is plain text.
  expectTrees({
      {"- [ ] buy", R"(list(- tight){item(task1){para["[ ] buy"]}})"},
      {"- [X]\tdone", R"(list(- tight){item(task2){para["[x] done"]}})"},
      {"- [x]    done", R"(list(- tight){item(task2){para["[x] done"]}})"},
      {"- [ ]", R"(list(- tight){item{para["[ ]"]}})"},
      {"- [ ]   ", R"(list(- tight){item{para["[ ]   "]}})"},
      {"- [x]done", R"(list(- tight){item{para["[x]done"]}})"},
      {"- [-] x", R"(list(- tight){item{para["[-] x"]}})"},
      {"1. [x] y", R"(list(1. tight){item(task2){para["[x] y"]}})"},
      {"- > [x] y", R"(list(- tight){item{quote{para["[x] y"]}}})"},
  });
}

TEST(FinalizePara, DefinitionsOnly) {
  // A following line that alone would start a list ("2) x") keeps the whole paragraph; the
  // definition lines lose their outer spaces.
  expectTrees({
      {"[foo]: /url", R"(refdef["[foo]: /url"])"},
      {"[foo]:\n/url", R"(refdef["[foo]:" "/url"])"},
      {"[a]: /a\n  [b]: /b 'B'  ", R"(refdef["[a]: /a"] refdef["[b]: /b 'B'"])"},
      {"[foo]: /url 'title' junk", R"(para["[foo]: /url 'title' junk"])"},
      {"[a]: /u\n2) x", R"(para["[a]: /u" "2) x"])"},
      {"> [a]: <>", R"(quote{refdef["[a]: <>"]})"},
  });
  // A split-off definition is closed, has startLine 0, and takes the quote as parent and the
  // quote's depth, as finalizePara sets them.
  auto doc = parseBlocks("> [a]: /u", 0);
  const node* def = doc->kids[0]->kids[0];
  EXPECT_FALSE(blockStore::work(def).open);
  EXPECT_EQ(def->startLine, 0);
  EXPECT_EQ(def->depth, 1);
  EXPECT_EQ(def->parent, doc->kids[0]);
}

// Definitions leave a paragraph with text after them only when that text's
// first line, in canonical inline form, still reads as a paragraph alone.
TEST(FinalizePara, TextAfterDefinitions) {
  // Worked: "===" alone is a paragraph, so the definition splits and "===" stays text rather than
  // an underline; "2) x" alone starts a list and "<a>" alone a block of HTML, so those paragraphs
  // keep their definitions. Only the first canonical line is tried, and "_a_ <a>  " passes.
  expectTrees({
      {"[foo]: /url\nbar", R"(refdef["[foo]: /url"] para["bar"])"},
      {"[foo]: /url\n'title'\nbar", R"(refdef["[foo]: /url" "'title'"] para["bar"])"},
      {"[a]: /u\n===", R"(refdef["[a]: /u"] para["==="])"},
      {"[a]: /u\n2) x", R"(para["[a]: /u" "2) x"])"},
      {"[a]: /u\n<a>", R"(para["[a]: /u" "<a>"])"},
      {"[a]: /u\n_a_ <a>  \nb", R"(refdef["[a]: /u"] para["_a_ <a>  " "b"])"},
      {"> [a]: /u\n> 2) x", R"(quote{para["[a]: /u" "2) x"]})"},
  });
}

TEST(CanonFirstLine, CanonicalFormUpToTheFirstLineFeed) {
  using typed = std::vector<std::string_view>;
  // Two trailing spaces are written as a backslash break, and the cut at the first line feed drops
  // "b".
  EXPECT_EQ(canonFirstLine(typed{"_a_  ", "b"}), "*a*\\");
  EXPECT_EQ(canonFirstLine(typed{"x \t"}), "x");
  EXPECT_EQ(canonFirstLine(typed{"__b__ c", "d"}), "**b** c");
}

TEST(StartsAsParagraph, OneParagraphOnly) {
  // An empty text has no block and a definition alone is no paragraph; at depth 16 a quote marker
  // finds no room and stays paragraph text.
  struct Case {
    std::string_view text;
    int64_t depth;
    bool want;
  } cases[] = {
      {"bar", 0, true},  {"2) x", 0, false},  {"# x", 0, false},
      {"", 0, false},    {"    x", 0, false}, {"[a]: /u", 0, false},
      {"> x", 0, false}, {"> x", 16, true},  // no room left for a quote
  };
  for (const auto& c : cases)
    EXPECT_EQ(startsAsParagraph(c.text, c.depth), c.want) << c.text << " at " << c.depth;
}

TEST(ExtractRefDefs, SplitsLeadingDefinitions) {
  // A title may run onto later lines but not across a blank one: begun on the destination's line,
  // the whole candidate fails; begun on the next line, the definition ends before it. An empty
  // label, an unescaped '[' in the label, or text before the '[' rejects; an escaped ']' is kept.
  struct Case {
    std::vector<std::string_view> lines;
    std::vector<std::vector<std::string_view>> defs;
    std::vector<std::string_view> rest;
  } cases[] = {
      {{"[foo]: /url"}, {{"[foo]: /url"}}, {}},
      {{"[foo]: /url", "bar"}, {{"[foo]: /url"}}, {"bar"}},
      {{"[foo]:", "/url"}, {{"[foo]:", "/url"}}, {}},
      {{"[foo]: /url", "'title'", "bar"}, {{"[foo]: /url", "'title'"}}, {"bar"}},
      {{"[foo]: /url", "'ti", "tle'"}, {{"[foo]: /url", "'ti", "tle'"}}, {}},
      {{"[foo]: /url 'title", "", "x'"}, {}, {"[foo]: /url 'title", "", "x'"}},
      {{"[foo]: /url", "'title", "", "x'"}, {{"[foo]: /url"}}, {"'title", "", "x'"}},
      {{"[foo]: /url 'title' junk"}, {}, {"[foo]: /url 'title' junk"}},
      {{"[foo]: <>"}, {{"[foo]: <>"}}, {}},
      {{"[foo]:"}, {}, {"[foo]:"}},
      {{"[foo]:", ""}, {}, {"[foo]:", ""}},
      {{"[]: /url"}, {}, {"[]: /url"}},
      {{"[ \xe2\x80\x83]: /url"}, {}, {"[ \xe2\x80\x83]: /url"}},
      {{"[\xff]: /url"}, {{"[\xff]: /url"}}, {}},
      {{"[a\\]]: /u"}, {{"[a\\]]: /u"}}, {}},
      {{"[a[b]: /u"}, {}, {"[a[b]: /u"}},
      {{"[a", "b]: /u"}, {}, {"[a", "b]: /u"}},
      {{"[a]: /u", "[b", "c]: /v"}, {{"[a]: /u"}, {"[b", "c]: /v"}}, {}},
      {{"x [a]: /u"}, {}, {"x [a]: /u"}},
  };
  for (const auto& c : cases) {
    blockStore store;
    // Each definition comes back as an unknown block of ukind unknownRefDef; rest holds the lines
    // after the last one.
    refDefs got = extractRefDefs(store, c.lines);
    std::vector<std::vector<std::string_view>> defs;
    for (const node* d : got.defs) {
      EXPECT_EQ(d->kind, kindUnknown);
      EXPECT_EQ(d->ukind, unknownRefDef);
      defs.push_back(lines(d->lines));
    }
    EXPECT_EQ(defs, c.defs) << c.lines[0];
    EXPECT_EQ(lines(got.rest), c.rest) << c.lines[0];
  }
}

TEST(ParseRefDef, Bounds) {
  // A label of 1000 characters and a destination of 32 nested parentheses pass; one more of either
  // rejects the definition.
  auto accepted = [](const std::string& text) { return parseRefDef(text, 0).has_value(); };
  EXPECT_TRUE(accepted("[" + std::string(1000, 'a') + "]: /u"));
  EXPECT_FALSE(accepted("[" + std::string(1001, 'a') + "]: /u"));
  EXPECT_TRUE(accepted("[a]: " + std::string(32, '(') + std::string(32, ')')));
  EXPECT_FALSE(accepted("[a]: " + std::string(33, '(') + std::string(33, ')')));
}

TEST(Tables, Rows) {
  // A delimiter row needs as many cells as the header, or the lines stay a paragraph. Body rows
  // run until a blank line or a line starting another block; a quoted table takes no lazy lines,
  // so "3|4" becomes a paragraph outside. "- | -" is read as a list item.
  expectTrees({
      {"| a | b |\n| --- | :-: |\n| 1 | 2 |", R"(table(none,center,| a | b |)["| 1 | 2 |"])"},
      {"a | b\n--- | ---", R"(table(none,none,a | b)[])"},
      {"| a | b |\n| --- |", R"(para["| a | b |" "| --- |"])"},
      {"x\na | b\n-|-", R"(para["x"] table(none,none,a | b)[])"},
      {"| a | b |\n- | -", R"(para["| a | b |"] list(- tight){item{para["| -"]}})"},
      {"|a|\n|-|\n|1|\n  |2\n\nx", R"(table(none,|a|)["|1|" "|2"] para["x"])"},
      {"|a|\n|-|\n|1|\n# x", R"(table(none,|a|)["|1|"] h1["x"])"},
      {"|a|\n|-|\n|1|\n    | x |", R"(table(none,|a|)["|1|"] code["| x |"])"},
      {"|a|\n|-|\n> q", R"(table(none,|a|)[] quote{para["q"]})"},
      {"[a]: /u\n|---|", R"(refdef["[a]: /u"] para["|---|"])"},
      {"[a]: /u\nh|i\n-|-", R"(refdef["[a]: /u"] table(none,none,h|i)[])"},
      {"> a|b\n> -|:-\n> 1|2\n3|4", R"(quote{table(none,left,a|b)["1|2"]} para["3|4"])"},
  });
}

TEST(Tables, SplitRowAndDelimRow) {
  // splitRow drops one outer pipe at each end and trims cells; an escaped pipe stays in its cell,
  // and an empty row or a lone pipe gives one empty cell.
  struct rowCase {
    std::string_view text;
    std::vector<std::string_view> cells;
  } rows[] = {
      {"|a|b|", {"a", "b"}},
      {"a|b", {"a", "b"}},
      {"a", {"a"}},
      {"", {""}},
      {" | a \\| b | c ", {"a \\| b", "c"}},
      {"a||", {"a", ""}},
      {"|", {""}},
  };
  for (const auto& r : rows) EXPECT_EQ(splitRow(r.text), r.cells) << r.text;

  // A leading colon gives left, a trailing one right, both center. A cell without a dash, a space
  // between dashes, an empty cell, or no pipe at all rejects the row.
  struct delimCase {
    std::string_view text;
    std::vector<std::string_view> aligns;  // empty: not a delimiter row
  } delims[] = {
      {"::-|:-|-:|:-:|-", {"left", "left", "right", "center", "none"}},
      {"|---|", {"none"}},
      {":|-", {}},
      {"---", {}},
      {"-|", {"none"}},
      {"- -|-", {}},
      {"||-", {}},
  };
  for (const auto& d : delims)
    EXPECT_EQ(parseDelimRow(d.text).value_or(std::vector<std::string_view>{}), d.aligns) << d.text;
}

TEST(Verbatim, Blocks) {
  // Footnotes take indented and blank lines, lose trailing blank lines and trailing whitespace,
  // and expand leading tabs ("  \tb": the tab at column 2 reaches column 4, so four spaces). They
  // interrupt no paragraph. A colon fence closes only on at least as many colons as opened it, so
  // "::::" closes a three-colon fence.
  expectTrees({
      {"[^1]: note\n\n    more\nafter", R"(footnote["[^1]: note" "" "    more"] para["after"])"},
      {"[^1]: a\t \n\n\n", R"(footnote["[^1]: a"])"},
      {"[^1]: a\n  \tb", R"(footnote["[^1]: a" "    b"])"},
      {"text\n[^1]: note", R"(para["text" "[^1]: note"])"},
      {"> x\n[^1]: note", R"(quote{para["x" "[^1]: note"]})"},
      // Not footnotes, so ordinary link reference definitions.
      {"[^]: x", R"(refdef["[^]: x"])"},
      {"[^a b]: x", R"(refdef["[^a b]: x"])"},
      {"[^a]", R"(para["[^a]"])"},
      {"$$x$$\ny", R"(math["$$x$$"] para["y"])"},
      {"$$\nx\n$$\ny", R"(math["$$" "x" "$$"] para["y"])"},
      {"$$\na $$ b\nc$$", R"(math["$$" "a $$ b" "c$$"])"},
      {"$$$", R"(math["$$$"])"},
      {"::: note\ntext\n:::", R"(colon["::: note" "text" ":::"])"},
      {"::::: a\n:::\nx\n:::::", R"(colon["::::: a" ":::" "x" ":::::"])"},
      {"::: a\n:::: b\n::::\n:::", R"(colon["::: a" ":::: b" "::::"] colon[":::"])"},
      {"- ::: a\n  b\nc", R"(list(- tight){item{colon["::: a" "b"]}} para["c"])"},
      {"$$\n\t- a", R"(math["$$" "    - a"])"},
  });
  // ucount records the colons that opened the fence: four here.
  auto doc = parseBlocks(":::: x", 0);
  EXPECT_EQ(doc->kids[0]->ucount, 4);
}

}  // namespace
}  // namespace quill::markdown
