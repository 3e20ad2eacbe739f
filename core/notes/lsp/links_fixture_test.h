// The workspace the tests of the link handlers share, and the means to
// read their answers: three notes in a root and two folders that link to
// each other (headings twice of a name, footnotes, a heading outside ASCII,
// a character outside the BMP before a link) and an image beside them on
// disk, in a folder of its own under the system's temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/notes/lsp/internal/handlers.h"
#include "core/notes/lsp/internal/uri.h"
#include "core/notes/lsp/testing.h"

namespace quill::lsp::testing {

inline const std::vector<noteindex::noteText>& FixtureNotes() {
  static const std::vector<noteindex::noteText> notes = {
      {"README.md",
       "# Notes 🙂\n"                                                           // 0
       "\n"                                                                       // 1
       "See [the plan](plans/q3.md#budget) and [again](plans/q3.md#budget-1).\n"  // 2
       "🙂 [top](plans/q3.md) and [ideas](ideas/%C3%BCber.md#stra%C3%9Fe).\n"   // 3
       "![logo](img/logo.png) [self](#notes-) [gone](gone.md)\n"                  // 4
       "\n"                                                                       // 5
       "Told here[^1] and there[^1] and[^long].\n"                                // 6
       "\n"                                                                       // 7
       "[^1]: The first.\n"                                                       // 8
       "[^long]: The second.\n"},                                                 // 9
      {"plans/q3.md",
       "# Q3\n"                                                       // 0
       "\n"                                                           // 1
       "## Budget\n"                                                  // 2
       "\n"                                                           // 3
       "Back to [readme](../README.md#notes-).\n"                     // 4
       "\n"                                                           // 5
       "## Budget\n"                                                  // 6
       "\n"                                                           // 7
       "See [the first](#budget) and [idea](/ideas/%C3%BCber.md).\n"  // 8
       "\n"                                                           // 9
       "<https://example.org/a>\n"},                                  // 10
      {"ideas/über.md",
       "# Straße\n"                                                  // 0
       "\n"                                                          // 1
       "[plan](../plans/q3.md#budget) and [root](/plans/q3.md)\n"},  // 2
  };
  return notes;
}

// A folder on disk holding the image the notes link to, made once and
// removed when the test program ends.
inline const std::filesystem::path& FixtureRoot() {
  struct folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("quill-lsp-links-" + std::to_string(getpid()));
    folder() {
      std::filesystem::create_directories(path / "img");
      std::ofstream(path / "img/logo.png") << "png";
    }
    ~folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const folder root;
  return root.path;
}

// A session of the notes given (the fixture's by default), its folder at
// FixtureRoot().
inline session Fixture(encoding e = encoding::utf16,
                       std::vector<noteindex::noteText> notes = FixtureNotes()) {
  session s = Workspace(std::move(notes), e);
  s.folders[0]->root = FixtureRoot();
  s.folders[0]->uri = URIOfPath(FixtureRoot());
  return s;
}

inline std::string URI(const session& s, const std::string& path) {
  return s.folders[0]->URI(path);
}

inline json::Value DocIn(const session& s, const std::string& path) {
  return json::Object{{"textDocument", json::Object{{"uri", URI(s, path)}}}};
}

inline json::Value AtIn(const session& s, const std::string& path, int64_t line,
                        int64_t character) {
  json::Value v = DocIn(s, path);
  std::get<json::Object>(v.v)["position"] = json::Object{{"line", line}, {"character", character}};
  return v;
}

// The answer as JSON text, with the fixture's root URI written "ROOT" so
// that the expected answers read short; an error as "error CODE: MESSAGE".
inline std::string Answer(const session& s, const reply& r) {
  if (!r) return "error " + std::to_string(r.error().code) + ": " + r.error().message;
  std::string out = json::write(Parsed(*r));
  const std::string& root = s.folders[0]->uri;
  for (size_t at = out.find(root); at != std::string::npos; at = out.find(root, at))
    out.replace(at, root.size(), "ROOT");
  return out;
}

// A range as the answers write it.
inline std::string Range(int64_t l1, int64_t c1, int64_t l2, int64_t c2) {
  return "{\"end\":{\"character\":" + std::to_string(c2) + ",\"line\":" + std::to_string(l2) +
         "},\"start\":{\"character\":" + std::to_string(c1) + ",\"line\":" + std::to_string(l1) +
         "}}";
}

// The notes' texts once a WorkspaceEdit's `changes` are made.
inline std::map<std::string, std::string> Applied(const session& s, const json::Value& answer) {
  std::map<std::string, std::string> out;
  const folder& f = *s.folders[0];
  for (const auto& [path, d] : f.notes) out[path] = d.Text();
  const json::Value edit = Parsed(answer);
  const json::Value* changes = Member(edit, "changes");
  if (!changes) return out;
  for (const auto& [uri, list] : std::get<json::Object>(changes->v)) {
    std::optional<place> at = s.Locate(uri);
    EXPECT_TRUE(at) << uri;
    if (!at) continue;
    const document& d = *f.Find(at->path);
    std::vector<std::tuple<size_t, size_t, std::string>> edits;
    for (const json::Value& e : std::get<json::Array>(list.v)) {
      const json::Value& range = *Member(e, "range");
      edits.emplace_back(d.Offset(*PositionOf(Member(range, "start")), s.enc),
                         d.Offset(*PositionOf(Member(range, "end")), s.enc),
                         std::string(*String(Member(e, "newText"))));
    }
    // From the end, so that each edit's offsets still hold.
    std::sort(edits.rbegin(), edits.rend());
    std::string& text = out[at->path];
    for (const auto& [from, to, t] : edits) text.replace(from, to - from, t);
  }
  return out;
}

// What Check finds in notes, the fixture's image standing beside them (at
// image), each as "PATH: MESSAGE".
inline std::vector<std::string> Broken(const std::map<std::string, std::string>& notes,
                                       const std::string& image = "img/logo.png") {
  std::vector<noteindex::noteText> list;
  for (const auto& [path, text] : notes) list.push_back({path, text});
  noteindex::Index index(std::move(list));
  std::vector<std::string> out;
  for (const noteindex::finding& f : noteindex::Check(index, [&](const std::string& p) {
         return p == image ? noteindex::entry::file : noteindex::entry::none;
       }))
    out.push_back(f.path + ": " + f.message);
  return out;
}

}  // namespace quill::lsp::testing
