// Parse cost against input size for inputs built to provoke super-linear
// work: deep nesting far beyond the limit, long lists, long runs of one
// marker byte, unclosed HTML comments, long paragraphs of "[" lines. Each
// input is generated at two sizes 10 times apart; a linear parser shows a
// time ratio near 10.
//
//   markdown_bench_scaling [ROUNDS]
//
// ROUNDS (default 5) runs per size; the medians of processor time of the
// block parse, of Format (the whole canonical writer, which parses the note
// again to check its output) and of HTML (parse and render, raw HTML
// sanitised) are printed.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "core/notes/markdown/bench/bench.h"
#include "core/notes/markdown/internal/block.h"
#include "core/notes/markdown/markdown.h"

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
    {"nested lists, one line of n '- '", 1000000, [](size_t n) { return repeat("- ", n) + "x\n"; }},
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
    // Shapes of raw HTML and of what the renderer adds.
    {"paragraph of n unclosed inline '<b>'", 10000,
     [](size_t n) { return "x " + repeat("<b>a ", n) + "\n"; }},
    {"paragraph of n '<a href=x>' in '<i>'", 10000,
     [](size_t n) { return "x " + repeat("<i><a href=x>a</i>", n) + "\n"; }},
    {"HTML block of n nested '<div>'", 10000, [](size_t n) { return repeat("<div>", n) + "\n"; }},
    {"HTML block of n '<table><td>'", 10000,
     [](size_t n) { return "<div>" + repeat("<table><td>x", n) + "\n"; }},
    {"n HTML blocks of one comment", 10000, [](size_t n) { return repeat("<!-- a -->\n\n", n); }},
    {"n footnote references, one defined", 10000,
     [](size_t n) { return repeat("[^a] [^b ", n) + "\n\n[^a]: x\n"; }},
    {"n nested colon fences", 1000, [](size_t n) { return repeat("::: a\n", n); }},
};

void parse(const std::string& text) { parseBlocks(text, 0); }
void format(const std::string& text) {
  if (quill::markdown::Format(text).empty() && !text.empty()) std::printf("(empty)\n");
}
void html(const std::string& text) {
  if (quill::markdown::HTML(text).empty() && !text.empty()) std::printf("(empty)\n");
}

// One untimed run first, so that no size pays alone for the process growing
// its heap.
double medianMillis(const std::string& text, int rounds, void (*run)(const std::string&)) {
  run(text);
  std::vector<double> t;
  for (int r = 0; r < rounds; r++) {
    double t0 = cpuMillis();
    run(text);
    t.push_back(cpuMillis() - t0);
  }
  return bench::median(t);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = bench::scalingRounds(argc, argv);
  std::printf("%-42s %9s %9s %9s %6s %9s %9s %6s %9s %9s %6s\n", "input", "n", "parse n",
              "parse 10n", "ratio", "fmt n", "fmt 10n", "ratio", "html n", "html 10n", "ratio");
  for (const shape& s : shapes) {
    std::string small = s.make(s.base), large = s.make(s.base * 10);
    double a = medianMillis(small, rounds, parse), b = medianMillis(large, rounds, parse);
    double c = medianMillis(small, rounds, format), d = medianMillis(large, rounds, format);
    double e = medianMillis(small, rounds, html), f = medianMillis(large, rounds, html);
    std::printf("%-42s %9zu %7.2fms %7.2fms %6.1f %7.2fms %7.2fms %6.1f %7.2fms %7.2fms %6.1f\n",
                s.name, s.base, a, b, b / a, c, d, d / c, e, f, f / e);
  }
  return 0;
}
