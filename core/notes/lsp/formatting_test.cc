// Formatting as edits: exact edits for the cases that show their shape, and
// over generated notes, that applying the edits gives exactly Format's text
// and that a range's edits are the whole note's.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/notes/lsp/internal/handlers.h"
#include "core/notes/lsp/testing.h"
#include "fuzz/notegen.h"

namespace quill::lsp {
namespace {

using testing::Doc;
using testing::Parsed;
using testing::Workspace;

json::Value range(int64_t l0, int64_t c0, int64_t l1, int64_t c1) {
  return json::Object{{"start", json::Object{{"line", l0}, {"character", c0}}},
                      {"end", json::Object{{"line", l1}, {"character", c1}}}};
}

json::Value edit(json::Value r, std::string text) {
  return json::Object{{"range", std::move(r)}, {"newText", std::move(text)}};
}

// The text once the edits are made, from the last to the first so that
// each range still means what it meant in the text the edits were made for.
std::string applied(std::string text, const json::Array& edits, encoding e) {
  lineMap lines(text);
  std::vector<std::tuple<size_t, size_t, std::string>> at;
  for (const json::Value& v : edits) {
    const json::Value& r = *Member(v, "range");
    at.emplace_back(lines.Offset(text, *PositionOf(Member(r, "start")), e),
                    lines.Offset(text, *PositionOf(Member(r, "end")), e),
                    std::string(*String(Member(v, "newText"))));
  }
  std::sort(at.begin(), at.end());
  for (auto it = at.rbegin(); it != at.rend(); ++it)
    text.replace(std::get<0>(*it), std::get<1>(*it) - std::get<0>(*it), std::get<2>(*it));
  return text;
}

json::Value rangeParams(int64_t l0, int64_t c0, int64_t l1, int64_t c1) {
  json::Value p = Doc("n.md");
  std::get<json::Object>(p.v)["range"] = range(l0, c0, l1, c1);
  return p;
}

TEST(Formatting, MinimalEdits) {
  struct row {
    std::string name, text;
    json::Array want;
    encoding e = encoding::utf16;
  } rows[] = {
      {"canonical", "# A\n\n- b\n", {}},
      {"empty", "", {}},
      {"one line among many",
       "# A\n\ntext\n\n* item\n\nmore\n",
       {edit(range(4, 0, 5, 0), "- item\n")}},
      {"two places",
       "A\n===\n\ntext\n\n* item\n",
       {edit(range(0, 0, 2, 0), "# A\n"), edit(range(5, 0, 6, 0), "- item\n")}},
      {"CR LF kept", "# A\r\n\r\n* b\r\n", {edit(range(2, 0, 3, 0), "- b\r\n")}},
      {"no final line feed, UTF-16",
       "* \xf0\x9d\x84\x9e",
       {edit(range(0, 0, 0, 4), "- \xf0\x9d\x84\x9e\n")}},
      {"no final line feed, UTF-8",
       "* \xf0\x9d\x84\x9e",
       {edit(range(0, 0, 0, 6), "- \xf0\x9d\x84\x9e\n")},
       encoding::utf8},
      {"blank lines removed", "# A\n\n\n\ntext\n", {edit(range(2, 0, 4, 0), "")}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    session s = Workspace({{"n.md", r.text}}, r.e);
    reply got = Formatting(s, Doc("n.md"));
    ASSERT_TRUE(got);
    EXPECT_EQ(json::write(*got), json::write(r.want));
    EXPECT_EQ(applied(r.text, std::get<json::Array>(Parsed(*got).v), r.e), markdown::Format(r.text));
  }
}

TEST(RangeFormatting, WidenedToTheBlocksItTouches) {
  const std::string note =
      "* a\n"    // 0
      "* b\n"    // 1
      "\n"       // 2
      "Title\n"  // 3
      "=====\n"  // 4
      "\n"       // 5
      "* c\n";   // 6
  session s = Workspace({{"n.md", note}});
  struct row {
    std::string name;
    json::Value params;
    json::Array want;
  } rows[] = {
      // A range inside the first item's line widens to the whole list.
      {"first list", rangeParams(0, 1, 0, 2), {edit(range(0, 0, 2, 0), "- a\n- b\n")}},
      // The setext heading's underline alone still formats the heading.
      {"underline", rangeParams(4, 0, 4, 3), {edit(range(3, 0, 5, 0), "# Title\n")}},
      // A range that ends at a line's start does not take that line.
      {"ends at a line start", rangeParams(5, 0, 6, 0), {}},
      {"last list", rangeParams(6, 0, 6, 1), {edit(range(6, 0, 7, 0), "- c\n")}},
      {"reversed", rangeParams(6, 1, 6, 0), {edit(range(6, 0, 7, 0), "- c\n")}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(json::write(*RangeFormatting(s, r.params)), json::write(r.want));
  }
  EXPECT_EQ(RangeFormatting(s, Doc("n.md")).error().code, errInvalidParams);
}

// Notes as people type them, and as another system saves them.
std::vector<std::string> variants(const std::string& note) {
  std::string crlf;
  for (char c : note) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string open = note;
  while (open.ends_with('\n')) open.pop_back();
  return {note, crlf, open};
}

TEST(Formatting, EditsMakeFormatsTextOnGeneratedNotes) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    for (const std::string& text : variants(markdown::grammar(seed).document())) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ": " << text);
      session s = Workspace({{"n.md", text}});
      reply whole = Formatting(s, Doc("n.md"));
      ASSERT_TRUE(whole);
      const json::Value tree = Parsed(*whole);
      const json::Array& edits = std::get<json::Array>(tree.v);
      ASSERT_EQ(applied(text, edits, encoding::utf16), markdown::Format(text));

      // The whole note as a range gives the whole note's edits; any range
      // gives some of them, unchanged.
      const int64_t lines = static_cast<int64_t>(s.folders[0]->notes.at("n.md").Lines().Lines());
      reply all = RangeFormatting(s, rangeParams(0, 0, lines, 0));
      ASSERT_TRUE(all);
      EXPECT_EQ(json::write(*all), json::write(*whole));
      int64_t from = seed % lines, to = std::min<int64_t>(lines, from + seed % 5);
      reply part = RangeFormatting(s, rangeParams(from, 0, to, 0));
      ASSERT_TRUE(part);
      for (const json::Value& e : std::get<json::Array>(part->v))
        EXPECT_NE(
            std::find_if(edits.begin(), edits.end(),
                         [&](const json::Value& w) { return json::write(w) == json::write(e); }),
            edits.end())
            << json::write(e);
    }
  }
}

}  // namespace
}  // namespace quill::lsp
