// Hover previews: what a link to a note, to a heading and to a footnote
// shows, where nothing shows, and how a long target is cut.
#include <gtest/gtest.h>

#include "core/notes/lsp/internal/handlers.h"
#include "core/notes/lsp/testing.h"

namespace quill::lsp {
namespace {

using testing::At;
using testing::Workspace;

// Builds the reply Hover is expected to give: the preview under "contents" with its kind, and the
// range of the link or footnote reference hovered. Lines and characters are the client's, so they
// are in UTF-16 units unless the session says otherwise.
json::Value hover(std::string kind, std::string value, int64_t l0, int64_t c0, int64_t l1,
                  int64_t c1) {
  return json::Object{
      {"contents", json::Object{{"kind", std::move(kind)}, {"value", std::move(value)}}},
      {"range", json::Object{{"start", json::Object{{"line", l0}, {"character", c0}}},
                             {"end", json::Object{{"line", l1}, {"character", c1}}}}}};
}

// A hover on a link to this note starts after its front matter, so "title: q" never shows. "##
// Budget" has a subsection, so its section runs through "### Detail" and stops only at "## Next".
const std::string q3 =
    "---\n"
    "title: q\n"
    "---\n"
    "# Q3\n"
    "\n"
    "intro\n"
    "\n"
    "## Budget\n"
    "\n"
    "money\n"
    "\n"
    "### Detail\n"
    "\n"
    "x\n"
    "\n"
    "## Next\n";

// Each row points into a.md by line and character and expects either a preview or a JSON null,
// meaning nothing to show.
TEST(Hover, PreviewsWhatLinksLeadTo) {
  session s = Workspace({
      {"a.md",
       "See [the plan](plans/q3.md#budget), [\xf0\x9d\x84\x9e](plans/q3.md) and[^1].\n"  // 0
       "\n"                                                                              // 1
       "> quoted [next](plans/q3.md#next)\n"                                             // 2
       "> and [again](plans/q3.md) [gone](gone.md) [web](https://x.org)\n"               // 3
       "\n"                                                                              // 4
       "[^1]: The *note*.\n"                                                             // 5
       "    more\n"                                                                      // 6
       "\n"                                                                              // 7
       "| [a](gone.md) | [b](plans/q3.md#detail) |\n"                                    // 8
       "| - | - |\n"                                                                     // 9
       "\n"                                                                              // 10
       "[t](plans/q3.md#top) [m](plans/q3.md#missing)\n"},                               // 11
      {"plans/q3.md", q3},
  });
  // Previews come as "markdown" here. The next test leaves the default and gets "plaintext".
  s.caps.markdownHover = true;
  // The preview for a link to the note itself: q3 from "# Q3" on, with its final line feed
  // trimmed.
  const std::string whole = "# Q3\n\nintro\n\n## Budget\n\nmoney\n\n### Detail\n\nx\n\n## Next";
  struct row {
    std::string name;
    int64_t line, character;
    json::Value want;
  } rows[] = {
      {"a heading's section", 0, 6,
       hover("markdown", "## Budget\n\nmoney\n\n### Detail\n\nx", 0, 4, 0, 34)},
      {"a link's first byte", 0, 4,
       hover("markdown", "## Budget\n\nmoney\n\n### Detail\n\nx", 0, 4, 0, 34)},
      {"past the link's end", 0, 34, nullptr},
      {"a note, from after its front matter; UTF-16 columns", 0, 37,
       hover("markdown", whole, 0, 36, 0, 53)},
      {"a footnote", 0, 59, hover("markdown", "[^1]: The *note*.\n    more", 0, 57, 0, 61)},
      {"a link in a quote", 2, 12, hover("markdown", "## Next", 2, 9, 2, 33)},
      {"a link on a quote's second line", 3, 7, hover("markdown", whole, 3, 6, 3, 26)},
      {"a missing note", 3, 29, nullptr},
      {"an external link", 3, 45, nullptr},
      {"plain text", 0, 1, nullptr},
      {"a footnote's definition", 5, 2, nullptr},
      {"#top with no such anchor: the top", 11, 1, hover("markdown", whole, 11, 0, 11, 20)},
      {"an anchor that is not there", 11, 22, nullptr},
      {"a link in a table's cell", 8, 18, hover("markdown", "### Detail\n\nx", 8, 17, 8, 40)},
  };
  // A null result is still a successful reply; only a failed request stops the row.
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    reply got = Hover(s, At("a.md", r.line, r.character));
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(json::write(*got), json::write(r.want));
  }
}

// Previews are cut by lines, then by bytes, and CRs are dropped. Ranges still count the CR of a
// CRLF line.
TEST(Hover, PlainTextCutAndCRLF) {
  std::string longNote = "# Long\r\n";
  for (int i = 1; i <= 100; ++i) longNote += "line " + std::to_string(i) + "\r\n";
  // The 3000-byte line alone passes previewBytes (2000). The cut goes back to the line end before
  // it, after "# Wide\n\n", and the trimmed result is "# Wide" plus the ellipsis.
  std::string wideNote = "# Wide\n\n" + std::string(3000, 'w') + "\n";
  session s = Workspace({{"a.md", "[l](long.md) [w](wide.md#wide)\r\n[multi\r\nline](long.md)\r\n"},
                         {"long.md", longNote},
                         {"wide.md", wideNote}});
  std::string forty = "# Long";
  for (int i = 1; i <= 39; ++i) forty += "\nline " + std::to_string(i);
  // "[l](long.md)" covers characters 0 to 12, and the preview ends in a blank line and "…".
  EXPECT_EQ(json::write(*Hover(s, At("a.md", 0, 1))),
            json::write(hover("plaintext", forty + "\n\n\xe2\x80\xa6", 0, 0, 0, 12)));
  // "[w](wide.md#wide)" starts after "[l](long.md) " at 13 and runs 17 characters to 30. Its
  // fragment names the heading, whose section is the rest of the note.
  EXPECT_EQ(json::write(*Hover(s, At("a.md", 0, 14))),
            json::write(hover("plaintext", "# Wide\n\n\xe2\x80\xa6", 0, 13, 0, 30)));
  // A link over two lines ends where its last line does, its CR counted.
  EXPECT_EQ(json::write(*Hover(s, At("a.md", 2, 2))),
            json::write(hover("plaintext", forty + "\n\n\xe2\x80\xa6", 1, 0, 2, 14)));
}

}  // namespace
}  // namespace quill::lsp
