/*
 * Tests the session layer: edits with clamped or reversed offsets, mapping parse-tree bytes back
 * to CR LF text, choosing the deepest folder for a URI, and reading a note and byte offset from
 * request params. Each test builds its documents and folders by hand. This lets every byte count
 * in it be traced against the code.
 */
#include "core/notes/lsp/internal/session.h"

#include <gtest/gtest.h>

namespace quill::lsp {
namespace {

TEST(Document, EditsClampAndReorder) {
  document d("n.md", "one\ntwo\n");
  d.Edit(4, 7, "2");
  EXPECT_EQ(d.Text(), "one\n2\n");
  // The 6-byte text clamps 99 to 6, and the reversed pair becomes bytes 2 to 6.
  d.Edit(99, 2, "!");
  EXPECT_EQ(d.Text(), "on!");
  EXPECT_EQ(d.Lines().Lines(), 1u);
  EXPECT_TRUE(d.stale);
}

TEST(Document, TreeBytesMapBackToTextWithCRLF) {
  document d("n.md", "# A\r\n\r\npara *x*\r\n");
  const markdown::node& para = *d.Tree().root->kids[1];
  std::string_view line = para.lines[0];
  EXPECT_EQ(d.FromTree(line.data()), 7u);
  EXPECT_EQ(d.Text().substr(d.FromTree(line.data()), line.size()), "para *x*");
  d.Replace("x\n");
  EXPECT_EQ(*d.Tree().text, "x\n") << "the tree follows the text";
}

TEST(Session, LocateTakesTheDeepestFolder) {
  session s;
  for (const char* root : {"/w", "/w/sub", "/other"}) {
    auto f = std::make_unique<folder>();
    f->root = root;
    f->uri = std::string("file://") + root;
    s.folders.push_back(std::move(f));
  }
  // Only folder 1 holds a note, so Note can be checked against the deepest match.
  s.folders[1]->notes.emplace("a.md", document("a.md", "x"));
  // folder -1 means no match. "/wx" shares a prefix with "/w" but not with "/w/", and "/w/sub/.."
  // resolves to "/w" before matching.
  struct row {
    std::string_view uri;
    int folder;
    std::string_view path;
  } rows[] = {
      {"file:///w/sub/a.md", 1, "a.md"},    {"file:///w/a%20b.md", 0, "a b.md"},
      {"file:///w/sub/../x.md", 0, "x.md"}, {"file:///wx/a.md", -1, ""},
      {"file:///elsewhere.md", -1, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.uri);
    std::optional<place> at = s.Locate(r.uri);
    ASSERT_EQ(at.has_value(), r.folder >= 0);
    if (!at) continue;
    EXPECT_EQ(at->where, s.folders[r.folder].get());
    EXPECT_EQ(at->path, r.path);
  }
  EXPECT_NE(s.Note("file:///w/sub/a.md"), nullptr);
  EXPECT_EQ(s.folders[0]->URI("a b/c.md"), "file:///w/a%20b/c.md");
}

TEST(Session, PointOfReadsTheRequestsPosition) {
  session s;
  auto f = std::make_unique<folder>();
  f->root = "/w";
  f->notes.emplace("n.md", document("n.md", "ab\n\xf0\x9d\x84\x9ez"));
  s.folders.push_back(std::move(f));
  json::Value params = json::Object{{"textDocument", json::Object{{"uri", "file:///w/n.md"}}},
                                    {"position", json::Object{{"line", 1.0}, {"character", 2.0}}}};
  auto at = PointOf(s, params);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->offset, 7u);
  auto missing =
      PointOf(s, json::Object{{"textDocument", json::Object{{"uri", "file:///w/no.md"}}},
                              {"position", json::Object{{"line", 0}, {"character", 0}}}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, errRequestFailed);
  // Empty params have no textDocument.uri, so the result is an invalid-params error rather than a
  // failed request.
  EXPECT_EQ(PointOf(s, json::Object{}).error().code, errInvalidParams);
}

}  // namespace
}  // namespace quill::lsp
