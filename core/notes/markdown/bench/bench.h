// Small pieces the Markdown benchmark programs share: a processor-time clock,
// medians, generated inputs, reading the corpus, and the set-up of the
// scaling programs.
#pragma once

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

// Processor time of this process: the machines these run on are shared, and
// wall time there mostly measures the neighbours.
inline double cpuMillis() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; i++) out += s;
  return out;
}

// The whole file at `path`, or nothing (after a message naming `program`).
inline std::optional<std::string> readFile(const std::string& path, const char* program) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "%s: cannot read %s\n", program, path.c_str());
    return std::nullopt;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Set-up of a scaling program, which parses one input at two sizes 10 times
// apart: returns its rounds per size (the first argument, default 5).
//
// Freed heap memory is kept in the process. Otherwise the allocator hands
// the large inputs' trees back to the kernel after every parse and the next
// round pays page faults for all of it again, while the small inputs' trees
// stay below the threshold: the ratio would measure that policy, not the
// parser.
inline int scalingRounds(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  return rounds < 1 ? 1 : rounds;
}

// The benchmark corpus, relative to the repository root.
inline constexpr const char* corpusPath = "../shared/corpus/progit-benchinput.md";

}  // namespace bench
