/*
 * Tests completion in a draft note whose lines are half-typed links: paths after "](", anchors
 * after "#", and footnote labels after "[^". Each case gives a cursor position and the exact JSON
 * expected, including the range that each item's edit replaces.
 */
#include <gtest/gtest.h>

#include "core/notes/lsp/links_fixture_test.h"

namespace quill::lsp {
namespace {

using testing::AtIn;
using testing::Range;

// The fixture's notes and one being typed, in plans/.
std::vector<noteindex::noteText> notes() {
  std::vector<noteindex::noteText> n = testing::FixtureNotes();
  // Each line ends at the cursor the table uses, so what precedes the cursor is all that is typed.
  n.push_back({"plans/draft.md",
               "See [x](\n"          // 0
               "Go [y](../img/lo\n"  // 1
               "To [z](q3.md#bu\n"   // 2
               "Self [w](#\n"        // 3
               "Note[^\n"            // 4
               "🙂 [v](/id%C3\n"   // 5
               "[a](x y\n"           // 6
               "\n"                  // 7
               "# Draft plan\n"      // 8
               "\n"                  // 9
               "[^a]: A.\n"          // 10
               "[^b]: B.\n"});       // 11
  return n;
}

// filterText appears only when the inserted text differs from the label, as with a percent-encoded
// path.
std::string item(const std::string& label, int kind, const std::string& range,
                 const std::string& text = "") {
  std::string filter = text.empty() ? "" : "\"filterText\":\"" + text + "\",";
  return "{" + filter + "\"kind\":" + std::to_string(kind) + ",\"label\":\"" + label +
         "\",\"textEdit\":{\"newText\":\"" + (text.empty() ? label : text) +
         "\",\"range\":" + range + "}}";
}

// Every note but the draft and every folder but its own, from the draft.
std::string relative(const std::string& range, const std::string& more = "") {
  // The draft itself is left out, and so is its own folder, whose relative path would be "./".
  return "[" + item("../README.md", 17, range) + "," + item("q3.md", 17, range) + "," +
         item("../ideas/über.md", 17, range) + "," + item("../ideas/", 19, range) + more + "]";
}

TEST(Completion, Answers) {
  // The emoji is two UTF-16 units, so "/" sits at character 7, and the six typed characters
  // "/id%C3" end at 13.
  const std::string fromRoot = Range(5, 7, 5, 13);
  struct {
    std::string what;
    int64_t line, character;
    std::string want;
  } table[] = {
      {"paths after \"](\"", 0, 8, relative(Range(0, 8, 0, 8))},
      {"and the files of the folder typed", 1, 16,
       relative(Range(1, 7, 1, 16), "," + item("../img/logo.png", 17, Range(1, 7, 1, 16)))},
      {"the anchors of the note typed", 2, 15,
       "[" + item("q3", 18, Range(2, 13, 2, 15)) + "," + item("budget", 18, Range(2, 13, 2, 15)) +
           "," + item("budget-1", 18, Range(2, 13, 2, 15)) + "]"},
      {"the note's own anchors", 3, 10, "[" + item("draft-plan", 18, Range(3, 10, 3, 10)) + "]"},
      {"footnote labels", 4, 6,
       "[" + item("a", 18, Range(4, 6, 4, 6)) + "," + item("b", 18, Range(4, 6, 4, 6)) + "]"},
      {"from the root, percent-encoded as typed, after a character outside the BMP", 5, 13,
       "[" + item("/README.md", 17, fromRoot) + "," + item("/plans/q3.md", 17, fromRoot) + "," +
           item("/ideas/über.md", 17, fromRoot, "/ideas/%C3%BCber.md") + "," +
           item("/ideas/", 19, fromRoot) + "," + item("/plans/", 19, fromRoot) + "]"},
      {"a blank ends a destination", 6, 7, "null"},
      {"text", 2, 2, "null"},
  };
  session s = testing::Fixture(encoding::utf16, notes());
  for (const auto& t : table)
    EXPECT_EQ(testing::Answer(s, Completion(s, AtIn(s, "plans/draft.md", t.line, t.character))),
              t.want)
        << t.what;
}

// A workspace of 3,000 notes answers with every note, each path once.
TEST(Completion, ManyNotes) {
  std::vector<noteindex::noteText> many;
  for (int i = 0; i < 3000; i++)
    many.push_back({"f" + std::to_string(i % 30) + "/n" + std::to_string(i) + ".md", "# N\n"});
  many.push_back({"a.md", "[x](f1/"});
  session s = testing::Fixture(encoding::utf16, std::move(many));
  reply r = Completion(s, AtIn(s, "a.md", 0, 7));
  ASSERT_TRUE(r);
  const auto& items = std::get<json::Array>(r->v);
  // There are 3,000 notes, a.md left out, plus the 30 folders f0 to f29 that they fall in. The
  // typed "f1/" does not narrow the list; the client filters it.
  ASSERT_EQ(items.size(), 3030u);
  EXPECT_EQ(*String(Member(items[1], "label")), "f1/n1.md");
  // Folders come last, in string order, so f9 follows f29.
  EXPECT_EQ(*String(Member(items[3029], "label")), "f9/");
}

}  // namespace
}  // namespace quill::lsp
