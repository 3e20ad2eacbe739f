// The outline, workspace symbols, folding and selection ranges, compared as
// whole JSON answers with the answers the protocol expects.
#include <gtest/gtest.h>

#include "core/notes/lsp/internal/handlers.h"
#include "core/notes/lsp/testing.h"
#include "fuzz/notegen.h"

namespace quill::lsp {
namespace {

using testing::At;
using testing::Doc;
using testing::Parsed;
using testing::Workspace;

// Builds a protocol Range from start and end lines and characters.
json::Value range(int64_t l0, int64_t c0, int64_t l1, int64_t c1) {
  return json::Object{{"start", json::Object{{"line", l0}, {"character", c0}}},
                      {"end", json::Object{{"line", l1}, {"character", c1}}}};
}

// Builds the shape symbolTree emits: kind 15, with children only when there are some.
json::Value symbol(std::string name, json::Value section, json::Value text,
                   json::Array children = {}) {
  json::Object o{{"name", std::move(name)},
                 {"kind", 15},
                 {"range", std::move(section)},
                 {"selectionRange", std::move(text)}};
  if (!children.empty()) o["children"] = std::move(children);
  return o;
}

// Errors become text, so a failed request shows its message in the mismatch. Replies go through
// Parsed and json::write so they can be compared as strings with json::write of the expected
// values.
std::string answer(reply r) {
  if (!r) return "error " + std::to_string(r.error().code) + ": " + r.error().message;
  return json::write(Parsed(*r));
}

// A one-note workspace whose client accepts nested symbols.
std::string hierarchy(const std::string& text, encoding e = encoding::utf16) {
  session s = Workspace({{"n.md", text}}, e);
  s.caps.hierarchicalSymbols = true;
  return answer(DocumentSymbol(s, Doc("n.md")));
}

// "Deep" nests under One although level 2 is skipped. Its name drops the emphasis markers, and its
// selectionRange (2,4 to 2,12) leaves out "### " and the closing "##".
TEST(DocumentSymbol, HeadingsNestBySectionsWithSkippedLevelsAndSetext) {
  const std::string note =
      "# One\n"            // 0
      "text\n"             // 1
      "### Deep *x* ##\n"  // 2: a level skipped, a closing sequence
      "## Two\n"           // 3
      "Setext\n"           // 4
      "------\n"           // 5: level 2, a sibling of Two
      "\n"                 // 6
      "# Three\n";         // 7
  json::Array want{
      symbol("One", range(0, 0, 6, 0), range(0, 2, 0, 5),
             {symbol("Deep x", range(2, 0, 2, 15), range(2, 4, 2, 12)),
              symbol("Two", range(3, 0, 3, 6), range(3, 3, 3, 6)),
              symbol("Setext", range(4, 0, 6, 0), range(4, 0, 4, 6))}),
      symbol("Three", range(7, 0, 7, 7), range(7, 2, 7, 7)),
  };
  EXPECT_EQ(hierarchy(note), json::write(want));
}

// In UTF-16 the name "𝄞 x" is 4 units (2,4 to 0,6); in UTF-8 it is 6 bytes (0,2 to 0,8). CR is not
// counted, so the end is (3,1). "a b" joins a setext heading's two lines.
TEST(DocumentSymbol, EdgeCases) {
  struct row {
    std::string name, text;
    json::Array want;
    encoding e = encoding::utf16;
  } rows[] = {
      {"empty note", "", {}},
      {"no heading", "text\n\n- item\n", {}},
      {"outside the BMP in UTF-16",
       "# \xf0\x9d\x84\x9e x\nbody",
       {symbol("\xf0\x9d\x84\x9e x", range(0, 0, 1, 4), range(0, 2, 0, 6))}},
      {"outside the BMP in UTF-8",
       "# \xf0\x9d\x84\x9e x\nbody",
       {symbol("\xf0\x9d\x84\x9e x", range(0, 0, 1, 4), range(0, 2, 0, 8))},
       encoding::utf8},
      {"CR LF",
       "# A\r\nx\r\n## B\r\ny\r\n",
       {symbol("A", range(0, 0, 3, 1), range(0, 2, 0, 3),
               {symbol("B", range(2, 0, 3, 1), range(2, 3, 2, 4))})}},
      {"front matter is no heading",
       "---\ntitle: x\n---\n# A\n",
       {symbol("A", range(3, 0, 3, 3), range(3, 2, 3, 3))}},
      // The protocol wants a name: an empty heading is named by its markers.
      {"empty heading",
       "#\n## \n",
       {symbol("#", range(0, 0, 1, 3), range(0, 0, 0, 0),
               {symbol("##", range(1, 0, 1, 3), range(1, 0, 1, 0))})}},
      {"in a quote", "> # A\n> b\n", {symbol("A", range(0, 0, 1, 3), range(0, 4, 0, 5))}},
      {"setext of two lines in a quote",
       "x\n\n> a\n> *b*\n> ===\n",
       {symbol("a b", range(2, 0, 4, 5), range(2, 2, 3, 5))}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(hierarchy(r.text, r.e), json::write(r.want));
  }
}

// Without hierarchy support, each symbol names the nearest shallower heading above it as its
// container. B gets A; C, at level 1, pops A and gets none. A's section ends at (1,4), the end of
// "## B".
TEST(DocumentSymbol, FlatWithoutHierarchySupport) {
  session s = Workspace({{"n.md", "# A\n## B\n# C\n"}});
  auto info = [](std::string name, json::Value r, std::string container) {
    json::Object o{{"name", std::move(name)},
                   {"kind", 15},
                   {"location", json::Object{{"uri", "file:///w/n.md"}, {"range", std::move(r)}}}};
    if (!container.empty()) o["containerName"] = std::move(container);
    return json::Value(std::move(o));
  };
  json::Array want{info("A", range(0, 0, 1, 4), ""), info("B", range(1, 0, 1, 4), "A"),
                   info("C", range(2, 0, 2, 3), "")};
  EXPECT_EQ(answer(DocumentSymbol(s, Doc("n.md"))), json::write(want));
  EXPECT_EQ(DocumentSymbol(s, Doc("missing.md")).error().code, errRequestFailed);
}

// ---------------------------------------------------------------------------

std::vector<std::string> symbolNames(session& s, const std::string& query) {
  // Only the names are kept, so the tests compare the ranking and nothing else.
  reply r = WorkspaceSymbol(s, json::Object{{"query", query}});
  EXPECT_TRUE(r);
  std::vector<std::string> names;
  if (!r) return names;
  const json::Value tree = Parsed(*r);
  for (const json::Value& v : std::get<json::Array>(tree.v))
    names.push_back(std::get<std::string>(std::get<json::Object>(v.v).at("name").v));
  return names;
}

TEST(WorkspaceSymbol, FuzzyMatchesRankWordStartsAndRunsFirst) {
  session s = Workspace({
      {"a.md", "# Uninstall\n## Install\n"},
      {"b.md", "---\ntitle: Install\n---\n# Installing on Linux\n## Linux install notes\n"},
      {"c.md", "# In a stall\n# Quick `start`\n# Other\n#\n"},
  });
  // For "inst", Install and Installing on Linux score 30: a word start worth 9, then three runs
  // worth 7 each. Linux install notes also scores 30 from "install" at a word start. In a stall
  // scores 29: "In" is 16, the gap to "stall" costs 3, and "st" at a word start adds 16. Uninstall
  // scores 22, because its "i" is not at a word start. Equal scores put shorter names first, and
  // names of equal length keep workspace order.
  struct row {
    std::string query;
    std::vector<std::string> want;
  } rows[] = {
      // Every heading, in the workspace's order; front matter and an empty
      // heading are not among them.
      {"",
       {"Uninstall", "Install", "Installing on Linux", "Linux install notes", "In a stall",
        "Quick start", "Other"}},
      // A run from a word start first, shorter names before longer.
      {"inst",
       {"Install", "Installing on Linux", "Linux install notes", "In a stall", "Uninstall"}},
      {"INST",
       {"Install", "Installing on Linux", "Linux install notes", "In a stall", "Uninstall"}},
      // Word starts: "Quick start" and "In a stall" by their initials.
      {"qs", {"Quick start"}},
      {"ias", {"In a stall", "Linux install notes"}},
      {"zzz", {}},
  };
  // An empty query scores every name 0 and turns off the length tie-break, so the stable sort
  // keeps workspace order.
  for (const row& r : rows) {
    SCOPED_TRACE(r.query);
    EXPECT_EQ(symbolNames(s, r.query), r.want);
  }
}

// "kelvin" is ASCII, but the name is not, so mayMatch lets it through to folding, which
// lower-cases the Kelvin sign to "k". The query "éco" is not ASCII, so no pre-check runs.
TEST(WorkspaceSymbol, CaseFoldsBeyondASCII) {
  // The Kelvin sign lower-cases to an ASCII "k".
  session s = Workspace({{"k.md",
                          "# \xe2\x84\xaa"
                          "elvin\n# \xc3\x89"
                          "COLE\n"}});
  EXPECT_EQ(symbolNames(s, "kelvin"), (std::vector<std::string>{"\xe2\x84\xaa"
                                                                "elvin"}));
  EXPECT_EQ(symbolNames(s,
                        "\xc3\xa9"
                        "co"),
            (std::vector<std::string>{"\xc3\x89"
                                      "COLE"}));
}

// The range covers only the heading's text: after "## ", the clef is 2 UTF-16 units plus " Tea",
// ending at 9, and the closing "##" is left out. The container is the note's path, and the CR LF
// line ends must not shift the line.
TEST(WorkspaceSymbol, LocationsAreTheHeadingsTexts) {
  session s = Workspace({{"d/n.md", "intro\r\n\r\n## \xf0\x9d\x84\x9e Tea ##\r\n"}});
  json::Array want{json::Object{
      {"name", "\xf0\x9d\x84\x9e Tea"},
      {"kind", 15},
      {"containerName", "d/n.md"},
      {"location", json::Object{{"uri", "file:///w/d/n.md"}, {"range", range(2, 3, 2, 9)}}}}};
  EXPECT_EQ(answer(WorkspaceSymbol(s, json::Object{{"query", "tea"}})), json::write(want));
}

// ---------------------------------------------------------------------------

json::Value foldAt(int64_t start, int64_t end, std::string kind = "") {
  json::Object o{{"startLine", start}, {"endLine", end}};
  if (!kind.empty()) o["kind"] = std::move(kind);
  return o;
}

TEST(FoldingRange, EveryKindOfBlock) {
  const std::string note =
      "---\n"               // 0 front matter
      "title: x\n"          // 1
      "---\n"               // 2
      "# Section\n"         // 3 heading section to 31
      "- one\n"             // 4 list to 6
      "  more\n"            // 5 item of two lines
      "- two\n"             // 6 item of one line: no fold
      "\n"                  // 7
      "```\n"               // 8 code to 10
      "code\n"              // 9
      "```\n"               // 10
      "> quote\n"           // 11 quote to 12
      "> more\n"            // 12
      "\n"                  // 13
      "| a |\n"             // 14 table to 16
      "| - |\n"             // 15
      "| b |\n"             // 16
      "\n"                  // 17
      "$$\n"                // 18 math to 20
      "x\n"                 // 19
      "$$\n"                // 20
      "\n"                  // 21
      "::: note\n"          // 22 colon fence to 24
      "inside\n"            // 23
      ":::\n"               // 24
      "\n"                  // 25
      "[^1]: a footnote\n"  // 26 footnote to 27
      "    continued\n"     // 27
      "\n"                  // 28
      "<!--\n"              // 29 comment to 30
      "-->\n"               // 30
      "one line\n"          // 31
      "\n";                 // 32: blank, left out of the section
  session s = Workspace({{"n.md", note}});
  json::Array want{
      foldAt(0, 2, "imports"),  foldAt(3, 31),  foldAt(4, 6),   foldAt(4, 5),   foldAt(8, 10),
      foldAt(11, 12),           foldAt(14, 16), foldAt(18, 20), foldAt(22, 24), foldAt(26, 27),
      foldAt(29, 30, "comment")};
  EXPECT_EQ(answer(FoldingRange(s, Doc("n.md"))), json::write(want));
}

// In "# A\n\n\n# B\n", A's section runs over two blank lines, but trimming them leaves one line,
// so there is no fold.
TEST(FoldingRange, OneLineIsNoFold) {
  for (std::string note : {"", "# A\n", "# A\n\n\n# B\n", "- a\n", "> q\n", "---\n"}) {
    SCOPED_TRACE(note);
    session s = Workspace({{"n.md", note}});
    EXPECT_EQ(answer(FoldingRange(s, Doc("n.md"))), "[]");
  }
}

TEST(FoldingRange, NestedSectionsAndCRLF) {
  session s = Workspace({{"n.md", "# A\r\nx\r\n## B\r\ny\r\n\r\n# C\r\nz\r\n"}});
  json::Array want{foldAt(0, 3), foldAt(2, 3), foldAt(5, 6)};
  EXPECT_EQ(answer(FoldingRange(s, Doc("n.md"))), json::write(want));
}

// ---------------------------------------------------------------------------

// The ranges of a SelectionRange from the innermost out.
std::vector<std::string> chain(const json::Value& v) {
  std::vector<std::string> out;
  // Follows parent links until there is none, so the list runs from innermost to outermost.
  for (const json::Value* at = &v; at; at = Member(*at, "parent"))
    out.push_back(json::write(*Member(*at, "range")));
  return out;
}

TEST(SelectionRange, GrowsFromInlinesThroughBlocksAndSections) {
  const std::string note =
      "# A\n"                        // 0
      "## B\n"                       // 1
      "- see *the [link](x.md)*\n"   // 2
      "- two\n"                      // 3
      "\n"                           // 4
      "> \xf0\x9d\x84\x9e quoted\n"  // 5
      "# C\n";                       // 6
  session s = Workspace({{"n.md", note}});
  json::Value params = Doc("n.md");
  std::get<json::Object>(params.v)["positions"] = json::Array{
      json::Object{{"line", 2}, {"character", 13}},  // in "link"
      json::Object{{"line", 5}, {"character", 5}},   // after "𝄞" in the quote
      json::Object{{"line", 4}, {"character", 0}},   // between blocks
  };
  reply r = SelectionRange(s, params);
  ASSERT_TRUE(r) << r.error().message;
  const json::Array& got = std::get<json::Array>(r->v);
  ASSERT_EQ(got.size(), 3u);
  auto w = [](int64_t l0, int64_t c0, int64_t l1, int64_t c1) {
    return json::write(range(l0, c0, l1, c1));
  };
  EXPECT_EQ(chain(got[0]), (std::vector<std::string>{
                               w(2, 11, 2, 23),  // [link](x.md)
                               w(2, 6, 2, 24),   // *the ...*
                               w(2, 0, 2, 24),   // the paragraph, the item
                               w(2, 0, 3, 5),    // the list
                               w(1, 0, 5, 11),   // section B
                               w(0, 0, 5, 11),   // section A
                               w(0, 0, 7, 0),    // the note
                           }));
  EXPECT_EQ(chain(got[1]), (std::vector<std::string>{w(5, 0, 5, 11), w(1, 0, 5, 11), w(0, 0, 5, 11),
                                                     w(0, 0, 7, 0)}));
  EXPECT_EQ(chain(got[2]),
            (std::vector<std::string>{w(1, 0, 5, 11), w(0, 0, 5, 11), w(0, 0, 7, 0)}));
}

TEST(SelectionRange, InlinesOfParagraphsOfSeveralLinesInContainers) {
  session s = Workspace({{"n.md", "- one\n  *two [x](y)*\n\n> a\n> b `c`  \n"}});
  json::Value params = Doc("n.md");
  std::get<json::Object>(params.v)["positions"] = json::Array{
      json::Object{{"line", 1}, {"character", 9}}, json::Object{{"line", 4}, {"character", 5}}};
  reply r = SelectionRange(s, params);
  ASSERT_TRUE(r);
  const json::Array& got = std::get<json::Array>(r->v);
  auto w = [](int64_t l0, int64_t c0, int64_t l1, int64_t c1) {
    return json::write(range(l0, c0, l1, c1));
  };
  EXPECT_EQ(chain(got[0]), (std::vector<std::string>{w(1, 7, 1, 13), w(1, 2, 1, 14), w(0, 0, 1, 14),
                                                     w(0, 0, 5, 0)}));
  EXPECT_EQ(chain(got[1]), (std::vector<std::string>{w(4, 4, 4, 7), w(3, 0, 4, 9), w(0, 0, 5, 0)}));
}

// The setext heading's block begins on its text line, above "===", and the table's on its header
// row, above the "| - |" delimiter. The section of Title runs to the last line, (4,5).
TEST(SelectionRange, SetextHeadingsAndTablesStartAboveTheirMarkers) {
  session s = Workspace({{"n.md", "Title\n===\n\n| a |\n| - |\n"}});
  json::Value params = Doc("n.md");
  std::get<json::Object>(params.v)["positions"] = json::Array{
      json::Object{{"line", 0}, {"character", 1}}, json::Object{{"line", 3}, {"character", 1}}};
  reply r = SelectionRange(s, params);
  ASSERT_TRUE(r);
  const json::Array& got = std::get<json::Array>(r->v);
  auto w = [](int64_t l0, int64_t c0, int64_t l1, int64_t c1) {
    return json::write(range(l0, c0, l1, c1));
  };
  EXPECT_EQ(chain(got[0]), (std::vector<std::string>{w(0, 0, 1, 3), w(0, 0, 4, 5), w(0, 0, 5, 0)}));
  EXPECT_EQ(chain(got[1]), (std::vector<std::string>{w(3, 0, 4, 5), w(0, 0, 4, 5), w(0, 0, 5, 0)}));
}

// On an empty note even a far-off position resolves to offset 0, so the only range is the whole
// empty note. Without "positions" the request is malformed.
TEST(SelectionRange, EmptyNoteAndBadParams) {
  session s = Workspace({{"n.md", ""}});
  json::Value params = Doc("n.md");
  std::get<json::Object>(params.v)["positions"] =
      json::Array{json::Object{{"line", 3}, {"character", 9}}};
  json::Array want{json::Object{{"range", range(0, 0, 0, 0)}}};
  EXPECT_EQ(answer(SelectionRange(s, params)), json::write(want));
  EXPECT_EQ(SelectionRange(s, Doc("n.md")).error().code, errInvalidParams);
}

// ---------------------------------------------------------------------------
// Over generated notes, what every answer must hold whatever the note.

position pos(const json::Value& p) { return *PositionOf(&p); }
// The comparison is inclusive, so a position counts as before itself.
bool before(position a, position b) {
  return a.line < b.line || (a.line == b.line && a.character <= b.character);
}
// Containment is inclusive at both ends, so equal ranges hold each other.
bool holds(const json::Value& outer, const json::Value& inner) {
  return before(pos(*Member(outer, "start")), pos(*Member(inner, "start"))) &&
         before(pos(*Member(inner, "end")), pos(*Member(outer, "end")));
}

// Checks that each selectionRange lies inside its range and each range inside its parent's. It
// returns how many symbols it saw, children included.
size_t checkSymbols(const json::Array& symbols, const json::Value* parent) {
  size_t seen = 0;
  for (const json::Value& sym : symbols) {
    ++seen;
    const json::Value& r = *Member(sym, "range");
    EXPECT_TRUE(holds(r, *Member(sym, "selectionRange"))) << json::write(sym);
    if (parent) {
      EXPECT_TRUE(holds(*parent, r)) << json::write(sym);
    }
    if (const json::Value* kids = Member(sym, "children"))
      seen += checkSymbols(std::get<json::Array>(kids->v), &r);
  }
  return seen;
}

// Every seed is also run with CR LF line ends, which takes the treeLines_ path of FromTree. The
// counters make sure the checks are not passing over empty answers.
TEST(Structure, AnswersHoldOnGeneratedNotes) {
  size_t symbolsSeen = 0, foldsSeen = 0;  // so that the checks below check something
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::string note = markdown::grammar(seed).document();
    std::string crlf;
    for (char c : note) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {note, crlf}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ": " << text);
      session s = Workspace({{"n.md", text}});
      s.caps.hierarchicalSymbols = true;
      const int64_t lines = static_cast<int64_t>(s.folders[0]->notes.at("n.md").Lines().Lines());

      reply symbols = DocumentSymbol(s, Doc("n.md"));
      ASSERT_TRUE(symbols);
      symbolsSeen += checkSymbols(std::get<json::Array>(Parsed(*symbols).v), nullptr);

      reply folds = FoldingRange(s, Doc("n.md"));
      ASSERT_TRUE(folds);
      foldsSeen += std::get<json::Array>(folds->v).size();
      for (const json::Value& f : std::get<json::Array>(folds->v)) {
        int64_t start = *Integer(Member(f, "startLine")), end = *Integer(Member(f, "endLine"));
        // A fold spans at least two lines and ends on a line the note has.
        EXPECT_LT(start, end) << json::write(f);
        EXPECT_LT(end, lines) << json::write(f);
      }

      json::Array points;
      for (int64_t line = 0; line < lines; ++line)
        points.emplace_back(json::Object{{"line", line}, {"character", (seed + line) % 7}});
      json::Value params = Doc("n.md");
      std::get<json::Object>(params.v)["positions"] = points;
      reply selections = SelectionRange(s, params);
      ASSERT_TRUE(selections);
      const json::Value tree = Parsed(*selections);
      const json::Array& got = std::get<json::Array>(tree.v);
      ASSERT_EQ(got.size(), points.size());
      const document& doc = s.folders[0]->notes.at("n.md");
      for (size_t i = 0; i < got.size(); ++i) {
        // The position as the note reads it, clamped to its line.
        position at = doc.Position(doc.Offset(pos(points[i]), s.enc), s.enc);
        json::Value point = json::Object{{"line", at.line}, {"character", at.character}};
        json::Value here = json::Object{{"start", point}, {"end", point}};
        const json::Value* inner = &got[i];
        // The innermost range holds the position, and each parent holds the range inside it.
        EXPECT_TRUE(holds(*Member(*inner, "range"), here)) << json::write(*inner);
        for (const json::Value* outer = Member(*inner, "parent"); outer;
             inner = outer, outer = Member(*outer, "parent"))
          EXPECT_TRUE(holds(*Member(*outer, "range"), *Member(*inner, "range")))
              << json::write(got[i]);
        // Hover must answer without error at every one of these positions.
        reply hover = Hover(s, At("n.md", at.line, at.character));
        EXPECT_TRUE(hover);
      }
    }
  }
  EXPECT_GT(symbolsSeen, 100u);
  EXPECT_GT(foldsSeen, 100u);
}

}  // namespace
}  // namespace quill::lsp
