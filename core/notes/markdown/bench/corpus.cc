// Block-parse throughput on a large Markdown file, side by side with cmark's
// full parse (blocks and inlines, no rendering) of the same bytes.
//
//   markdown_bench_corpus [FILE] [ROUNDS]
//
// FILE defaults to ../shared/corpus/progit-benchinput.md (relative to the
// repository root); ROUNDS to 15. Each round times one parse of each, in
// alternating order, tree release included; the medians of processor time
// are printed.
#include <cmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/notes/markdown/bench/bench.h"
#include "core/notes/markdown/internal/block.h"

namespace {

using bench::cpuMillis;
using bench::median;

template <class F>
double millis(F f) {
  double t0 = cpuMillis();
  f();
  return cpuMillis() - t0;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
  const std::string path = argc > 1 ? argv[1] : bench::corpusPath;
  const auto read = bench::readFile(path, "markdown_bench_corpus");
  if (!read) return 1;
  const std::string& text = *read;

  size_t blocks = 0;
  std::vector<double> quill, cmark;
  for (int r = 0; r < rounds; r++) {
    auto runQuill = [&] {
      quill.push_back(
          millis([&] { blocks += quill::markdown::parseBlocks(text, 0)->kids.size(); }));
    };
    auto runCmark = [&] {
      cmark.push_back(millis([&] {
        cmark_node* doc = cmark_parse_document(text.data(), text.size(), CMARK_OPT_DEFAULT);
        cmark_node_free(doc);
      }));
    };
    if (r % 2) {
      runQuill();
      runCmark();
    } else {
      runCmark();
      runQuill();
    }
  }
  double mb = static_cast<double>(text.size()) / 1e6;
  double q = median(quill), c = median(cmark);
  std::printf("input: %s, %.1f MB, %d rounds (%zu top-level blocks per parse)\n", path.c_str(), mb,
              rounds, blocks / static_cast<size_t>(rounds));
  std::printf("quill block parse     median %8.1f ms  %7.1f MB/s\n", q, mb / q * 1e3);
  std::printf("cmark full parse      median %8.1f ms  %7.1f MB/s\n", c, mb / c * 1e3);
  std::printf("ratio (cmark / quill) %.2f\n", c / q);
  return 0;
}
