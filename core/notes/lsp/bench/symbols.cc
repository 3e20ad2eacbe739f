// The time of a workspace/symbol request over a folder of notes, as the
// language server answers it once the folder is read and indexed: an empty
// query (every heading) and short queries, each the median of ROUNDS, and
// the size of the JSON reply. Then the time of the requests about one note
// on a note of 1 MB (notes of the folder joined), its tree already
// parsed, as the server holds it between edits.
//
//   lsp_bench_symbols DIR [ROUNDS]
//   lsp_bench_symbols --generated [ROUNDS]
//
// DIR is a folder of notes, as scripts/cut-corpus makes one from the corpus
// (its 5,585 headings are few for 3,010 notes); --generated makes 3,000
// notes of 17 headings each instead (51,000 headings, titles of two to five
// words from a list of 27, the same every run). ROUNDS defaults to 15.
// Reading and indexing the folder is timed once.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/notes/lsp/internal/handlers.h"

namespace lsp = quill::lsp;
namespace fs = std::filesystem;

namespace {

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

std::vector<quill::noteindex::noteText> readNotes(const fs::path& root) {
  std::vector<quill::noteindex::noteText> notes;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().extension() != ".md") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    notes.push_back({e.path().lexically_relative(root).generic_string(), ss.str()});
  }
  return notes;
}

std::vector<quill::noteindex::noteText> generatedNotes() {
  static const char* const words[] = {
      "git",  "branch", "remote", "merge", "rebase", "commit", "tag",    "stash",    "object",
      "pack", "index",  "tree",   "blob",  "config", "hook",   "server", "protocol", "http",
      "ssh",  "clone",  "fetch",  "push",  "pull",   "log",    "diff",   "patch",    "reset"};
  std::mt19937 rng(1);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  std::vector<quill::noteindex::noteText> notes;
  for (int n = 0; n < 3000; ++n) {
    char path[32];
    std::snprintf(path, sizeof path, "%02d/%04d.md", n / 82, n);
    std::string text;
    for (int h = 0; h < 17; ++h) {
      static const int levels[] = {2, 2, 3, 3, 4};
      std::string title;
      for (int w = 2 + pick(4); w > 0; --w)
        title += std::string(title.empty() ? "" : " ") + words[pick(27)];
      title[0] = static_cast<char>(title[0] - 'a' + 'A');
      text += std::string(h == 0 ? 1 : levels[pick(5)], '#') + " " + title +
              "\n\nSome text about " + title + ".\n\n";
    }
    notes.push_back({path, std::move(text)});
  }
  return notes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lsp_bench_symbols DIR|--generated [ROUNDS]\n");
    return 2;
  }
  const bool generated = std::string_view(argv[1]) == "--generated";
  fs::path root = generated ? fs::path("/generated") : fs::absolute(argv[1]);
  int rounds = argc > 2 ? std::atoi(argv[2]) : 15;

  auto t0 = std::chrono::steady_clock::now();
  std::vector<quill::noteindex::noteText> notes = generated ? generatedNotes() : readNotes(root);
  std::sort(notes.begin(), notes.end(), [](auto& a, auto& b) { return a.path < b.path; });
  lsp::session s;
  auto f = std::make_unique<lsp::folder>();
  f->root = root;
  f->uri = "file://" + root.generic_string();
  for (const auto& n : notes) f->notes.insert_or_assign(n.path, lsp::document(n.path, n.text));
  size_t count = notes.size();
  f->index = quill::noteindex::Index(std::move(notes));
  s.folders.push_back(std::move(f));
  size_t headings = 0;
  for (const auto& n : s.folders[0]->index.Notes())
    for (const auto& a : n.anchors) headings += !a.html;
  std::printf("%zu notes, %zu headings: read and indexed in %.1f ms\n", count, headings, since(t0));

  for (const char* query : {"", "git", "brnch", "remote branches"}) {
    std::vector<double> millis, writeMillis;
    std::string out;
    for (int r = 0; r < rounds; ++r) {
      auto t1 = std::chrono::steady_clock::now();
      lsp::reply got = lsp::WorkspaceSymbol(s, json::Object{{"query", query}});
      millis.push_back(since(t1));
      auto t2 = std::chrono::steady_clock::now();
      out = json::write(*got);
      writeMillis.push_back(since(t2));
    }
    // As the client reads it: the answer is written straight to text.
    size_t results = std::get<json::Array>(json::parse(out)->v).size(), bytes = out.size();
    std::sort(millis.begin(), millis.end());
    std::sort(writeMillis.begin(), writeMillis.end());
    std::printf(
        "query \"%s\": %zu symbols, %zu bytes of JSON: answer median %.1f ms, writing %.1f ms\n",
        query, results, bytes, millis[millis.size() / 2], writeMillis[writeMillis.size() / 2]);
  }

  // One note of 1 MB, in a folder of its own.
  std::string big;
  for (const auto& n : s.folders[0]->notes) {
    if (big.size() >= (1 << 20)) break;
    big += n.second.Text();
  }
  lsp::session one;
  auto g = std::make_unique<lsp::folder>();
  g->root = "/big";
  g->uri = "file:///big";
  g->notes.insert_or_assign("big.md", lsp::document("big.md", big));
  g->index = quill::noteindex::Index(std::vector<quill::noteindex::noteText>{{"big.md", big}});
  one.folders.push_back(std::move(g));
  one.caps.hierarchicalSymbols = true;
  auto t3 = std::chrono::steady_clock::now();
  one.folders[0]->notes.at("big.md").Tree();
  size_t lines = one.folders[0]->notes.at("big.md").Lines().Lines();
  double parse = since(t3);
  std::printf("a note of %zu bytes, %zu lines, %zu anchors: parsed in %.1f ms\n", big.size(), lines,
              one.folders[0]->index.Notes()[0].anchors.size(), parse);
  json::Value doc = json::Object{{"textDocument", json::Object{{"uri", "file:///big/big.md"}}}};
  json::Value positions = doc;
  std::get<json::Object>(positions.v)["positions"] =
      json::Array{json::Object{{"line", static_cast<int64_t>(lines / 2)}, {"character", 3}}};
  struct request {
    const char* name;
    lsp::handler h;
    const json::Value& params;
  } requests[] = {
      {"documentSymbol", lsp::DocumentSymbol, doc},
      {"foldingRange", lsp::FoldingRange, doc},
      {"selectionRange", lsp::SelectionRange, positions},
      {"formatting", lsp::Formatting, doc},
  };
  for (const request& r : requests) {
    std::vector<double> millis;
    for (int i = 0; i < rounds; ++i) {
      auto t4 = std::chrono::steady_clock::now();
      lsp::reply got = r.h(one, r.params);
      millis.push_back(since(t4));
      if (!got) std::printf("%s failed: %s\n", r.name, got.error().message.c_str());
    }
    std::sort(millis.begin(), millis.end());
    std::printf("%s: median %.2f ms\n", r.name, millis[millis.size() / 2]);
  }
  return 0;
}
