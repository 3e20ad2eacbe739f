// Full-parse throughput of `quillmd stats` (blocks, then the inlines of every
// paragraph, heading and table cell) and of Parse alone (the whole tree, from
// a copy of the text it is given, as a caller that keeps its text pays) side
// by side with cmark's and md4c's full parse of the same bytes, and the cost
// of canonInline on every paragraph against a plain inline parse of it.
//
//   markdown_bench_fullparse [FILE] [ROUNDS]
//
// FILE defaults to ../shared/corpus/progit-benchinput.md (relative to the
// repository root); ROUNDS to 15. Each round runs every contender once, in
// rotating order; the medians of processor time are printed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/cmd/quillmd/quillmd.h"
#include "core/notes/markdown/bench/bench.h"
#include "core/notes/markdown/bench/peers.h"
#include "core/notes/markdown/internal/format_inline.h"
#include "core/notes/markdown/internal/inline.h"
#include "core/notes/markdown/markdown.h"

namespace {

using namespace quill::markdown;
using bench::cpuMillis;
using bench::median;

// `quillmd stats` in-process, reading the text from memory.
void quillStats(const std::string& text, std::FILE* devnull) {
  std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  quillmd::runStats({}, quillmd::io{in, devnull, stderr});
  std::fclose(in);
}

// The inline text of every paragraph, as the block level hands it on.
void collectParagraphs(const node& n, std::vector<std::string>& out) {
  if (n.kind == kindParagraph) {
    std::string buf;
    out.emplace_back(inlineText(n.lines, buf));
  }
  for (const auto& k : n.kids) collectParagraphs(*k, out);
}

struct contender {
  const char* name;
  std::function<void()> run;
  std::vector<double> times;
};

void race(std::vector<contender>& cs, int rounds) {
  for (int r = 0; r < rounds; r++)
    for (size_t i = 0; i < cs.size(); i++) {
      contender& c = cs[(i + static_cast<size_t>(r)) % cs.size()];
      double t0 = cpuMillis();
      c.run();
      c.times.push_back(cpuMillis() - t0);
    }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
  const std::string path = argc > 1 ? argv[1] : bench::corpusPath;
  const auto read = bench::readFile(path, "markdown_bench_fullparse");
  if (!read) return 1;
  const std::string& text = *read;
  std::FILE* devnull = std::fopen("/dev/null", "w");
  double mb = static_cast<double>(text.size()) / 1e6;

  std::vector<contender> full = {
      {"quillmd stats (full parse)", [&] { quillStats(text, devnull); }, {}},
      {"Parse (the whole tree)", [&] { Document d = Parse(text); }, {}},
      {"cmark full parse", [&] { peers::cmarkParse(text); }, {}},
      {"md4c full parse (GitHub dialect)", [&] { peers::md4cParse(text); }, {}},
  };
  race(full, rounds);
  std::printf("input: %s, %.1f MB, %d rounds\n", path.c_str(), mb, rounds);
  for (const contender& c : full) {
    double m = median(c.times);
    std::printf("%-34s median %8.1f ms  %7.1f MB/s\n", c.name, m, mb / m * 1e3);
  }
  double q = median(full[0].times);
  std::printf("cmark / quill %.2f, md4c / quill %.2f, md4c / Parse %.2f\n\n",
              median(full[2].times) / q, median(full[3].times) / q,
              median(full[3].times) / median(full[1].times));

  std::vector<std::string> paras;
  Document d = Parse(text);
  collectParagraphs(*d.root, paras);
  size_t sink = 0;
  std::vector<contender> canon = {
      {"parseInlines, every paragraph",
       [&] {
         for (const std::string& p : paras) sink += ParseInline(p, false).nodes().size();
       },
       {}},
      {"canonInline, every paragraph",
       [&] {
         for (const std::string& p : paras) sink += canonInline(p, false).size();
       },
       {}},
  };
  race(canon, rounds);
  std::printf("%zu paragraphs\n", paras.size());
  for (const contender& c : canon) std::printf("%-34s median %8.1f ms\n", c.name, median(c.times));
  std::printf("canonInline / parseInlines %.2f (checksum %zu)\n",
              median(canon[1].times) / median(canon[0].times), sink % 10);
  std::fclose(devnull);
  return 0;
}
