// For the tests of the handlers: a session of one folder, /w, holding the
// notes given, indexed, as the server would hold them once it has read the
// folder; the params of the requests that name a note and a place; and an
// answer as the client reads it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/notes/lsp/internal/session.h"

namespace quill::lsp::testing {

inline session Workspace(std::vector<noteindex::noteText> notes, encoding e = encoding::utf16) {
  session s;
  s.enc = e;
  auto f = std::make_unique<folder>();
  f->root = "/w";
  f->uri = "file:///w";
  for (const noteindex::noteText& n : notes) f->notes.insert_or_assign(n.path, document(n.path, n.text));
  f->index = noteindex::Index(std::move(notes));
  for (auto& [path, note] : f->notes) note.stale = false;
  s.folders.push_back(std::move(f));
  return s;
}

inline json::Value Doc(const std::string& path) {
  return json::Object{{"textDocument", json::Object{{"uri", "file:///w/" + path}}}};
}

inline json::Value At(const std::string& path, int64_t line, int64_t character) {
  json::Value v = Doc(path);
  std::get<json::Object>(v.v)["position"] =
      json::Object{{"line", line}, {"character", character}};
  return v;
}

// The answer as the client reads it: a tree throughout, the parts written
// straight to text parsed too. Those parts must follow the writer's rules, so
// the tree is written back to the very same text.
inline json::Value Parsed(const json::Value& answer) {
  std::string text = json::write(answer);
  auto tree = json::parse(text);
  EXPECT_TRUE(tree) << text;
  if (!tree) return nullptr;
  EXPECT_EQ(json::write(*tree), text);
  return *tree;
}

}  // namespace quill::lsp::testing
