// Parse cost against input size for inputs built to provoke super-linear
// work: deep nesting far beyond the limit, long lists, long runs of one
// marker byte, unclosed HTML comments, long paragraphs of "[" lines. Each
// input is generated at two sizes 10 times apart; a linear parser shows a
// time ratio near 10.
//
//   markdown_bench_scaling [ROUNDS]
//
// ROUNDS (default 5) parses per size; the medians of processor time are
// printed.
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

#include "core/notes/markdown/bench/bench.h"
#include "core/notes/markdown/internal/block.h"

namespace {

using bench::cpuMillis;
using bench::repeat;
using quill::markdown::parseBlocks;

struct shape {
  const char* name;
  size_t base;  // the smaller size; the larger is 10 times it
  std::string (*make)(size_t n);
};

const shape shapes[] = {
    {"nested quotes, one line of n '>'", 1000000,
     [](size_t n) { return std::string(n, '>') + " x\n"; }},
    {"n lines of 1000 nested '> '", 1000,
     [](size_t n) { return repeat(repeat("> ", 1000) + "x\n", n); }},
    {"nested lists, one line of n '- '", 1000000,
     [](size_t n) { return repeat("- ", n) + "x\n"; }},
    {"nested lists, n lines '1. - * + ' x 250", 1000,
     [](size_t n) { return repeat(repeat("1. - * + ", 250) + "x\n", n); }},
    {"n list items", 10000, [](size_t n) { return repeat("- item\n", n); }},
    {"n loose ordered items", 10000, [](size_t n) { return repeat("1. item\n\n", n); }},
    {"one line of n '`'", 1000000, [](size_t n) { return std::string(n, '`') + "\n"; }},
    {"one line of n '`' then text", 1000000,
     [](size_t n) { return std::string(n, '`') + " a\nb\n"; }},
    {"n fence lines of 100 '`'", 10000,
     [](size_t n) { return repeat(std::string(100, '`') + "\n", n); }},
    {"n unclosed HTML comments", 10000, [](size_t n) { return repeat("<!-- a\n\n", n); }},
    {"n unclosed comments with '>'", 10000, [](size_t n) { return repeat("<!-- a -> b\n", n); }},
    {"paragraph of n '[a]: /u' lines", 10000, [](size_t n) { return repeat("[a]: /u\n", n); }},
    {"paragraph of n '[a' lines", 10000, [](size_t n) { return repeat("[a\n", n); }},
    {"paragraph of n '[a]:' lines", 10000, [](size_t n) { return "x\n" + repeat("[a]:\n", n); }},
    {"n table rows", 10000, [](size_t n) { return "a|b\n-|-\n" + repeat("1|2\n", n); }},
};

// One untimed parse first, so that no size pays alone for the process
// growing its heap.
double medianMillis(const std::string& text, int rounds) {
  parseBlocks(text, 0).reset();
  std::vector<double> t;
  for (int r = 0; r < rounds; r++) {
    double t0 = cpuMillis();
    parseBlocks(text, 0).reset();
    t.push_back(cpuMillis() - t0);
  }
  return bench::median(t);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = bench::scalingRounds(argc, argv);
  std::printf("%-42s %10s %10s %10s %10s %6s\n", "input", "n", "ms", "10n", "ms", "ratio");
  for (const shape& s : shapes) {
    std::string small = s.make(s.base), large = s.make(s.base * 10);
    double a = medianMillis(small, rounds), b = medianMillis(large, rounds);
    std::printf("%-42s %10zu %10.2f %10zu %10.2f %6.1f\n", s.name, s.base, a, s.base * 10, b,
                b / a);
  }
  return 0;
}
