// quillmd lsp measured from outside, as an editor meets it: from start to
// the end of the folder's indexing (the server's "Indexing notes" progress),
// the server's peak resident memory then, and on a note of about 1 MB the
// time from a one-character edit to the diagnostics published for it.
//
//   lsp_bench_server FOLDER [EDITS]   (QUILL_BIN names the folder of quillmd)
//
// The 1 MB note is the first megabyte of the folder's notes joined, opened
// as a new note in the folder, so that its links resolve there.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/notes/lsp/internal/session.h"
#include "core/notes/lsp/lsp_client_test.h"

namespace {

namespace fs = std::filesystem;
using quill::lsp::Member;
using quill::lsp::String;
using quill::lsp::testing::lspClient;
using clock_ = std::chrono::steady_clock;

double ms(clock_::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string peakMemory(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(f, line);)
    if (line.starts_with("VmHWM:")) return line.substr(6);
  return "?";
}

bool isPublish(const json::Value& m) {
  return String(Member(m, "method")) == "textDocument/publishDiagnostics";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lsp_bench_server FOLDER [EDITS]\n");
    return 2;
  }
  fs::path root = fs::absolute(argv[1]).lexically_normal();
  int edits = argc > 2 ? std::atoi(argv[2]) : 50;
  std::string rootURI = "file://" + root.generic_string();

  std::vector<fs::path> notes;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().extension() == ".md") notes.push_back(e.path());
  std::sort(notes.begin(), notes.end());
  std::string big;
  for (const fs::path& p : notes) {
    if (big.size() >= (1 << 20)) break;
    std::ifstream f(p, std::ios::binary);
    big.append(std::istreambuf_iterator<char>(f), {});
  }

  auto t0 = clock_::now();
  lspClient c;
  c.Request("initialize",
            json::Object{{"capabilities", json::Object{{"window", json::Object{{"workDoneProgress", true}}}}},
                         {"rootUri", rootURI}});
  c.Notify("initialized", json::Object{});
  c.Until([](const json::Value& m) {
    return String(Member(m, "method")) == "$/progress" &&
           json::write(m).find("\"kind\":\"end\"") != std::string::npos;
  });
  double indexed = ms(clock_::now() - t0);
  std::string memory = peakMemory(c.Pid());

  std::string uri = rootURI + "/zz-bench-1mb.md";
  c.Notify("textDocument/didOpen",
           json::Object{{"textDocument", json::Object{{"uri", uri}, {"languageId", "markdown"},
                                                      {"version", 1}, {"text", big}}}});
  c.Until(isPublish);
  std::vector<double> times;
  for (int v = 2; v < edits + 2; v++) {
    json::Value range = json::Object{{"start", json::Object{{"line", 3}, {"character", 0}}},
                                     {"end", json::Object{{"line", 3}, {"character", 0}}}};
    auto e0 = clock_::now();
    c.Notify("textDocument/didChange",
             json::Object{{"textDocument", json::Object{{"uri", uri}, {"version", v}}},
                          {"contentChanges", json::Array{json::Object{{"range", range}, {"text", "x"}}}}});
    c.Until(isPublish);
    times.push_back(ms(clock_::now() - e0));
  }
  std::sort(times.begin(), times.end());
  c.Request("shutdown", nullptr);
  c.Notify("exit", nullptr);
  int status = c.Wait();
  std::printf("notes: %zu\nstart to indexed: %.0f ms\npeak memory when indexed:%s\n", notes.size(),
              indexed, memory.c_str());
  std::printf("edit to diagnostics on a %zu-byte note, %d edits: median %.1f ms, p95 %.1f ms\n",
              big.size(), edits, times[times.size() / 2], times[times.size() * 95 / 100]);
  return status;
}
