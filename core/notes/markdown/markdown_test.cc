#include "core/notes/markdown/markdown.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "core/notes/markdown/internal/block_table.h"
#include "core/notes/markdown/internal/inline.h"
#include "core/notes/markdown/treedump_test.h"

namespace quill::markdown {
namespace {

// Structural promises every tree keeps, whatever the input: all blocks
// closed, parent links right, children allowed by their parent, nesting
// bounded, leaf text inside the input or owned by the document.
void checkTree(const blockTree& doc, std::string_view input) {
  std::vector<const node*> stack{doc.root};
  while (!stack.empty()) {
    const node* n = stack.back();
    stack.pop_back();
    ASSERT_FALSE(blockStore::work(n).open);
    ASSERT_LE(n->depth, 16);
    for (const auto& k : n->kids) {
      ASSERT_EQ(k->parent, n);
      ASSERT_TRUE(canContain(n->kind, k->kind)) << int(n->kind) << " " << int(k->kind);
      stack.push_back(k);
    }
    if (!isContainer(n->kind) && n->kind != kindDocument) {
      ASSERT_TRUE(n->kids.empty());
    }
    for (std::string_view l : n->lines) {
      bool inInput = l.data() >= input.data() && l.data() + l.size() <= input.data() + input.size();
      ASSERT_TRUE(inInput || doc.store->kept(l) || l.empty());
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

// Every field of an inline tree that a parse sets, children included.
std::string exact(inlList nodes) {
  std::string out;
  for (const inl* n : nodes) {
    out.append(KindName(n->kind)).append("(").append(n->src());
    for (std::string_view extra : {n->codeText(), n->destRaw(), n->titleRaw(), n->tailSrc()})
      if (!extra.empty()) out.append("|").append(extra);
    if (n->marker) out.append("|").push_back(static_cast<char>(n->marker));
    if (n->n) out.append("|").append(std::to_string(n->n));
    if (n->multiline) out.append("|multiline");
    out.append(exact(n->kids())).append(")");
  }
  return out;
}

// The header's own examples, as written there.
TEST(Manual, Examples) {
  namespace md = quill::markdown;
  std::ostringstream cout;
  md::Document doc = md::Parse("# Plan\n\nBuy *milk*\ntoday.\n");
  for (const auto& block : doc.root->kids)
    cout << md::KindName(block->kind) << " at line " << block->startLine << "\n";
  EXPECT_EQ(cout.str(), "heading at line 1\nparagraph at line 3\n");

  const md::node& para = *doc.root->kids[1];
  EXPECT_EQ(lines(para.lines), (std::vector<std::string_view>{"Buy *milk*", "today."}));
  EXPECT_EQ(exact(para.inlines), "text(Buy )emph(|*|1text(milk))soft_break()text(today.)");

  struct {
    int headings = 0, emphasis = 0;
    void operator()(const md::node& b) { headings += b.kind == md::kindHeading; }
    void operator()(const md::inl& i) { emphasis += i.kind == md::inlEmph; }
  } count;
  md::Walk(*doc.root, count);
  EXPECT_EQ(count.headings, 1);
  EXPECT_EQ(count.emphasis, 1);
}

// The examples of inline text on its own, as the header writes them.
TEST(Manual, InlineTextOnItsOwn) {
  namespace md = quill::markdown;
  md::inlTree t = md::ParseInline("_a_ [b](c)");
  EXPECT_EQ(exact(t.nodes()), "emph(|_|1text(a))text( )link(|c|(c)text(b))");
  EXPECT_EQ(md::FormatInline("_a_ [b](c)"), "*a* [b](c)");
  EXPECT_EQ(md::InlineDump(t.nodes()), "<e>t\"a\"</e>t\" \"L\"c\"\"\"[t\"b\"]");
  EXPECT_EQ(md::InlineDump(md::ParseInline("*a* [b](c)").nodes()), md::InlineDump(t.nodes()));
}

// FormatInline takes a shortcut for text whose bytes need no rewrite; each
// byte that does need one must still reach the writer.
TEST(FormatInline, RewritesWhatNeedsItAndKeepsTheRest) {
  struct {
    const char* name;
    std::string in;
    bool cell;
    std::string want;
  } cases[] = {
      {"plain", "a *b* `c` <d>", false, "a *b* `c` <d>"},
      {"underscore emphasis", "_a_ __b__", false, "*a* **b**"},
      {"underscore inside a word", "snake_case_name", false, "snake_case_name"},
      {"single tilde", "~a~", false, "~~a~~"},
      {"trailing spaces of a line", "a \nb", false, "a\nb"},
      {"hard break of spaces", "a  \nb", false, "a\\\nb"},
      {"blanks opening a continuation line", "a\n  b", false, "a\nb"},
      {"pipe escaped in a cell's code", "`a\\|b` _c_", true, "`a\\|b` *c*"},
      {"invalid UTF-8 passes", "\xff _a_", false, "\xff *a*"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatInline(c.in, c.cell), c.want) << c.name;
    EXPECT_EQ(InlineDump(ParseInline(c.in, c.cell).nodes()),
              InlineDump(ParseInline(c.want, c.cell).nodes()))
        << c.name;
  }
}

TEST(InlineDump, LeavesOutPresentationOnly) {
  struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"_a_", "*a*", true},        {"~a~", "~~a~~", true},
      {"a  \nb", "a\\\nb", true},  {"<http://x>", "<http://x>", true},
      {"*a*", "**a**", false},     {"*a*", "~~a~~", false},
      {"[a](b)", "[a](c)", false}, {"[a](b \"t\")", "[a](b)", false},
      {"`a`", "`b`", false},       {"a\nb", "a\\\nb", false},
      {"<b>", "<i>", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InlineDump(ParseInline(c.a).nodes()) == InlineDump(ParseInline(c.b).nodes()), c.same)
        << c.a << " / " << c.b;
}

// Front matter is recognised only when it opens the note and is closed.
TEST(FrontMatter, Forms) {
  struct {
    std::string_view text, want;
  } cases[] = {
      {"---\ntitle: x\n---\n# A\n", "---\ntitle: x\n---\n"},
      {"---\ntitle: x\n...\nbody\n", "---\ntitle: x\n...\n"},
      {"+++\ntitle = 'x'\n+++\n", "+++\ntitle = 'x'\n+++\n"},
      {"--- \t\na: b\n---  \n", "--- \t\na: b\n---  \n"},
      {"---\r\na: b\r\n---\r\nx\r\n", "---\r\na: b\r\n---\r\n"},
      {"---\na: b\n---", "---\na: b\n---"},  // closed at the end of the text
      {"---\n---\n", "---\n---\n"},          // empty metadata
      {"---\na\n----\nb\n---\n", "---\na\n----\nb\n---\n"},
      // Not front matter:
      {"---\nno closing line\n", ""},
      {"---", ""},
      {"+++\na\n...\n", ""},  // "..." closes only "---"
      {"+++\na\n---\n", ""},
      {"\n---\na\n---\n", ""},  // not the first line
      {" ---\na\n---\n", ""},   // indented
      {"----\na\n---\n", ""},
      {"--- x\na\n---\n", ""},
      {"---\na\n --- \n", ""},
      {"---\ra\r---\r", ""},  // a lone CR ends no line
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quill::markdown::FrontMatter(c.text), c.want) << testing::PrintToString(c.text);
}

// The trees Parse attaches are the trees parseInlines gives for the same
// text: a paragraph's lines joined (whether or not they lie next to each
// other in the note), a heading's text, each table cell in cell mode.
TEST(Parse, AttachesInlineTrees) {
  const char* notes[] = {
      "a  \nb *c*\n",          // lines that follow one another
      "x\ny \t\n\nz\n",        // the same, blanks at the end
      "> a\nb  \n> `c\nd`\n",  // a quote with a lazy line
      "- x\n  *y*\n\n- z\n",   // items
      "a\t\n\tb\\\nc \t\n",    // blanks around line ends
      "\tcode\n\n<div>\n\n## *h* ##\nT\n=\n",
      "| *a* | `b\\|c` |\n|---|:-:|\n| [l](u) | x |\n|\n",
  };
  for (const char* note : notes) {
    Document d = Parse(note);
    Walk(*d.root, [&](const node& n) {
      std::string buf;
      switch (n.kind) {
        case kindParagraph:
          EXPECT_EQ(exact(n.inlines), exact(ParseInline(inlineText(n.lines, buf), false).nodes()))
              << note;
          break;
        case kindHeading:
          EXPECT_EQ(exact(n.inlines), exact(ParseInline(n.lines[0], false).nodes())) << note;
          break;
        case kindTable: {
          std::vector<std::string_view> rows{n.header};
          rows.insert(rows.end(), n.lines.begin(), n.lines.end());
          tableReader cells(n);
          ASSERT_EQ(cells.rows(), rows.size());
          for (size_t r = 0; r < rows.size(); r++) {
            std::span<const inlList> got = cells.row(r);
            std::vector<std::string_view> want = splitRow(rows[r]);
            ASSERT_EQ(got.size(), want.size()) << note;
            for (size_t c = 0; c < want.size(); c++)
              EXPECT_EQ(exact(got[c]), exact(ParseInline(want[c], true).nodes())) << note;
          }
          break;
        }
        default:
          EXPECT_TRUE(n.inlines.empty());
      }
    });
  }
}

TEST(Parse, TreesMoveWithTheDocumentAndParseBlocksAttachesNone) {
  Document d = Parse("a\nb *c*\n\n| x |\n|---|\n");
  Document moved = std::move(d);
  EXPECT_EQ(exact(moved.root->kids[0]->inlines), "text(a)soft_break()text(b )emph(|*|1text(c))");
  EXPECT_EQ(exact(tableReader(*moved.root->kids[1]).row(0)[0]), "text(x)");

  Document blocks = ParseBlocks("a\nb *c*\n\n| x |\n|---|\n");
  EXPECT_EQ(dumpTree(*blocks.root), dumpTree(*moved.root));
  EXPECT_TRUE(blocks.root->kids[0]->inlines.empty());
}

// Blocks before their children, and the nodes of a block's inline trees
// right after the block.
TEST(Walk, Order) {
  Document d = Parse("> a *b*\n\n| x | y |\n|---|---|\n| `z` |\n");
  struct {
    std::string seen;
    void operator()(const node& b) { seen.append(KindName(b.kind)).append(" "); }
    void operator()(const inl& i) { seen.append(KindName(i.kind)).append(" "); }
  } order;
  Walk(*d.root, order);
  EXPECT_EQ(order.seen, "document block_quote paragraph text emph text table text text code ");

  std::string blocksOnly;
  Walk(*d.root, [&](const node& b) { blocksOnly.append(KindName(b.kind)).append(" "); });
  EXPECT_EQ(blocksOnly, "document block_quote paragraph table ");
}

TEST(KindName, EveryKindHasItsOwnName) {
  std::set<std::string_view> names;
  for (int k = kindDocument; k <= kindTable; k++) names.insert(KindName(nodeKind(k)));
  for (int k = inlText; k <= inlSoftBreak; k++) names.insert(KindName(inlKind(k)));
  for (uint8_t u = unknownFootnote; u <= unknownColonFence; u++) names.insert(UnknownKindName(u));
  EXPECT_EQ(names.size(), 11u + 11u + 4u);
  EXPECT_FALSE(names.contains(""));
  EXPECT_EQ(KindName(kindHTMLBlock), "html_block");
  EXPECT_EQ(KindName(inlHardBreak), "hard_break");
  EXPECT_EQ(UnknownKindName(unknownColonFence), "colon_fence");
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
    checkTree(doc, in);
  }
  auto doc = parseBlocks(quotes, 0);
  int depth = 0;
  for (const node* n = doc.root; n->lastChild(); n = n->lastChild()) depth++;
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
    checkTree(doc, in);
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
