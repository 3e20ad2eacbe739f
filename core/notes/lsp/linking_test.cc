#include "core/notes/lsp/internal/linking.h"

#include <gtest/gtest.h>

namespace quill::lsp {
namespace {

TEST(Linking, RelativePath) {
  struct {
    std::string from, target, want;
  } table[] = {
      {"a.md", "b.md", "b.md"},
      {"a.md", "x/b.md", "x/b.md"},
      {"x/a.md", "b.md", "../b.md"},
      {"x/y/a.md", "x/z/b.md", "../z/b.md"},
      {"xy/a.md", "x/b.md", "../x/b.md"},
      {"x/a.md", "x/a.md", "a.md"},
      {"x/a.md", "x", "./"},
      {"x/a.md", "", "../"},
  };
  for (const auto& t : table)
    EXPECT_EQ(RelativePath(t.from, t.target), t.want) << t.from << " -> " << t.target;
}

TEST(Linking, Typed) {
  struct {
    std::string s;
    bool percent;
    std::string want;
  } table[] = {
      {"a b.md", false, "a%20b.md"},
      {"über", false, "über"},
      {"über", true, "%C3%BCber"},
      {"a(1)#?%<\\>.md", false, "a%281%29%23%3F%25%3C%5C%3E.md"},
      {"x/y-z_~.md", true, "x/y-z_~.md"},
      {"a\tb", true, "a%09b"},
  };
  for (const auto& t : table) EXPECT_EQ(Typed(t.s, t.percent), t.want) << t.s;
  for (std::string_view s : {"a%20b", "%c3%BC"}) EXPECT_TRUE(HasEscapes(s)) << s;
  for (std::string_view s : {"100%", "%zz", "%4", "a b"}) EXPECT_FALSE(HasEscapes(s)) << s;
}

// Headings' text and lines, in a note with CR LF line ends: an ATX heading,
// a setext heading of two lines (its text joined by the parser), one in a
// block quote with a closing sequence.
TEST(Linking, Headings) {
  std::string text = "# A\r\n\r\nB\r\nc\r\n---\r\n> ## D ##\r\n";
  document d("n.md", text);
  noteindex::note n = noteindex::IndexNote("n.md", text);
  std::vector<headingSpot> hs = Headings(d, n);
  ASSERT_EQ(hs.size(), 3u);
  struct {
    std::string anchor, text;
    byteRange textAt, lines;
  } want[] = {
      {"a", "A", {2, 3}, {0, 3}},
      {"b-c", "B c", {7, 11}, {7, 16}},
      {"d", "D", {23, 24}, {18, 27}},
  };
  for (size_t i = 0; i < hs.size(); i++) {
    EXPECT_EQ(hs[i].anchor, want[i].anchor);
    EXPECT_EQ(hs[i].text, want[i].text);
    EXPECT_EQ(hs[i].textAt, want[i].textAt) << hs[i].anchor;
    EXPECT_EQ(hs[i].lines, want[i].lines) << hs[i].anchor;
  }
  // Any line of the setext heading, its underline too, is on it.
  for (size_t at : {7, 10, 16}) EXPECT_EQ(HeadingAt(hs, at), std::optional<size_t>(1)) << at;
  EXPECT_EQ(HeadingAt(hs, 5), std::nullopt);
}

TEST(Linking, LinkAtTheInnermost) {
  noteindex::note n = noteindex::IndexNote("n.md", "[![i](a.png)](b.md) x");
  struct {
    size_t at;
    std::string dest;
  } table[] = {{0, "b.md"}, {1, "a.png"}, {11, "a.png"}, {12, "b.md"}, {18, "b.md"}, {19, ""}};
  for (const auto& t : table) {
    const noteindex::link* l = LinkAt(n, t.at);
    EXPECT_EQ(l ? l->dest : "", t.dest) << t.at;
  }
}

}  // namespace
}  // namespace quill::lsp
