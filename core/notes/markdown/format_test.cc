#include "core/notes/markdown/markdown.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "core/notes/markdown/internal/format.h"
#include "core/notes/markdown/treedump_test.h"
#include "fuzz/notegen.h"

namespace quill::markdown {
namespace {

struct formatCase {
  const char* name;
  std::string in;
  std::string want;
};

// The note means the same before and after, judged both by sameMeaning and
// by the tree dump without presentation, and a second pass changes nothing.
// Front matter is kept as typed, and the rest is a note of its own.
void checkFormatted(const std::string& in, const std::string& out) {
  std::string_view meta = FrontMatter(in);
  EXPECT_TRUE(std::string_view(out).starts_with(meta) || meta.size() == in.size());
  Document a = Parse(in.substr(meta.size())), b = Parse(out.substr(FrontMatter(out).size()));
  EXPECT_TRUE(sameMeaning(*a.root, *b.root))
      << "in:   " << dumpTree(*a.root) << "\nout:  " << dumpTree(*b.root);
  EXPECT_EQ(dumpMeaning(*a.root), dumpMeaning(*b.root)) << "in: " << in << "\nout: " << out;
  EXPECT_EQ(Format(out), out);
}

TEST(Format, CanonicalTextPerKind) {
  const formatCase cases[] = {
      {"empty", "", ""},
      {"blank lines only", "\n  \n\t\n", ""},
      {"one line feed added", "a", "a\n"},
      {"blank lines squeezed", "\n\na\n\n\n\nb\n\n", "a\n\nb\n"},
      {"paragraph blanks", "  a \n   b\t\n", "a\nb\n"},
      {"hard break", "a  \nb\n", "a\\\nb\n"},
      {"inline text", "_a_ __b__ ~c~\n", "*a* **b** ~~c~~\n"},
      {"atx", "#  Title ##\n", "# Title\n"},
      {"empty atx", "###\n", "###\n"},
      {"setext 1", "Title\n=====\n", "# Title\n"},
      {"setext 2 joined", "a\nb\n---\n", "## a b\n"},
      {"heading ending in escaped #", "a \\#\n===\n", "# a \\#\n"},
      {"heading ending in #", "a#\n===\n", "# a#\n"},
      {"heading text ending in # run", "a ##\n---\n", "## a ## #\n"},
      {"bullets", "* a\n+ b\n", "- a\n\n* b\n"},
      {"tight bullets", "* a\n* b\n", "- a\n- b\n"},
      {"loose bullets", "* a\n\n* b\n", "- a\n\n- b\n"},
      {"ordered renumbered", "3) x\n7) y\n", "3. x\n4. y\n"},
      {"ordered wide markers", "9. a\n9. b\n   c\n", "9. a\n10. b\n    c\n"},
      // A marker has at most nine digits.
      {"ordered numbers stop at nine digits", "999999998) a\n1) b\n1) c\n",
       "999999998. a\n999999999. b\n999999999. c\n"},
      {"lists of one kind stay two", "- a\n* b\n+ c\n", "- a\n\n* b\n\n- c\n"},
      {"ordered lists stay two", "1. a\n1) b\n", "1. a\n\n1) b\n"},
      {"bullets then ordered", "- a\n1. b\n", "- a\n\n1. b\n"},
      {"nested lists", "- a\n    - b\n      - c\n", "- a\n  - b\n    - c\n"},
      {"item content indented", "-    a\n\n     b\n", "- a\n\n  b\n"},
      {"empty item", "-\n- b\n", "-\n- b\n"},
      {"item starting with blank", "-\n  a\n", "- a\n"},
      {"task items", "- [X]   done\n- [ ] open\n", "- [x] done\n- [ ] open\n"},
      {"fenced", "~~~ js\ncode\n~~~\n", "```js\ncode\n```\n"},
      {"fence longer than runs inside", "~~~\n````\n~~~\n", "`````\n````\n`````\n"},
      {"info with backtick", "~~~ a`b\n~~~x\n~~~~\n", "~~~~a`b\n~~~x\n~~~~\n"},
      // An info string that starts with the fence's character is set apart
      // from the fence, which would otherwise take it in.
      {"info starting with a tilde", "~~~~   ~a`\nx\n~~~~\n", "~~~ ~a`\nx\n~~~\n"},
      {"unclosed fence closed", "```\na\n\n", "```\na\n\n```\n"},
      {"indented code fenced", "    a\n\n\tb\n", "```\na\n\nb\n```\n"},
      {"breaks", "x\n\n* * *\n_ _ _\n", "x\n\n---\n\n---\n"},
      // A note opening with "---" and holding a later "---" line starts with
      // front matter; a break there is written "***" instead.
      {"break opening a note", "___\n\n_ _ _\n", "***\n\n---\n"},
      // Where "---" would be read as something else, a break is "***": as
      // the first line of a "-" item ("- ---" is a break itself), and right
      // under a paragraph line (a setext underline).
      {"break opening an item", "+ ___\n+ - - -\n", "- ***\n- ***\n"},
      {"break opening an item of the other marker", "- a\n+ ___\n", "- a\n\n* ---\n"},
      {"break opening an item of the third list in a row", "- a\n+ ___\n- ***\n",
       "- a\n\n* ---\n\n- ***\n"},
      {"break opening an item of the other marker in a quote", "> - a\n> + ___\n",
       "> - a\n>\n> * ---\n"},
      {"break opening an ordered item", "1. ***\n", "1. ---\n"},
      {"break in a nested item", "- - ___\n", "- - ***\n"},
      {"break under a paragraph in a tight item", "- a\n  ___\n- b\n", "- a\n  ***\n- b\n"},
      {"break under a paragraph in a loose item", "- a\n  ___\n\n- b\n", "- a\n\n  ---\n\n- b\n"},
      {"quote", ">a\n>\n>b\n", "> a\n>\n> b\n"},
      {"lazy line", "> a\nb\n", "> a\n> b\n"},
      // Continuation lines that would start a block where they stand go
      // four columns in, where only the paragraph takes them.
      {"lazy setext underline", "> a\n===\n", "> a\n>     ===\n"},
      {"lazy fence and quote", "> a\n    > b\n      ~~~\n", "> a\n>     > b\n>     ~~~\n"},
      {"indented list marker", "a\n    - b\n", "a\n    - b\n"},
      // A delimiter row opens a table only under a row of as many cells.
      {"delimiter row continuing a paragraph", "a\n    | x | y |\n    |---|---|\n",
       "a\n| x | y |\n    |---|---|\n"},
      {"lazy delimiter row", "> a\n| x | y |\n:-|-\n", "> a\n> | x | y |\n>     :-|-\n"},
      {"delimiter row under fewer cells", "a\n    |---|---|\n", "a\n|---|---|\n"},
      {"nested quotes", "> > a\n", "> > a\n"},
      {"empty quote", ">\n", ">\n"},
      {"quote in item", "- > a\n  > b\n", "- > a\n  > b\n"},
      // Right under the quote the paragraph would continue the quote's own;
      // an empty quote line ends that one first.
      {"paragraph after a quote in a tight item", "* >a\n  >\n  b\n* c\n",
       "- > a\n  >\n  b\n- c\n"},
      {"paragraph after a nested quote in a tight item", "* > > a\n  >\n  b\n",
       "- > > a\n  >\n  b\n"},
      {"paragraph after a quote ending in a heading", "* > # a\n  b\n", "- > # a\n  b\n"},
      {"paragraph after a quote ending in a list", "* > - # a\n  b\n", "- > - # a\n  b\n"},
      {"html kept", "<div>\n  *x*  \n</div>\n", "<div>\n  *x*\n</div>\n"},
      {"html in quote", "> <!--\n>   a\n> -->\n", "> <!--\n>   a\n> -->\n"},
      {"verbatim kept", "$$\n x_1 \n$$\n::: note\n_a_\n:::\n",
       "$$\n x_1\n$$\n\n::: note\n_a_\n:::\n"},
      {"footnote", "[^1]: a\n\n    b\n", "[^1]: a\n\n    b\n"},
      {"definitions", "[a]:  /u\n[b]: /v\ntext\n", "[a]:  /u\n[b]: /v\n\ntext\n"},
      {"definitions apart stay apart", "[a]: /u\n\n\n[b]: /v\n[c]: /w\n",
       "[a]: /u\n\n[b]: /v\n[c]: /w\n"},
      {"definition with its title below", "[a]: /u\n 'T'\n[b]: /v\n", "[a]: /u\n'T'\n[b]: /v\n"},
      {"footnotes", "[^1]: a\n    more\n[^2]: b\n\n[^3]: c\n",
       "[^1]: a\n    more\n[^2]: b\n\n[^3]: c\n"},
      {"footnote ending in a blank line", "[^1]: a\n\n[^2]: b\n", "[^1]: a\n\n[^2]: b\n"},
      {"definitions of two kinds", "[^1]: a\n[b]: /v\n", "[^1]: a\n\n[b]: /v\n"},
      {"definitions in a loose item", "- [a]: /u\n  [b]: /v\n\n  x\n",
       "- [a]: /u\n  [b]: /v\n\n  x\n"},
      {"table", "|a|bb|\n|-|:-:|\n|ccc|d|\n", "| a   | bb  |\n| --- | :-: |\n| ccc | d   |\n"},
      {"table alignments", "x | y | z\n:-|-:|-\n", "| x   | y   | z   |\n| :-- | --: | --- |\n"},
      {"table wide characters", "| 漢字 | a |\n|---|---|\n| b | c |\n",
       "| 漢字 | a   |\n| ---- | --- |\n| b    | c   |\n"},
      {"table cells canonical", "| _a_ | \\| |\n|--|--|\n", "| *a* | \\|  |\n| --- | --- |\n"},
      {"table short and long rows", "| a | b |\n|--|--|\n| 1 |\n| 1 | 2 | 3 |\n",
       "| a   | b   |\n| --- | --- |\n| 1   |\n| 1   | 2   | 3   |\n"},
      {"table after paragraph", "x\n| a |\n|---|\n", "x\n\n| a   |\n| --- |\n"},
      {"crlf kept", "a\r\n\r\n\r\nb\r\n", "a\r\n\r\nb\r\n"},
      {"lf when the first line has lf", "a\nb\r\n", "a\nb\n"},
      {"lone cr kept", "a\rb\n", "a\rb\n"},
      {"cr ending a line needs crlf", "a\r\r\nb\n", "a\r\r\nb\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = Format(c.in);
    EXPECT_EQ(out, c.want);
    checkFormatted(c.in, out);
  }
}

TEST(Format, FrontMatterIsKeptAsTyped) {
  const formatCase cases[] = {
      {"yaml", "---\ntitle:  x\ntags: [a]\n---\nTitle\n===\n",
       "---\ntitle:  x\ntags: [a]\n---\n\n# Title\n"},
      {"closed by dots", "---\na: b\n...\n\n\n* x\n", "---\na: b\n...\n\n- x\n"},
      {"toml", "+++\ntitle = \"x\"  \n+++\n\n_a_\n", "+++\ntitle = \"x\"  \n+++\n\n*a*\n"},
      {"crlf", "---\r\na: b\r\n---\r\n_a_\r\n", "---\r\na: b\r\n---\r\n\r\n*a*\r\n"},
      {"alone", "---\na: b\n---", "---\na: b\n---\n"},
      {"alone with blank lines after it", "---\na: b\n---\n\n\n", "---\na: b\n---\n"},
      // What follows is a note of its own: its first break may be "---".
      {"body opening with a break", "---\na\n---\n___\n", "---\na\n---\n\n---\n"},
      {"body holding a heading underline", "---\na\n---\nb\n---\n", "---\na\n---\n\n## b\n"},
      // No closing line: a thematic break and a setext heading.
      {"unclosed", "---\ntitle: x\n", "---\n\ntitle: x\n"},
      // A paragraph that would come back reading as front matter keeps its text.
      {"paragraph that would read as front matter", " +++\na\n+++\n", " +++\na\n+++\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = Format(c.in);
    EXPECT_EQ(out, c.want);
    EXPECT_EQ(Format(out), out);
    if (!FrontMatter(c.in).empty()) checkFormatted(c.in, out);
  }
}

// A table whose aligned form would be wider than 120 columns gets one space
// inside each pipe and no padding.
TEST(Format, WideTablesAreCompact) {
  std::string url = "[link](https://example.com/" + std::string(90, 'x') + ")";
  std::string in = "| a | b |\n|:-|-:|\n| " + url + " | 1 |\n| c | 22 |\n";
  std::string out = Format(in);
  EXPECT_EQ(out, "| a | b |\n| :-- | --: |\n| " + url + " | 1 |\n| c | 22 |\n");
  checkFormatted(in, out);
  // At 120 columns exactly, the table is still aligned.
  std::string cell(110, 'y');
  std::string fits = Format("| " + cell + " | b |\n|-|-|\n");
  EXPECT_EQ(fits, "| " + cell + " | b   |\n| " + std::string(cell.size(), '-') + " | --- |\n");
  EXPECT_EQ(fits.find('\n'), 120u);
}

// Where the canonical form of a block would read differently, the block keeps
// its source lines; the blocks around it are still rewritten.
TEST(Format, FallsBackToSourceLines) {
  const formatCase cases[] = {
      // Trimming the blanks at a line end inside raw HTML would change it.
      {"raw html with blanks at a line end", "*  x\n\na <b  \nc>\n\n* y\n",
       "- x\n\na <b  \nc>\n\n- y\n"},
      // The same inside a list: the whole list keeps its lines.
      {"list holding raw html with blanks at a line end", "* a <b  \n  c>\n* d\n",
       "* a <b  \n  c>\n* d\n"},
      // The list kept as typed ends in an unclosed fence: a blank line added
      // after it would become code, so the lines that followed it in the
      // source (none) follow it here; the next list still takes "*".
      {"unclosed fence in a list kept as typed", "+ a <b  \n  c>\n  ```\n  x\n- b\n",
       "+ a <b  \n  c>\n  ```\n  x\n* b\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = Format(c.in);
    EXPECT_EQ(out, c.want);
    checkFormatted(c.in, out);
  }
}

TEST(Format, CanonicalNotesComeBackByteForByte) {
  const std::string notes[] = {
      "# Notes\n\n- a\n- b\n\n1. x\n\n   y\n\n2. z\n",
      "> - [ ] task\n>\n> ```sh\n> ls\n> ```\n",
      "| a   | b   |\n| --- | --: |\n| 1   | 2   |\n",
  };
  for (const auto& n : notes) EXPECT_EQ(Format(n), n);
}

// A reader that asks a parsed note for its canonical lines, with no Format
// before, gets lines that read as the same blocks: a list right after a list
// of its kind takes the other marker at every depth.
TEST(CanonLines, AdjacentListsStayApartWithoutFormat) {
  const formatCase cases[] = {
      {"bullets", "- a\n\n\n* b\n", "- a\n\n* b"},
      {"three in a row", "- a\n* b\n+ c\n", "- a\n\n* b\n\n- c"},
      {"ordered", "1. a\n2) b\n", "1. a\n\n2) b"},
      {"bullet then ordered", "- a\n\n1. b\n", "- a\n\n1. b"},
      {"apart already", "- a\n\np\n\n* b\n", "- a\n\np\n\n- b"},
      {"in a quote", "> - a\n> + b\n", "> - a\n>\n> * b"},
      {"in an item", "- x\n\n  - a\n  * b\n", "- x\n\n  - a\n\n  * b"},
  };
  for (const auto& c : cases) {
    Document typed = Parse(c.in);
    std::string lines;
    for (const std::string& l : canonLines(*typed.root)) lines += (lines.empty() ? "" : "\n") + l;
    EXPECT_EQ(lines, c.want) << c.name;
    Document again = Parse(lines);
    EXPECT_TRUE(sameMeaning(*typed.root, *again.root))
        << c.name << "\ntyped: " << dumpTree(*typed.root) << "\nagain: " << dumpTree(*again.root);
  }
}

TEST(Format, EndLineIsTheLastSourceLine) {
  // Each top-level block with the line it ends on.
  struct endCase {
    const char* in;
    std::vector<int64_t> ends;
  };
  const endCase cases[] = {
      {"a\nb\n\n# h\n", {2, 4}},
      {"- a\n\n  b\n\n\nc\n", {3, 6}},
      {"```\nx\n\n", {3}},
      {"```\nx\n```\n\n", {3}},
      {"    a\n\n\nb\n", {1, 4}},
      {"> a\nlazy\n\n<div>\n\n", {2, 4}},
      {"[a]: /u\n[b]:\n/v\nrest\n", {1, 3, 4}},
      {"[a]: /u\ntext\n===\n", {1, 3}},
      {"p\n| a |\n|---|\n| 1 |\n\n", {1, 4}},
      {"$$\nx\n\n$$\n", {4}},
      {"[^1]: a\n\n    b\n\n", {3}},
      {"- a\n  ```\n  x\n\nb\n", {4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    Document d = Parse(c.in);
    std::vector<int64_t> ends;
    for (const auto& k : d.root->kids) ends.push_back(k->endLine);
    EXPECT_EQ(ends, c.ends);
  }
}

TEST(SameMeaning, PresentationIsIgnoredAndMeaningIsNot) {
  struct pair {
    const char* a;
    const char* b;
    bool same;
  };
  const pair cases[] = {
      {"* a\n* b\n", "- a\n- b\n", true},
      {"3) a\n9) b\n", "3. a\n4. b\n", true},
      {"3. a\n", "4. a\n", false},
      {"- a\n- b\n", "- a\n\n- b\n", false},
      {"- [ ] a\n", "- [x] a\n", false},
      {"- a\n* b\n", "- a\n- b\n", false},
      {"~~~ js\nx\n~~~\n", "```js\nx\n```\n", true},
      {"    x\n", "```\nx\n```\n", true},
      {"```js\nx\n```\n", "```py\nx\n```\n", false},
      {"```\nx \n```\n", "```\nx\n```\n", false},
      {"a\n=\n", "# a\n", true},
      {"# a\n", "## a\n", false},
      {"_a_ b\n", "*a* b\n", true},
      {"a  b\n", "a b\n", false},
      {"_a_\n", "a\n", false},
      {"|a|b|\n|-|-|\n", "| a | b |\n| --- | --- |\n", true},
      {"|a|b|\n|-|-|\n", "|a|b|\n|-|-:|\n", false},
      {"<div>\n</div>\n", "<div>\n</div >\n", false},
      {"$$\nx\n$$\n", "$$\nx \n$$\n", true},
      {"$$\nx\n$$\n", "$$\ny\n$$\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    Document a = Parse(c.a), b = Parse(c.b);
    EXPECT_EQ(sameMeaning(*a.root, *b.root), c.same);
  }
}

TEST(Format, HostileBytes) {
  const std::string inputs[] = {
      std::string("a\0\nb\n", 5),
      std::string("\xff\xfe\n- \xc3\n", 7),
      "\r\r\n\r",
      std::string(1000, '>') + " a\n",
      std::string(3000, '[') + "\n",
      "- - - - - - - - - - - - - - - - - - - - - - a\n",
      "<b  \n>\n",
      "a\n\\\n",
  };
  for (const auto& in : inputs) {
    std::string out = Format(in);
    checkFormatted(in, out);
  }
}

// Every generated note keeps its meaning and is stable; where the proof block
// by block holds, it gives what the whole-note passes give.
TEST(Format, RandomNotesKeepMeaningAndAreStable) {
  int byBlocks = 0;
  for (unsigned seed = 0; seed < 3000; seed++) {
    std::string in = grammar(seed).document();
    std::string out = Format(in);
    SCOPED_TRACE("seed " + std::to_string(seed));
    checkFormatted(in, out);
    if (in.find('\r') == std::string::npos && FrontMatter(in).empty()) {
      if (std::optional<std::string> proven = formatProvenByBlocks(in)) {
        byBlocks++;
        EXPECT_EQ(*proven, formatByWholePasses(in));
      }
    }
    if (HasFailure()) break;
  }
  // The generator's notes are mostly the common case the proof is for.
  EXPECT_GT(byBlocks, 2000);
}

// The proof block by block gives way to the whole-note passes where a block
// must keep its source lines, where blocks would merge, and where a block's
// canonical form is not its own fixed point; the result is still sound.
TEST(Format, WholeNotePassesWhereTheProofByBlocksFails) {
  const formatCase cases[] = {
      // Trimming the blanks at the end of a line inside raw HTML changes the
      // HTML: the paragraph keeps its source lines.
      {"a block keeps its source lines", "*  x\n\na <b  \nc>\n\n* y\n",
       "- x\n\na <b  \nc>\n\n- y\n"},
      // The same in a list, which keeps its lines and ends in an unclosed
      // fence: a blank line after it would become code.
      {"a kept list before a list", "+ a <b  \n  c>\n  ```\n  x\n- b\n",
       "+ a <b  \n  c>\n  ```\n  x\n* b\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formatProvenByBlocks(c.in), std::nullopt);
    EXPECT_EQ(formatByWholePasses(c.in), c.want);
    EXPECT_EQ(Format(c.in), c.want);
  }
  // The common case needs no whole-note pass: only the changed block is
  // parsed again.
  EXPECT_EQ(formatProvenByBlocks("# a\n\nb  \nc\n\n- d\n"), "# a\n\nb\\\nc\n\n- d\n");
}

TEST(Format, Corpus) {
  std::ifstream f(QUILL_CORPUS, std::ios::binary);
  if (!f) GTEST_SKIP() << "corpus not found";
  std::stringstream ss;
  ss << f.rdbuf();
  std::string in = ss.str();
  std::string out = Format(in);
  checkFormatted(in, out);
  EXPECT_NE(out, in);  // the corpus is not canonical as typed
}

}  // namespace
}  // namespace quill::markdown
