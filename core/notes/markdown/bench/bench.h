// Small pieces the Markdown benchmark programs share: a processor-time clock,
// medians, generated inputs and reading the corpus.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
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

// The benchmark corpus, relative to the repository root.
inline constexpr const char* corpusPath = "../shared/corpus/progit-benchinput.md";

}  // namespace bench
