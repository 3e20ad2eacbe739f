// The search for slow shapes: notes built from a small grammar of the
// dialect's trigger bytes and contexts, each parsed, formatted and rendered
// at n and at 8n repeats in the counted build of the library; every
// candidate whose count of some step grows more than 10 times is reported.
//
//   markdown_shape_search [--tokens 2|3] [--n N] [--jobs J] [--limit K]
//
// A candidate is one, two or three pieces, each a token sequence repeated
// n times: for tokens a, b (and c) the notes (ab)^n and a^n b^n, and
// (abc)^n, a^n (bc)^n, (ab)^n c^n and a^n b^n c^n. Every pair, and with
// --tokens 3 (the default) every triple, of the tokens below is tried.
// n is 768 unless given: past every limit of the library (nesting 16 deep,
// 32 parentheses in a destination, 512 open tags), so that a bounded rescan
// reads as the constant it is, not as growth; and a multiple of 3, as 8n
// is, so that the rule of 3 pairs the same runs at both sizes.
// A candidate that grows more than 10 times is run again at 64n: where the
// growth goes on, the work is superlinear (a finding, and the exit status
// 1); where it does not, the growth was one change of mode between the two
// sizes (a limit crossed, say, which shows the rest as text), and it is
// listed apart. Prints both, then a summary line.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/notes/markdown/bench/bench.h"
#include "core/notes/markdown/bench/workstages.h"

namespace work = quill::markdown::work;
using bench::maxGrowth;

namespace {

// The trigger bytes of the dialect, and the contexts that change what they
// mean: a line start, blanks, letters, punctuation, a Unicode space.
const char* const tokens[] = {
    "*",  "**",  "_",   "__", "~",  "~~", "`",    "``",  "```",  "[",    "]",  "![",
    "](", ")",   "(",   "<",  ">",  "\\", "|",    "$",   "$$",   ":::",  "[^", "]:",
    "-",  "+",   "1.",  "\n>", "#", " ",  "  ",   "\t",  "\n",   "\n\n", "a",  "ab ",
    ".",  "\"",  "'",   "&",  "<a ", "<!--", "\xC2\xA0",  // no-break space
};
constexpr size_t tokenCount = std::size(tokens);

// A candidate: up to three pieces, each a sequence of tokens repeated.
struct candidate {
  std::vector<std::vector<size_t>> pieces;

