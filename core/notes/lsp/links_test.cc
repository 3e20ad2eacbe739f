/*
 * Tests the four link handlers against the shared fixture workspace by comparing each reply's JSON
 * text with expected text built from small helpers. Each table row names a case, a position
 * encoding, a note and a zero-based line and column. expectAnswers makes a fresh session for each
 * row, merges any extra params, and compares the answer with ROOT standing for the root URI.
 * Ranges read Range(startLine, startChar, endLine, endChar), and columns follow the row's
 * encoding, so one link can sit at different columns in UTF-8 and UTF-16.
 */
#include <gtest/gtest.h>

#include "core/notes/lsp/links_fixture_test.h"

namespace quill::lsp {
namespace {

using testing::AtIn;
using testing::Fixture;
using testing::Range;

// Keys go in the order Answer writes them, range before uri. The uri must be given
// percent-encoded, as the folder's URI gives it, e.g. "ideas/%C3%BCber.md".
std::string loc(const std::string& uri, const std::string& range) {
  return "{\"range\":" + range + ",\"uri\":\"ROOT/" + uri + "\"}";
}

// One row: what is printed when the check fails, and line and character are counted in enc's
// units.
struct request {
  std::string what;
  encoding enc;
  std::string path;
  int64_t line, character;
  std::string want;
};

// extra's members are copied into every row's params, replacing keys of the same name; References
// passes context.includeDeclaration this way.
void expectAnswers(handler h, std::span<const request> table,
                   const json::Value& extra = json::Object{}) {
  for (const request& r : table) {
    // A new session for each row, because the encoding is fixed when the session is made.
    session s = Fixture(r.enc);
    json::Value params = AtIn(s, r.path, r.line, r.character);
    for (const auto& [k, v] : std::get<json::Object>(extra.v))
      std::get<json::Object>(params.v)[k] = v;
    EXPECT_EQ(testing::Answer(s, h(s, params)), r.want) << r.what;
  }
}

constexpr encoding u16 = encoding::utf16, u8 = encoding::utf8;

TEST(Definition, Answers) {
  const std::string q3budget = loc("plans/q3.md", Range(2, 3, 2, 9));
  const request table[] = {
      {"a link to a heading of another note", u16, "README.md", 2, 5, q3budget},
      {"the second heading of the name", u16, "README.md", 2, 50,
       loc("plans/q3.md", Range(6, 3, 6, 9))},
      {"a link to a note: its start", u16, "README.md", 3, 4,
       loc("plans/q3.md", Range(0, 0, 0, 0))},
      {"after a character outside the BMP, in UTF-16", u16, "README.md", 3, 3,
       loc("plans/q3.md", Range(0, 0, 0, 0))},
      {"the blank before the link, in UTF-16", u16, "README.md", 3, 2, "null"},
      {"the same column in UTF-8 is in the emoji", u8, "README.md", 3, 3, "null"},
      {"the link's first byte in UTF-8", u8, "README.md", 3, 5,
       loc("plans/q3.md", Range(0, 0, 0, 0))},
      {"a percent-encoded path and fragment outside ASCII", u16, "README.md", 3, 40,
       loc("ideas/%C3%BCber.md", Range(0, 2, 0, 8))},
      {"the same heading's range in UTF-8", u8, "README.md", 3, 42,
       loc("ideas/%C3%BCber.md", Range(0, 2, 0, 9))},
      {"an image on disk", u16, "README.md", 4, 2, loc("img/logo.png", Range(0, 0, 0, 0))},
      {"a heading of the same note", u16, "README.md", 4, 30, loc("README.md", Range(0, 2, 0, 10))},
      {"a link to nothing", u16, "README.md", 4, 46, "null"},
      {"a footnote reference", u16, "README.md", 6, 10, loc("README.md", Range(8, 2, 8, 3))},
      {"another", u16, "README.md", 6, 33, loc("README.md", Range(9, 2, 9, 6))},
      {"a footnote definition", u16, "README.md", 8, 1, "null"},
      {"a heading", u16, "README.md", 0, 3, "null"},
      {"text", u16, "README.md", 2, 1, "null"},
      {"a fragment within the note", u16, "plans/q3.md", 8, 20, q3budget},
      {"a path from the root", u16, "plans/q3.md", 8, 40,
       loc("ideas/%C3%BCber.md", Range(0, 0, 0, 0))},
      {"an external link", u16, "plans/q3.md", 10, 3, "null"},
      {"up a folder", u16, "ideas/über.md", 2, 10, q3budget},
  };
  expectAnswers(Definition, table);
}

TEST(References, Answers) {
  // Only links whose fragment names the first Budget heading; README's #budget-1 reaches the
  // second one and is left out.
  const std::string toBudget = loc("README.md", Range(2, 4, 2, 34)) + "," +
                               loc("plans/q3.md", Range(8, 4, 8, 24)) + "," +
                               loc("ideas/%C3%BCber.md", Range(2, 0, 2, 29));
  // Every link to plans/q3.md whatever its fragment, including q3's own "#budget" and ideas' root
  // path "/plans/q3.md".
  const std::string toQ3 =
      loc("README.md", Range(2, 4, 2, 34)) + "," + loc("README.md", Range(2, 39, 2, 68)) + "," +
      loc("README.md", Range(3, 3, 3, 21)) + "," + loc("plans/q3.md", Range(8, 4, 8, 24)) + "," +
      loc("ideas/%C3%BCber.md", Range(2, 0, 2, 29)) + "," +
      loc("ideas/%C3%BCber.md", Range(2, 34, 2, 54));
  // Only the two "[^1]" references; "[^long]" has another label.
  const std::string footnote =
      loc("README.md", Range(6, 9, 6, 13)) + "," + loc("README.md", Range(6, 23, 6, 27));
  // A found subject with no links answers [], while a place with no subject answers null.
  const request without[] = {
      {"a heading: the links to it in every note", u16, "plans/q3.md", 2, 5, "[" + toBudget + "]"},
      {"a link with a fragment: the same", u16, "README.md", 2, 5, "[" + toBudget + "]"},
      {"a link to a note: every link to it", u16, "README.md", 3, 4, "[" + toQ3 + "]"},
      {"a footnote", u16, "README.md", 6, 10, "[" + footnote + "]"},
      {"a footnote's definition", u16, "README.md", 8, 1, "[" + footnote + "]"},
      {"a heading no link reaches", u16, "plans/q3.md", 0, 2, "[]"},
      {"text", u16, "README.md", 2, 1, "null"},
      {"an external link", u16, "plans/q3.md", 10, 3, "null"},
  };
  expectAnswers(References, without,
                json::Object{{"context", json::Object{{"includeDeclaration", false}}}});
  // With the declaration, it comes first, before the references.
  const request with[] = {
      {"a heading and its declaration", u16, "plans/q3.md", 2, 5,
       "[" + loc("plans/q3.md", Range(2, 3, 2, 9)) + "," + toBudget + "]"},
      {"a note and its start", u16, "README.md", 3, 4,
       "[" + loc("plans/q3.md", Range(0, 0, 0, 0)) + "," + toQ3 + "]"},
      {"a footnote and its definition", u16, "README.md", 6, 10,
       "[" + loc("README.md", Range(8, 2, 8, 3)) + "," + footnote + "]"},
  };
  expectAnswers(References, with,
                json::Object{{"context", json::Object{{"includeDeclaration", true}}}});
}

TEST(DocumentHighlight, Answers) {
  // Kind 1 marks the declaration (heading or footnote definition), 2 each reference.
  auto hl = [](const std::string& range, int kind) {
    return "{\"kind\":" + std::to_string(kind) + ",\"range\":" + range + "}";
  };
  // The footnote definition is highlighted as "[^1]" at columns 0 to 4, while Definition answers
  // only its label, columns 2 to 3.
  const request table[] = {
      {"a heading and the links to it in the note", u16, "README.md", 0, 3,
       "[" + hl(Range(0, 2, 0, 10), 1) + "," + hl(Range(4, 22, 4, 37), 2) + "]"},
      {"a footnote's references and definition", u16, "README.md", 6, 10,
       "[" + hl(Range(6, 9, 6, 13), 2) + "," + hl(Range(6, 23, 6, 27), 2) + "," +
           hl(Range(8, 0, 8, 4), 1) + "]"},
      {"a link to a heading of another note", u16, "README.md", 2, 5,
       "[" + hl(Range(2, 4, 2, 34), 2) + "]"},
      {"a link to a note: every link of the note to it", u16, "README.md", 3, 4,
       "[" + hl(Range(2, 4, 2, 34), 2) + "," + hl(Range(2, 39, 2, 68), 2) + "," +
           hl(Range(3, 3, 3, 21), 2) + "]"},
      {"a heading of the note linked from within", u16, "plans/q3.md", 2, 4,
       "[" + hl(Range(2, 3, 2, 9), 1) + "," + hl(Range(8, 4, 8, 24), 2) + "]"},
      {"text", u16, "README.md", 2, 1, "null"},
  };
  expectAnswers(DocumentHighlight, table);
}

TEST(DocumentLink, Answers) {
  auto link = [](const std::string& range, const std::string& target) {
    return "{\"range\":" + range + ",\"target\":\"" + target + "\"}";
  };
  struct {
    encoding enc;
    std::string path, want;
  } table[] = {
      {u16, "README.md",
       "[" + link(Range(2, 15, 2, 33), "ROOT/plans/q3.md#budget") + "," +
           link(Range(2, 47, 2, 67), "ROOT/plans/q3.md#budget-1") + "," +
           link(Range(3, 9, 3, 20), "ROOT/plans/q3.md") + "," +
           link(Range(3, 34, 3, 64), "ROOT/ideas/%C3%BCber.md#stra%C3%9Fe") + "," +
           link(Range(4, 8, 4, 20), "ROOT/img/logo.png") + "," +
           link(Range(4, 29, 4, 36), "ROOT/README.md#notes-") + "]"},
      {u8, "README.md",
       "[" + link(Range(2, 15, 2, 33), "ROOT/plans/q3.md#budget") + "," +
           link(Range(2, 47, 2, 67), "ROOT/plans/q3.md#budget-1") + "," +
           link(Range(3, 11, 3, 22), "ROOT/plans/q3.md") + "," +
           link(Range(3, 36, 3, 66), "ROOT/ideas/%C3%BCber.md#stra%C3%9Fe") + "," +
           link(Range(4, 8, 4, 20), "ROOT/img/logo.png") + "," +
           link(Range(4, 29, 4, 36), "ROOT/README.md#notes-") + "]"},
      {u16, "plans/q3.md",
       "[" + link(Range(4, 17, 4, 36), "ROOT/README.md#notes-") + "," +
           link(Range(8, 16, 8, 23), "ROOT/plans/q3.md#budget") + "," +
           link(Range(8, 36, 8, 55), "ROOT/ideas/%C3%BCber.md") + "," +
           link(Range(10, 1, 10, 22), "https://example.org/a") + "]"},
  };
  for (const auto& t : table) {
    session s = Fixture(t.enc);
    EXPECT_EQ(testing::Answer(s, DocumentLink(s, testing::DocIn(s, t.path))), t.want) << t.path;
  }
}

// Each position handler must reject a missing position with -32602, an unknown note with -32803
// (its message not compared), and clamp a position past the end to an answer of null.
TEST(Links, BadParams) {
  session s = Fixture();
  for (handler h : {Definition, References, DocumentHighlight}) {
    EXPECT_EQ(testing::Answer(s, h(s, testing::DocIn(s, "README.md"))),
              "error -32602: position is missing");
    EXPECT_EQ(testing::Answer(s, h(s, AtIn(s, "nope.md", 0, 0))).substr(0, 13), "error -32803:");
    // Past the end of the note: clamped, and nothing is there.
    EXPECT_EQ(testing::Answer(s, h(s, AtIn(s, "README.md", 99, 99))), "null");
  }
  EXPECT_EQ(testing::Answer(s, DocumentLink(s, json::Object{})),
            "error -32602: textDocument.uri is missing");
}

}  // namespace
}  // namespace quill::lsp
