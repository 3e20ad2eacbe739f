// Inline parse cost against input size for the known pathological inline
// shapes: nested and unclosed brackets, alternating and chained emphasis
// runs, backtick runs of distinct lengths, HTML openers that never close,
// emphasis nested beyond the limit (the flat second pass), deeply nested
// parentheses in a link destination. Each input is built at two sizes 10
// times apart; a linear parser shows a time ratio near 10.
//
//   markdown_bench_inlinescaling [ROUNDS]
//
// ROUNDS (default 5) runs per size after one untimed round; the medians of
// processor time of parseInlines, of canonInline and of Format (the text as a
// whole note) are printed.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "core/notes/markdown/bench/bench.h"
#include "core/notes/markdown/bench/shapes.h"
#include "core/notes/markdown/internal/format_inline.h"
#include "core/notes/markdown/internal/inline.h"
#include "core/notes/markdown/markdown.h"

namespace {

using namespace quill::markdown;
using bench::cpuMillis;

enum class step { parse, canon, format };

double medianTime(const std::string& text, int rounds, step what) {
  std::vector<double> t;
  size_t sink = 0;
  // Round 0 is not counted: it takes the memory from the kernel.
  for (int r = 0; r <= rounds; r++) {
    double t0 = cpuMillis();
    switch (what) {
      case step::parse:
        sink += ParseInline(text, false).nodes().size();
        break;
      case step::canon:
        sink += canonInline(text, false).size();
        break;
      case step::format:
        sink += Format(text).size();
        break;
    }
    if (r > 0) t.push_back(cpuMillis() - t0);
  }
  if (sink == 0) std::printf("(empty)\n");
  return bench::median(t);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = bench::scalingRounds(argc, argv);
  std::printf("%-38s %10s %10s %6s %10s %10s %6s %10s %10s %6s\n", "shape", "parse n", "parse 10n",
              "ratio", "canon n", "canon 10n", "ratio", "fmt n", "fmt 10n", "ratio");
  for (const bench::shape& s : bench::inlineShapes) {
    std::string small = s.make(s.base), large = s.make(s.base * 10);
    double t[3][2];
    for (step w : {step::parse, step::canon, step::format}) {
      t[static_cast<int>(w)][0] = medianTime(small, rounds, w);
      t[static_cast<int>(w)][1] = medianTime(large, rounds, w);
    }
    std::printf("%-38s", s.name);
    for (const auto& p : t) std::printf(" %8.2fms %8.2fms %6.1f", p[0], p[1], p[1] / p[0]);
    std::printf("\n");
  }
  return 0;
}
