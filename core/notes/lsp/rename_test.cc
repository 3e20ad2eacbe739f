/*
 * Drives PrepareRename, Rename and WillRenameFiles on fixture sessions and compares each answer's
 * JSON text with an expected string built from edit and Range. After a rename or move, Applied
 * applies the returned edits and Broken lists the links that no longer resolve. The fixture
 * already has one broken link, to gone.md from README.md, and every edit must leave exactly that
 * one. Expected URIs show the root as ROOT and percent-escape non-ASCII path bytes.
 */
#include <gtest/gtest.h>

#include "core/notes/lsp/links_fixture_test.h"

namespace quill::lsp {
namespace {

using testing::AtIn;
using testing::Fixture;
using testing::Range;

// A note path with a non-ASCII letter; its URI appears percent-escaped in the expected changes.
const std::string uber = "ideas/über.md";

// Builds a TextEdit with newText before range, in sorted key order. text goes in unescaped, so it
// must hold nothing that JSON needs to escape.
std::string edit(const std::string& range, const std::string& text) {
  return "{\"newText\":\"" + text + "\",\"range\":" + range + "}";
}

// Positions are UTF-16 units: Range(0, 2, 0, 10) spans eight units, six for "Notes " and two for
// the emoji's surrogate pair. The range holds a heading's text without its markers, closing hashes
// or trailing blanks. A setext heading's text spans both of its lines and its placeholder joins
// them with a space. A bare "#" has empty text, so renamableAt refuses it.
TEST(PrepareRename, Answers) {
  struct {
    std::vector<noteindex::noteText> notes;
    std::string path;
    int64_t line, character;
    std::string want;
  } table[] = {
      {testing::FixtureNotes(), "plans/q3.md", 2, 5,
       "{\"placeholder\":\"Budget\",\"range\":" + Range(2, 3, 2, 9) + "}"},
      {testing::FixtureNotes(), "README.md", 0, 0,
       "{\"placeholder\":\"Notes 🙂\",\"range\":" + Range(0, 2, 0, 10) + "}"},
      {testing::FixtureNotes(), "README.md", 6, 10,
       "{\"placeholder\":\"1\",\"range\":" + Range(6, 11, 6, 12) + "}"},
      {testing::FixtureNotes(), "README.md", 9, 3,
       "{\"placeholder\":\"long\",\"range\":" + Range(9, 2, 9, 6) + "}"},
      {testing::FixtureNotes(), "README.md", 2, 1,
       "error -32803: only a heading's text or a footnote label can be renamed"},
      {{{"n.md", "Two\nlines\n===\n"}},
       "n.md",
       2,
       1,
       "{\"placeholder\":\"Two lines\",\"range\":" + Range(0, 0, 1, 5) + "}"},
      {{{"n.md", "> Title  \n> ---\n"}},
       "n.md",
       0,
       4,
       "{\"placeholder\":\"Title\",\"range\":" + Range(0, 2, 0, 7) + "}"},
      {{{"n.md", "## A *b* ##\n"}},
       "n.md",
       0,
       0,
       "{\"placeholder\":\"A *b*\",\"range\":" + Range(0, 3, 0, 8) + "}"},
      {{{"n.md", "#\n"}},
       "n.md",
       0,
       0,
       "error -32803: only a heading's text or a footnote label can be renamed"},
  };
  for (const auto& t : table) {
    // Each row gets a fresh session built from its own notes.
    session s = Fixture(encoding::utf16, t.notes);
    EXPECT_EQ(testing::Answer(s, PrepareRename(s, AtIn(s, t.path, t.line, t.character))), t.want)
        << t.path << " " << t.line << ":" << t.character;
  }
}

json::Value renameAt(const session& s, const std::string& path, int64_t line, int64_t character,
                     const std::string& to) {
  // AtIn builds the document-and-position params, and newName is added to that object.
  json::Value p = AtIn(s, path, line, character);
  std::get<json::Object>(p.v)["newName"] = to;
  return p;
}

TEST(Rename, AcrossNotes) {
  // The fixture's one existing broken link, which every rename must leave as it is and not add to.
  const std::vector<std::string> before = {"README.md: no such file or folder: gone.md"};
  struct {
    std::string what, path;
    int64_t line, character;
    // In the first row the second README edit replaces eight units with "budget". A link to the
    // heading that the old name had numbered after it follows that heading's new anchor.
    std::string to, want;
  } table[] = {
      {"a heading: the links to it, and to the one its old name numbered after it", "plans/q3.md",
       2, 5, "Money",
       "{\"changes\":{\"ROOT/README.md\":[" + edit(Range(2, 27, 2, 33), "money") + "," +
           edit(Range(2, 59, 2, 67), "budget") + "],\"ROOT/ideas/%C3%BCber.md\":[" +
           edit(Range(2, 22, 2, 28), "money") + "],\"ROOT/plans/q3.md\":[" +
           edit(Range(2, 3, 2, 9), "Money") + "," + edit(Range(8, 17, 8, 23), "money") + "]}}"},
      {"a fragment typed with escapes keeps them", uber, 0, 3, "Größe",
       "{\"changes\":{\"ROOT/README.md\":[" + edit(Range(3, 53, 3, 64), "gr%C3%B6%C3%9Fe") +
           "],\"ROOT/ideas/%C3%BCber.md\":[" + edit(Range(0, 2, 0, 8), "Größe") + "]}}"},
      {"a footnote label, its references and definition", "README.md", 6, 25, "first",
       "{\"changes\":{\"ROOT/README.md\":[" + edit(Range(6, 11, 6, 12), "first") + "," +
           edit(Range(6, 25, 6, 26), "first") + "," + edit(Range(8, 2, 8, 3), "first") + "]}}"},
  };
  for (const auto& t : table) {
    session s = Fixture();
    // Applying no edits gives the baseline, so any later difference comes from the rename.
    EXPECT_EQ(testing::Broken(testing::Applied(s, json::Object{})), before);
    reply r = Rename(s, renameAt(s, t.path, t.line, t.character, t.to));
    EXPECT_EQ(testing::Answer(s, r), t.want) << t.what;
    ASSERT_TRUE(r) << t.what;
    // The applied edits must break no link that worked before.
    EXPECT_EQ(testing::Broken(testing::Applied(s, *r)), before) << t.what;
  }
}

TEST(Rename, DocumentChangesWithVersions) {
  session s = Fixture();
  // With documentChanges, edits are grouped per document with its version. The open README carries
  // version 7, and the note that is not open carries null.
  s.caps.documentChanges = true;
  document* readme = s.folders[0]->Find("README.md");
  readme->open = true;
  readme->version = 7;
  EXPECT_EQ(testing::Answer(s, Rename(s, renameAt(s, "README.md", 0, 4, "Über uns"))),
            "{\"documentChanges\":[{\"edits\":[" + edit(Range(0, 2, 0, 10), "Über uns") + "," +
                edit(Range(4, 30, 4, 36), "über-uns") +
                "],\"textDocument\":{\"uri\":\"ROOT/README.md\",\"version\":7}},{\"edits\":[" +
                edit(Range(4, 30, 4, 36), "über-uns") +
                "],\"textDocument\":{\"uri\":\"ROOT/plans/q3.md\",\"version\":null}}]}");
}

// Footnote labels refuse blanks and the empty string. Heading text must be one non-empty line, and
// these give invalid params. "#" still parses, but it leaves the heading no anchor, so the request
// fails. A spot with neither a heading nor a footnote fails as well.
TEST(Rename, Refused) {
  session s = Fixture();
  struct {
    std::string path;
    int64_t line, character;
    std::string to, want;
  } table[] = {
      {"README.md", 6, 10, "a b", "error -32602: a footnote label holds no blanks or brackets"},
      {"README.md", 6, 10, "", "error -32602: a footnote label holds no blanks or brackets"},
      {"plans/q3.md", 2, 5, "", "error -32602: a heading's new text is one line, not empty"},
      {"plans/q3.md", 2, 5, "a\nb", "error -32602: a heading's new text is one line, not empty"},
      {"plans/q3.md", 2, 5, "#", "error -32803: the new text would leave the heading no anchor"},
      {"README.md", 2, 1, "x",
       "error -32803: only a heading's text or a footnote label can be renamed"},
  };
  for (const auto& t : table)
    EXPECT_EQ(testing::Answer(s, Rename(s, renameAt(s, t.path, t.line, t.character, t.to))), t.want)
        << t.to;
  // Without newName the request is refused before anything at the position is looked at.
  EXPECT_EQ(testing::Answer(s, Rename(s, AtIn(s, "README.md", 6, 10))),
            "error -32602: newName is missing");
}

// Paths that are already file: URIs pass unchanged, so a move can leave the workspace. Other paths
// become URIs under the session's root.
json::Value renames(const session& s, std::vector<std::pair<std::string, std::string>> moves) {
  json::Array files;
  for (const auto& [from, to] : moves)
    files.emplace_back() =
        json::Object{{"oldUri", from.starts_with("file:") ? from : testing::URI(s, from)},
                     {"newUri", to.starts_with("file:") ? to : testing::URI(s, to)}};
  return json::Object{{"files", std::move(files)}};
}

// The notes after the edits, then the moves.
std::map<std::string, std::string> moved(const std::map<std::string, std::string>& notes,
                                         const std::string& from, const std::string& to) {
  std::map<std::string, std::string> out;
  for (const auto& [path, text] : notes) {
    // Only the path itself or paths under from + "/" move, so "ideas" moves "ideas/über.md" but
    // would not move "ideasX".
    if (path == from || path.starts_with(from + "/"))
      out[to + path.substr(from.size())] = text;
    else
      out[path] = text;
  }
  return out;
}

// Each row is one move. Its edits are applied first, then the notes are moved, and only the
// baseline broken link may remain.
TEST(WillRenameFiles, KeepsLinksWorking) {
  const std::vector<std::string> before = {"README.md: no such file or folder: gone.md"};
  struct {
    std::string what, from, to, want;
  } table[] = {
      {"a note to a deeper folder", "plans/q3.md", "archive/2023/q3.md",
       "{\"changes\":{\"ROOT/README.md\":[" + edit(Range(2, 15, 2, 26), "archive/2023/q3.md") +
           "," + edit(Range(2, 47, 2, 58), "archive/2023/q3.md") + "," +
           edit(Range(3, 9, 3, 20), "archive/2023/q3.md") + "],\"ROOT/ideas/%C3%BCber.md\":[" +
           edit(Range(2, 7, 2, 21), "../archive/2023/q3.md") + "," +
           edit(Range(2, 41, 2, 53), "/archive/2023/q3.md") + "],\"ROOT/plans/q3.md\":[" +
           edit(Range(4, 17, 4, 29), "../../README.md") + "]}}"},
      {"a folder, the notes in it and the percent escapes of the links to them", "ideas",
       "old/ideas",
       "{\"changes\":{\"ROOT/README.md\":[" + edit(Range(3, 34, 3, 52), "old/ideas/%C3%BCber.md") +
           "],\"ROOT/ideas/%C3%BCber.md\":[" + edit(Range(2, 7, 2, 21), "../../plans/q3.md") +
           "],\"ROOT/plans/q3.md\":[" + edit(Range(8, 36, 8, 55), "/old/ideas/%C3%BCber.md") +
           "]}}"},
      {"a note's name", "README.md", "Index.md",
       "{\"changes\":{\"ROOT/plans/q3.md\":[" + edit(Range(4, 17, 4, 29), "../Index.md") + "]}}"},
  };
  for (const auto& t : table) {
    session s = Fixture();
    reply r = WillRenameFiles(s, renames(s, {{t.from, t.to}}));
    EXPECT_EQ(testing::Answer(s, r), t.want) << t.what;
    ASSERT_TRUE(r) << t.what;
    std::vector<std::string> after = before;
    // When README.md itself moves, its broken link is reported under the new path.
    if (t.from == "README.md") after = {t.to + ": no such file or folder: gone.md"};
    EXPECT_EQ(testing::Broken(moved(testing::Applied(s, *r), t.from, t.to)), after) << t.what;
  }
}

TEST(WillRenameFiles, AnImage) {
  session s = Fixture();
  // A file that is not a note still has the links to it rewritten.
  reply r = WillRenameFiles(s, renames(s, {{"img/logo.png", "img/brand.png"}}));
  EXPECT_EQ(testing::Answer(s, r), "{\"changes\":{\"ROOT/README.md\":[" +
                                       edit(Range(4, 8, 4, 20), "img/brand.png") + "]}}");
  ASSERT_TRUE(r);
  // Broken is also given the image's new path, and only the baseline link may be broken.
  EXPECT_EQ(testing::Broken(testing::Applied(s, *r), "img/brand.png"),
            std::vector<std::string>{"README.md: no such file or folder: gone.md"});
}

TEST(WillRenameFiles, NothingToKeep) {
  session s = Fixture();
  // Out of the workspace, and a note no link reaches.
  EXPECT_EQ(
      testing::Answer(s, WillRenameFiles(s, renames(s, {{"README.md", "file:///elsewhere/a.md"}}))),
      "null");
  session t = Fixture(encoding::utf16, {{"a.md", "# A\n"}, {"b.md", "[a](a.md)\n"}});
  // b.md moves within its folder, its relative link "a.md" stays right, and no link reaches b.md,
  // so the answer is null.
  EXPECT_EQ(testing::Answer(t, WillRenameFiles(t, renames(t, {{"b.md", "c.md"}}))), "null");
  // Params without a files array are invalid.
  EXPECT_EQ(testing::Answer(t, WillRenameFiles(t, json::Object{})),
            "error -32602: files is missing");
}

}  // namespace
}  // namespace quill::lsp
