#include "core/notes/markdown/internal/format_inline.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/notes/markdown/internal/bytes.h"

namespace quill::markdown {
namespace {

TEST(CanonInline, Cases) {
  using namespace std::string_literals;
  struct ccase {
    std::string in, want;
  };
  const ccase cases[] = {
      {"", ""},
      {"_a_", "*a*"},
      {"__a__", "**a**"},
      {"~a~", "~~a~~"},
      {"~~a~~", "~~a~~"},
      {"a  \nb", "a\\\nb"},
      {"a   \n   b", "a\\\nb"},
      {"a \nb", "a\nb"},
      {"a\t \n b", "a\nb"},
      // Risky: the break follows a delimiter, but the backslash form still
      // means the same.
      {"*a*  \nb", "*a*\\\nb"},
      // With '*' only this would read as one emphasis over "a**b".
      {"*a*_b_", "*a*_b_"},
      // The lone trailing backslash is doubled so the break stays soft.
      {"a\\ \nb", "a\\\\\nb"},
      {"`a  \n  b`", "`a\n  b`"},
      {"\\*x\\*", "\\*x\\*"},
      {"[a]( b 'c' )", "[a]( b 'c' )"},
      {"![_a_](b)", "![*a*](b)"},
      {"a\0\nb"s, "a  \nb"},
      {"<b>_a_</b>", "<b>*a*</b>"},
      {"_a_\xFF", "*a*\xFF"},
      // A backslash in place of the blanks would finish the link destination
      // that the blanks leave open, so the blanks stay.
      {"x [y](  \n\"a b\")", "x [y](  \n\"a b\")"},
  };
  for (const ccase& c : cases) EXPECT_EQ(canonInline(c.in, false), c.want) << "input: " << c.in;
}

// In a table cell "\|" inside a code span is a bare bar; the writer keeps
// what was typed either way.
TEST(CanonInline, CellKeepsSource) { EXPECT_EQ(canonInline("`a\\|b` _c_", true), "`a\\|b` *c*"); }

TEST(DumpInl, IgnoresSpellingButNotMeaning) {
  auto dump = [](std::string_view s) { return InlineDump(ParseInline(s, false).nodes()); };
  struct dcase {
    const char* a;
    const char* b;
    bool same;
  };
  const dcase cases[] = {
      {"_a_", "*a*", true},         {"~a~", "~~a~~", true},
      {"a  \nb", "a\\\nb", true},   {"[a](b)", "[a]( b )", true},
      {"`a\nb`", "`c\nd`", true},   {"<ab:c>", "<ab:c>", true},
      {"a*b", "a\\*b", false},      {"*a*", "**a**", false},
      {"[a](b)", "[a](c)", false},  {"[a](b 'x')", "[a](b)", false},
      {"![a](b)", "[a](b)", false}, {"a\nb", "a\\\nb", false},
      {"`a`", "`b`", false},        {"<b>", "<i>", false},
  };
  for (const dcase& c : cases) EXPECT_EQ(dump(c.a) == dump(c.b), c.same) << c.a << " / " << c.b;
  EXPECT_EQ(dump("a\"\\\x01\xFF\xC3\xA9\xE2\x80\xA8"), R"(t"a\"\\\x01\xFFé\u2028")");
  EXPECT_EQ(dump("*a* `b\nc` [d](e 't')"), R"(<e>t"a"</e>t" "c()t" "L"e""t"[t"d"])");
}

TEST(GenInline, BreakModes) {
  inlTree t = ParseInline("*a*  \nb  \nc", false);
  EXPECT_EQ(genInline(t.nodes(), false, breakBackslash).text, "*a*\\\nb\\\nc");
  EXPECT_EQ(genInline(t.nodes(), false, breakAfterDelim).text, std::string("*a*\0\nb\\\nc", 9));
  EXPECT_EQ(genInline(t.nodes(), false, breakSpaces).text, std::string("*a*\0\nb\0\nc", 9));
  EXPECT_TRUE(genInline(t.nodes(), false, breakBackslash).risky);
  EXPECT_FALSE(genInline(ParseInline("a  \nb", false).nodes(), false, breakBackslash).risky);
}

TEST(HasConvertible, AtAnyDepth) {
  EXPECT_FALSE(hasConvertible(ParseInline("*a* **b** ~~c~~", false).nodes()));
  EXPECT_TRUE(hasConvertible(ParseInline("[*a _b_*](c)", false).nodes()));
  EXPECT_TRUE(hasConvertible(ParseInline("**~a~**", false).nodes()));
}

int maxDepth(inlList nodes, int level) {
  int deepest = level;
  for (const inl* n : nodes) deepest = std::max(deepest, maxDepth(n->kids(), level + 1));
  return deepest;
}

// Random and adversarial inline texts over the bytes that mean something,
// with trailing blanks removed as every caller does.
std::string randomInline(std::mt19937& rng) {
  static const char* const pieces[] = {
      "*",      "_",   "~",  "**",  "__",  "~~",   "`",        "``",           "[",    "]",
      "![",     "](",  ")",  "(",   "<",   ">",    "\\",       "\n",           "  \n", " ",
      "\t",     "a",   "b",  "x y", "<b>", "</b>", "<!--",     "-->",          "<?",   "?>",
      "<ab:c>", "'t'", "\"", "|",   "\\|", "!",    "\xC2\xA0", "\xE2\x80\x9C", "\xFF", "é"};
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> len(0, 24);
  std::string s;
  for (int i = len(rng); i > 0; i--) s += pieces[pick(rng)];
  return std::string(trimRightST(s));
}

std::string meaningOf(std::string_view s) { return InlineDump(ParseInline(s, false).nodes()); }

// The meaning that canonInline preserves: that of the least normalised form.
std::string leastNormalisedMeaning(std::string_view s) {
  inlTree t = ParseInline(s, false);
  return meaningOf(spaceBreaks(genInline(t.nodes(), false, breakSpaces).text));
}

// Whether removing blanks at line ends alone changes the meaning of the
// least normalised form: blanks before a line feed inside raw HTML or a link
// title, which the dump compares (see KnownCounterexamples).
bool trimChangesMeaning(std::string_view s) {
  inlTree t = ParseInline(s, false);
  std::string a = genInline(t.nodes(), false, breakSpaces).text;
  return meaningOf(spaceBreaks(a)) != meaningOf(finishInline(a));
}

// Inputs on which the algorithm as designed changes the meaning or is not
// idempotent, kept as known cases.
TEST(CanonInline, KnownCounterexamples) {
  // Trimming blanks at line ends also trims them inside raw HTML, whose text
  // the dump compares.
  const std::string raw = "<b  \n>";
  std::string out = canonInline(raw, false);
  EXPECT_EQ(out, "<b\n>");
  EXPECT_NE(meaningOf(out), leastNormalisedMeaning(raw));
  EXPECT_TRUE(trimChangesMeaning(raw));
  EXPECT_TRUE(trimChangesMeaning("[a](b 'c  \nd')"));

  // A NUL before a line feed comes back as two spaces, a hard break, which
  // the next pass writes with a backslash.
  const std::string nul("a\0\nb", 4);
  EXPECT_EQ(canonInline(nul, false), "a  \nb");
  EXPECT_EQ(canonInline(canonInline(nul, false), false), "a\\\nb");
}

TEST(CanonInline, RandomInputsKeepMeaningAndAreStable) {
  std::mt19937 rng(20261216);
  for (int i = 0; i < 20000; i++) {
    std::string s = randomInline(rng);
    std::string out = canonInline(s, false);
    inlTree t = ParseInline(out, false);
    EXPECT_LE(maxDepth(t.nodes(), 0), maxInlineDepth) << s;
    if (!trimChangesMeaning(s)) {
      EXPECT_EQ(InlineDump(t.nodes()), leastNormalisedMeaning(s)) << "input: " << s;
    }
    EXPECT_EQ(canonInline(out, false), out) << "input: " << s;
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace quill::markdown
