/*
 * Checks PathOfURI against a table of URIs, each giving either the path expected or no path, and
 * checks that URIOfPath's output has no space, '#' or '?' and reads back through PathOfURI to the
 * same UTF-8 path.
 */
#include "core/notes/lsp/internal/uri.h"

#include <gtest/gtest.h>

namespace quill::lsp {
namespace {

TEST(URI, PathsOfURIs) {
  struct row {
    std::string_view uri;
    std::optional<std::string> path;
  } rows[] = {
      {"file:///home/me/a%20b.md", "/home/me/a b.md"},
      {"file://localhost/home/me/n.md", "/home/me/n.md"},
      {"FILE:///x", "/x"},
      {"file:///c%3A/notes/a.md", "c:/notes/a.md"},
      {"file:///C:/notes", "C:/notes"},
      {"file:///a%zzb%2", "/a%zzb%2"},
      {"file:///n.md#frag", "/n.md"},
      {"file:///caf%C3%A9.md", "/caf\xc3\xa9.md"},
      {"file://server/share/n.md", std::nullopt},
      {"untitled:Untitled-1", std::nullopt},
      {"https://example.com/a.md", std::nullopt},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.uri);
    std::optional<std::filesystem::path> p = PathOfURI(r.uri);
    // ASSERT ends the row when only one side holds a path, so *r.path is read only when both hold
    // one.
    ASSERT_EQ(p.has_value(), r.path.has_value());
    if (p) {
      EXPECT_EQ(UTF8OfPath(*p), *r.path);
    }
  }
}

TEST(URI, URIsOfPathsReadBack) {
  // '#', '?' and '%' must be encoded to read back, and the drive path must lose the slash
  // URIOfPath puts before it.
  for (std::string_view path :
       {"/home/me/a b.md", "/n/caf\xc3\xa9 #1?.md", "/x/100%.md", "C:/notes/a.md"}) {
    std::string uri = URIOfPath(PathOfUTF8(path));
    SCOPED_TRACE(uri);
    EXPECT_EQ(uri.find_first_of(" #?"), std::string::npos);
    EXPECT_EQ(UTF8OfPath(*PathOfURI(uri)), path);
  }
  EXPECT_EQ(URIOfPath("/home/me/a b.md"), "file:///home/me/a%20b.md");
  // The drive's colon is encoded, yet PathOfURI still sees the drive once "%3A" is decoded, as the
  // "c%3A" row shows.
  EXPECT_EQ(URIOfPath("C:/n"), "file:///C%3A/n");
}

}  // namespace
}  // namespace quill::lsp