  std::string make(size_t n) const {
    std::string out;
    for (const auto& piece : pieces) {
      std::string unit;
      for (size_t t : piece) unit += tokens[t];
      out += bench::repeat(unit, n);
    }
    return out;
  }
  std::string describe() const {
    std::string out;
    for (const auto& piece : pieces) {
      out += "(";
      for (size_t t : piece) {
        for (unsigned char c : std::string_view(tokens[t])) {
          if (c == '\n')
            out += "\\n";
          else if (c == '\t')
            out += "\\t";
          else if (c == '\\')
            out += "\\\\";
          else if (c >= 0x80 || c < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
          } else {
            out += static_cast<char>(c);
          }
        }
      }
      out += ")^n";
    }
    return out;
  }
};

// Every split of the token sequence into consecutive pieces.
void addSplits(std::vector<candidate>& out, const std::vector<size_t>& seq) {
  size_t k = seq.size();
  for (unsigned cuts = 0; cuts < (1u << (k - 1)); cuts++) {
    candidate c;
    c.pieces.emplace_back();
    for (size_t i = 0; i < k; i++) {
      if (i > 0 && (cuts >> (i - 1)) & 1) c.pieces.emplace_back();
      c.pieces.back().push_back(seq[i]);
    }
    out.push_back(std::move(c));
  }
}

std::vector<candidate> allCandidates(int maxTokens) {
  std::vector<candidate> out;
  for (size_t a = 0; a < tokenCount; a++)
    for (size_t b = 0; b < tokenCount; b++) {
      addSplits(out, {a, b});
      if (maxTokens < 3) continue;
      for (size_t c = 0; c < tokenCount; c++) addSplits(out, {a, b, c});
    }
  return out;
}

struct finding {
  size_t candidate;
  const char* stage;
  size_t step;
  uint64_t small, large, larger;  // at n, 8n and 64n
  bool superlinear() const { return larger > maxGrowth * large; }
};

std::vector<finding> check(const candidate& c, size_t index, size_t n) {
  std::vector<finding> out;
  std::string small = c.make(n), large = c.make(8 * n), larger;
  for (const bench::stage& s : bench::stages) {
    work::counts a = bench::countsOf(s, small), b = bench::countsOf(s, large), z{};
    bool ranLarger = false;
    for (size_t k = 0; k < work::stepKinds; k++) {
      if (b[k] <= maxGrowth * a[k]) continue;
      if (larger.empty()) larger = c.make(64 * n);
      if (!ranLarger) z = bench::countsOf(s, larger);
      ranLarger = true;
      out.push_back({index, s.name, k, a[k], b[k], z[k]});
    }
  }
  return out;
}

int usage() {
  std::fprintf(stderr, "usage: markdown_shape_search [--tokens 2|3] [--n N] [--jobs J] [--limit K]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int maxTokens = 3;
  size_t n = 768;
  size_t jobs = std::max(1u, std::thread::hardware_concurrency());
  size_t limit = 0;  // 0: every candidate
  for (int i = 1; i < argc; i++) {
    if (i + 1 >= argc) return usage();
    long v = std::strtol(argv[i + 1], nullptr, 10);
    if (v <= 0) return usage();
    if (!std::strcmp(argv[i], "--tokens") && (v == 2 || v == 3))
      maxTokens = static_cast<int>(v);
    else if (!std::strcmp(argv[i], "--n"))
      n = static_cast<size_t>(v);
    else if (!std::strcmp(argv[i], "--jobs"))
      jobs = static_cast<size_t>(v);
    else if (!std::strcmp(argv[i], "--limit"))
      limit = static_cast<size_t>(v);
    else
      return usage();
    i++;
  }

  std::vector<candidate> all = allCandidates(maxTokens);
  if (limit && limit < all.size()) all.resize(limit);
  std::atomic<size_t> next{0};
  std::mutex mu;
  std::vector<finding> found;
  std::vector<std::thread> workers;
  for (size_t j = 0; j < jobs; j++)
    workers.emplace_back([&] {
      for (size_t i; (i = next.fetch_add(1)) < all.size();) {
        std::vector<finding> f = check(all[i], i, n);
        if (f.empty()) continue;
        std::lock_guard lock(mu);
        found.insert(found.end(), f.begin(), f.end());
      }
    });
  for (std::thread& w : workers) w.join();

  std::sort(found.begin(), found.end(), [](const finding& a, const finding& b) {
    return a.candidate != b.candidate ? a.candidate < b.candidate : a.step < b.step;
  });
  size_t shapes[2] = {0, 0};  // settled, superlinear
  for (bool super : {true, false}) {
    std::printf("%s\n", super ? "superlinear (n, 8n, 64n):" : "one change of mode (n, 8n, 64n):");
    size_t last = SIZE_MAX;
    for (const finding& f : found) {
      if (f.superlinear() != super) continue;
      if (f.candidate != last) shapes[super]++;
      last = f.candidate;
      std::printf("  %-6s %-13s %10llu %10llu %10llu  %s\n", f.stage, work::stepNames[f.step],
                  static_cast<unsigned long long>(f.small),
                  static_cast<unsigned long long>(f.large),
                  static_cast<unsigned long long>(f.larger), all[f.candidate].describe().c_str());
    }
  }
  std::printf(
      "%zu candidates at n = %zu and %zu, %zu tokens; grew more than %llu times: %zu "
      "superlinear, %zu by one change of mode\n",
      all.size(), n, 8 * n, tokenCount, static_cast<unsigned long long>(maxGrowth), shapes[1],
      shapes[0]);
  return shapes[1] ? 1 : 0;
}
