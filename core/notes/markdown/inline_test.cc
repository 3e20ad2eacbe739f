#include "core/notes/markdown/internal/inline.h"

#include <gtest/gtest.h>

#include <string>

#include "core/notes/markdown/internal/inline_parser.h"

namespace quill::markdown {
namespace {

// A compact picture of a tree: every field the parser sets, so a wrong
// marker, count, destination or nesting shows.
std::string show(inlList nodes) {
  std::string out;
  for (const inl* n : nodes) {
    if (!out.empty()) out += ' ';
    switch (n->kind) {
      case inlText:
        out += "'" + std::string(n->src()) + "'";
        break;
      case inlCode:
        out += "code[" + std::string(n->codeText()) + "]" + (n->multiline ? "+ml" : "");
        break;
      case inlHTML:
        out += "html[" + std::string(n->src()) + "]";
        break;
      case inlAutolink:
        out += "auto[" + std::string(n->destRaw()) + "]";
        break;
      case inlEmph:
      case inlStrong:
      case inlStrike:
        out += n->kind == inlEmph ? "em" : n->kind == inlStrong ? "strong" : "strike";
        out += static_cast<char>(n->marker) + std::to_string(n->n) + "(" + show(n->kids()) + ")";
        break;
      case inlLink:
      case inlImage:
        out += n->kind == inlLink ? "link[" : "img[";
        out += std::string(n->destRaw()) + "|" + std::string(n->titleRaw()) + "|" +
               std::string(n->tailSrc()) + "](" + show(n->kids()) + ")";
        break;
      case inlHardBreak:
        out += "hard" + std::to_string(n->n);
        break;
      case inlSoftBreak:
        out += "soft";
        break;
    }
  }
  return out;
}

std::string parsed(std::string_view s, bool cell = false) {
  return show(ParseInline(s, cell).nodes());
}

struct inlCase {
  const char* in;
  const char* want;
};

void runCases(std::initializer_list<inlCase> cases, bool cell = false) {
  for (const inlCase& c : cases) EXPECT_EQ(parsed(c.in, cell), c.want) << "input: " << c.in;
}

TEST(ParseInlines, BreaksAndText) {
  runCases({
      {"", ""},
      {"abc", "'abc'"},
      {"a  \nb", "'a' hard2 'b'"},
      {"a \nb", "'a' soft 'b'"},
      {"a\t\t\nb", "'a' soft 'b'"},
      {"a \t \nb", "'a' soft 'b'"},
      {"a\n   b", "'a' soft 'b'"},
      {"a\\\n  b", "'a' hard1 'b'"},
      {"a\\", "'a\\'"},
      {"\\*a\\*", "'\\*a\\*'"},
      {"a\\b", "'a\\b'"},
      {"&amp; x", "'&amp; x'"},
  });
}

TEST(ParseInlines, CodeSpans) {
  runCases({
      {"``a`", "'``a`'"},
      {"` a `", "code[a]"},
      {"`  `", "code[  ]"},
      {"` `` `", "code[``]"},
      {"`a\nb`", "code[a b]+ml"},
      {"x `a` y", "'x ' code[a] ' y'"},
      {"``a``b`", "code[a] 'b`'"},
      {"`a\\`b`", "code[a\\] 'b`'"},
      {"\\``a`", "'\\`' code[a]"},
      {"`a\\|b`", "code[a\\|b]"},
      {"`*a*`", "code[*a*]"},
  });
  runCases({{"`a\\|b`", "code[a|b]"}, {"`a\nb\\|`", "code[a b|]+ml"}}, true);
}

TEST(ParseInlines, Emphasis) {
  runCases({
      {"*a*", "em*1('a')"},
      {"__a__", "strong_2('a')"},
      {"***a***", "em*1(strong*2('a'))"},
      {"*a**", "em*1('a') '*'"},
      {"**a*", "'*' em*1('a')"},
      {"*foo**bar*", "em*1('foo' '**' 'bar')"},
      {"*foo**bar**baz*", "em*1('foo' strong*2('bar') 'baz')"},
      {"snake_case_word", "'snake_case_word'"},
      {"~a~", "strike~1('a')"},
      {"~~a~~", "strike~2('a')"},
      {"~a~~", "'~' 'a' '~~'"},
      {"~~~a~~~", "'~~~a~~~'"},
      {"* a *", "'* a *'"},
      {"a*\"b\"*", "'a' '*' '\"b\"' '*'"},
      {"*(a)*", "em*1('(a)')"},
      {"_a_b", "'_' 'a_b'"},
      {"\xC2\xA0*a*", "'\xC2\xA0' em*1('a')"},
      {"a*\xE2\x80\x9C"
       "b*",
       "'a' '*' '\xE2\x80\x9C"
       "b' '*'"},
      {"\xFF*a*\xFF", "'\xFF' em*1('a') '\xFF'"},
      {"*a\n*", "'*' 'a' soft '*'"},
  });
}

TEST(ParseInlines, AutolinksAndHTML) {
  runCases({
      {"<ab:cd>", "auto[ab:cd]"},
      {"<a:b>", "'<a:b>'"},
      {"<me@example.com>", "auto[mailto:me@example.com]"},
      {"<b>", "html[<b>]"},
      {"<b class='x'>", "html[<b class='x'>]"},
      {"<br/>", "html[<br/>]"},
      {"</b >", "html[</b >]"},
      {"<1>", "'<1>'"},
      {"<b", "'<b'"},
      {"<!-->", "html[<!-->]"},
      {"<!--->", "html[<!--->]"},
      {"<!-- a -- b -->", "html[<!-- a -- b -->]"},
      {"<!---->", "html[<!---->]"},
      {"<!-- open <!-- x -->", "html[<!-- open <!-- x -->]"},
      {"<!-- a <!-- b", "'<!-- a <!-- b'"},
      {"<?x ?>", "html[<?x ?>]"},
      {"<!DOCTYPE html>", "html[<!DOCTYPE html>]"},
      {"<![CDATA[ x ]]>", "html[<![CDATA[ x ]]>]"},
      {"<a\nhref=\"x\">", "html[<a\nhref=\"x\">]"},
      {"<http://a\xFF>", "auto[http://a\xFF]"},
  });
}

TEST(ParseInlines, Links) {
  runCases({
      {"[a](b)", "link[b||(b)]('a')"},
      {"[a]( b 'c' )", "link[b|c|( b 'c' )]('a')"},
      {"[a]()", "link[||()]('a')"},
      {"[a](<>)", "link[<>||(<>)]('a')"},
      {"[a] (b)", "'[' 'a' '] (b)'"},
      {"[a]", "'[' 'a' ']'"},
      {"[^x]", "'[' '^x' ']'"},
      {"[a](b 'c')x", "link[b|c|(b 'c')]('a') 'x'"},
      {"[a](b 'c' d)", "'[' 'a' '](b 'c' d)'"},
      {"[a [b](c)](d)", "'[' 'a ' link[c||(c)]('b') '](d)'"},
      {"![a [b](c)](d)", "img[d||(d)]('a ' link[c||(c)]('b'))"},
      {"[x [a](b) ] [c](d)", "'[' 'x ' link[b||(b)]('a') ' ' '] ' link[d||(d)]('c')"},
      {"[*a](b)*", "link[b||(b)]('*' 'a') '*'"},
      {"*[a*](b)", "'*' link[b||(b)]('a' '*')"},
      {"[a\nb](c)", "link[c||(c)]('a' soft 'b')"},
      {"[a](\nb)", "link[b||(\nb)]('a')"},
      {"[a](b\n\"t\")", "link[b|t|(b\n\"t\")]('a')"},
      {"![a](b)", "img[b||(b)]('a')"},
      {"!a", "'!a'"},
      {"[a](<b c>)", "link[<b c>||(<b c>)]('a')"},
      {"[`]`](x)", "link[x||(x)](code[]])"},
  });
}

// Sixteen nested containers are parsed normally; seventeen come back flat,
// with code spans, autolinks, raw HTML and breaks still recognised.
TEST(ParseInlines, NestingLimit) {
  auto nested = [](int depth, std::string inner) {
    for (int i = 0; i < depth; i++) inner = "![" + inner + "](u)";
    return inner;
  };
  inlTree ok = ParseInline(nested(16, "a"), false);
  ASSERT_EQ(ok.nodes().size(), 1u);
  EXPECT_EQ(ok.nodes()[0]->depth, 16);

  std::string deep = nested(17, "`c` <b> <xy:z> a  \nb");
  inlTree flat = ParseInline(deep, false);
  for (const inl* n : flat.nodes()) {
    EXPECT_TRUE(n->kids().empty());
    EXPECT_TRUE(n->kind <= inlAutolink || n->kind >= inlHardBreak) << n->kind;
  }
  std::string shown = show(flat.nodes());
  EXPECT_NE(shown.find("code[c]"), std::string::npos) << shown;
  EXPECT_NE(shown.find("html[<b>]"), std::string::npos) << shown;
  EXPECT_NE(shown.find("auto[xy:z]"), std::string::npos) << shown;
  EXPECT_NE(shown.find("hard2"), std::string::npos) << shown;

  auto emph = [](int depth) {
    std::string inner = "a";
    for (int i = 0; i < depth; i++) inner = "*b " + inner + " c*";
    return inner;
  };
  EXPECT_EQ(ParseInline(emph(16), false).nodes()[0]->depth, 16);
  inlTree e = ParseInline(emph(17), false);
  ASSERT_EQ(e.nodes().size(), 1u);
  EXPECT_EQ(e.nodes()[0]->kind, inlText);
}

// Runs that stay text while emphasis forms around them, on either side of a
// match, across breaks and code spans, inside links, and closers that wait
// for a "[" that never becomes a link.
TEST(ParseInlines, RunsAroundMatches) {
  runCases({
      {"*a _b c* d_", "em*1('a ' '_' 'b c') ' d' '_'"},
      {"a *b\nc `x` d* e", "'a ' em*1('b' soft 'c ' code[x] ' d') ' e'"},
      {"_a *b _c d* e_ f", "em_1('a ' em*1('b ' '_' 'c d') ' e') ' f'"},
      {"[*a *b](u) c*", "link[u||(u)]('*' 'a ' '*' 'b') ' c' '*'"},
      {"[a *b* c", "'[' 'a ' em*1('b') ' c'"},
      {"*a [b* c", "em*1('a ' '[' 'b') ' c'"},
      {"*a [b*](u) c*", "em*1('a ' link[u||(u)]('b' '*') ' c')"},
      {"**a *b* c** *d", "strong*2('a ' em*1('b') ' c') ' ' '*' 'd'"},
      {"*a *b *c *d e*", "'*' 'a ' '*' 'b ' '*' 'c ' em*1('d e')"},
      {"_a *b *c\nd* e_", "em_1('a ' '*' 'b ' em*1('c' soft 'd') ' e')"},
      {"x_ *a* _y\n*b* z_", "'x' '_' ' ' em*1('a') ' ' em_1('y' soft em*1('b') ' z')"},
      {"a *b <c> d* ~e~ _f", "'a ' em*1('b ' html[<c>] ' d') ' ' strike~1('e') ' ' '_' 'f'"},
  });
}

// A line of many runs is held as one lazy node until a match splits it: at
// its first run, at its last, in its middle, or not at all; with a "["
// waiting, opener and closer are both in it.
TEST(ParseInlines, ManyRunsOnALine) {
  runCases({
      {"*x _a _b _c _d _e _f _g _h _i\ny*",
       "em*1('x ' '_' 'a ' '_' 'b ' '_' 'c ' '_' 'd ' '_' 'e ' '_' 'f ' '_' 'g ' '_' 'h ' '_' 'i' "
       "soft 'y')"},
      {"_a _b _c _d _e _f _g _h _i *x\ny*",
       "'_' 'a ' '_' 'b ' '_' 'c ' '_' 'd ' '_' 'e ' '_' 'f ' '_' 'g ' '_' 'h ' '_' 'i ' em*1('x' "
       "soft 'y')"},
      {"_a _b _c _d *x _e _f _g _h _i\ny* z_",
       "'_' 'a ' '_' 'b ' '_' 'c ' em_1('d ' em*1('x ' '_' 'e ' '_' 'f ' '_' 'g ' '_' 'h ' '_' 'i' "
       "soft 'y') ' z')"},
      {"_a _b _c _d _e *x *y _f _g _h _i\nv* w*",
       "'_' 'a ' '_' 'b ' '_' 'c ' '_' 'd ' '_' 'e ' em*1('x ' em*1('y ' '_' 'f ' '_' 'g ' '_' 'h "
       "' '_' 'i' soft 'v') ' w')"},
      {"_a _b _c _d *x _e _f _g _h\ny*",
       "'_' 'a ' '_' 'b ' '_' 'c ' '_' 'd ' em*1('x ' '_' 'e ' '_' 'f ' '_' 'g ' '_' 'h' soft "
       "'y')"},
      {"_a _b _c _d _e _f _g _h _i\nz",
       "'_' 'a ' '_' 'b ' '_' 'c ' '_' 'd ' '_' 'e ' '_' 'f ' '_' 'g ' '_' 'h ' '_' 'i' soft 'z'"},
      {"[_a _b _c _d _e _f *x _g y*",
       "'[' '_' 'a ' '_' 'b ' '_' 'c ' '_' 'd ' '_' 'e ' '_' 'f ' em*1('x ' '_' 'g y')"},
      {"[_a _b _c _d _e _f _g _h _i *x](u) y*",
       "link[u||(u)]('_' 'a ' '_' 'b ' '_' 'c ' '_' 'd ' '_' 'e ' '_' 'f ' '_' 'g ' '_' 'h ' '_' "
       "'i ' '*' 'x') ' y' '*'"},
  });
}

// Openers far beyond the limit give one text node; also after a "[" that
// waits for its "]".
TEST(ParseInlines, FarBeyondTheLimit) {
  std::string deep;
  for (int i = 0; i < 100000; i++) deep += "*b ";
  deep += "a";
  for (int i = 0; i < 100000; i++) deep += " c*";
  for (const std::string& text : {deep, "[" + deep, "*a* [" + deep}) {
    inlStore store;
    inlScratch scratch;
    inlList nodes = parseInlines(store, scratch, text, false);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->kind, inlText);
    EXPECT_EQ(nodes[0]->src(), text);
  }
}

// Past 65,536 runs closers are matched before the text ends. With a "["
// waiting, the first closer after it that finds no opener after it waits for
// the "[" to be decided, and the closers after it wait too; a match just
// before the "[" leaves the bracket its bound. Each text gives the tree of
// the same text with two runs in the middle instead of 80,000.
TEST(ParseInlines, MatchedEarlyAroundABracket) {
  struct ecase {
    const char *head, *tail, *wantHead, *wantTail;
  };
  const ecase cases[] = {
      // Not a link: the first closer takes the opener before the "[".
      {"*x [a* ", "]", "em*1('x ' '[' 'a') ' ' ", " ']'"},
      // A link: that closer stays text inside it.
      {"*x [a* ", "](u)", "'*' 'x ' link[u||(u)]('a' '*' ' ' ", ")"},
      // The runs just before the "[" match each other.
      {"*y *a* [", "](u) z*", "em*1('y ' em*1('a') ' ' link[u||(u)](", ") ' z')"},
  };
  for (const ecase& c : cases) {
    for (int n : {2, 40000}) {
      std::string text = c.head, want = c.wantHead;
      for (int i = 0; i < n; i++) {
        text += "*b* ";
        want += i ? " em*1('b') ' '" : "em*1('b') ' '";
      }
      text += c.tail;
      want += c.wantTail;
      std::string got = parsed(text);
      EXPECT_TRUE(got == want) << c.head << " ... " << c.tail << " with " << n << " runs:\n"
                               << got.substr(0, 200) << "\n"
                               << got.substr(got.size() - 80);
    }
  }
}

TEST(ParseInlines, Flanking) {
  struct fcase {
    const char* text;
    size_t start, end;
    char c;
    bool open, close;
  };
  const fcase cases[] = {
      {"*a", 0, 1, '*', true, false},
      {"a*", 1, 2, '*', false, true},
      {"a*b", 1, 2, '*', true, true},
      {"a_b", 1, 2, '_', false, false},
      {"(_a", 1, 2, '_', true, false},
      {"a_)", 1, 2, '_', false, true},
      {"\xE3\x80\x80*a", 3, 4, '*', true, false},  // U+3000 is Zs
      {"a*\xE2\x82\xAC", 1, 2, '*', false, true},  // U+20AC is Sc
      {"\xFF*a", 1, 2, '*', true, false},          // invalid byte: U+FFFD
      {"\x80\x80\x80\x80*a", 4, 5, '*', true, false},
      {"a*\xC3", 1, 2, '*', false, true},                    // cut short at the end: U+FFFD
      {"\xC3\xA9_\xC3\xA9", 2, 3, '_', false, false},        // inside a word of letters
      {"\xE2\x80\x94*\xE2\x80\x94", 3, 4, '*', true, true},  // U+2014 on both sides
  };
  for (const fcase& c : cases) {
    flanks f = flanking(c.text, c.start, c.end, c.c);
    EXPECT_EQ(f.canOpen, c.open) << c.text;
    EXPECT_EQ(f.canClose, c.close) << c.text;
  }
}

TEST(ParseLinkTail, Pieces) {
  struct tcase {
    const char* in;
    bool ok;
    size_t end;
    const char* dest;
    const char* title;
  };
  const tcase cases[] = {
      {"(b)", true, 3, "b", ""},       {"( b 'c' )x", true, 9, "b", "c"},
      {"()", true, 2, "", ""},         {"(  )", true, 4, "", ""},
      {"(b 'c' d)", false, 0, "", ""}, {"(b 'c'd)", false, 0, "", ""},
      {"(b'c')", true, 6, "b'c'", ""}, {"(<a b>)", true, 7, "<a b>", ""},
      {"(", false, 0, "", ""},         {"(b", false, 0, "", ""},
      {"(\n\nb)", false, 0, "", ""},
  };
  for (const tcase& c : cases) {
    std::optional<linkTail> t = parseLinkTail(c.in, 0);
    ASSERT_EQ(t.has_value(), c.ok) << c.in;
    if (!t) continue;
    EXPECT_EQ(t->end, c.end) << c.in;
    EXPECT_EQ(t->dest, c.dest) << c.in;
    EXPECT_EQ(t->title, c.title) << c.in;
  }
}

// A moved tree still points at the same nodes.
TEST(InlTree, MovedKeepsItsNodes) {
  std::string text;
  for (int i = 0; i < 500; i++) text += "*a* ";
  inlTree t = ParseInline(text, false);
  std::vector<const inl*> before(t.nodes().begin(), t.nodes().end());
  inlTree moved = std::move(t);
  ASSERT_EQ(moved.nodes().size(), before.size());
  for (size_t i = 0; i < before.size(); i++) EXPECT_EQ(moved.nodes()[i], before[i]);
  EXPECT_EQ(show(moved.nodes()).substr(0, 17), "em*1('a') ' ' em*");
}

// Siblings lie one after another; a container's src is empty, a leaf's
// children are none, whatever its bytes.
TEST(ParseInlines, SiblingsAndChildren) {
  inlTree t = ParseInline("a *b* c", false);
  inlList nodes = t.nodes();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[1], nodes[0] + 1);
  EXPECT_EQ(nodes[1]->depth, 1);
  EXPECT_EQ(nodes[1]->src(), "");
  ASSERT_EQ(nodes[1]->kids().size(), 1u);
  EXPECT_EQ(nodes[1]->kids()[0]->src(), "b");
  EXPECT_TRUE(nodes[0]->kids().empty());
  EXPECT_EQ(nodes[0]->src(), "a ");
}

}  // namespace
}  // namespace quill::markdown
