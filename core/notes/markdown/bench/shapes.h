// Hostile inputs for the Markdown benchmarks: the shapes that make inline
// (and block) parsers slow or greedy, each built from a count n. The inline
// scaling program times the first list at two sizes; markdown_gen writes any
// of them at a size in bytes for the whole-process benchmark
// (scripts/bench-hostile).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/notes/markdown/bench/bench.h"

namespace bench {

struct shape {
  const char* id;    // a word for command lines
  const char* name;  // what it is, for tables
  std::size_t base;  // the inline scaling program's smaller count; the larger is 10 times it
  std::string (*make)(std::size_t n);
};

// Backtick runs of lengths 1, 2, 3, ... up to about n bytes in all.
inline std::string tickRuns(std::size_t n) {
  std::string out;
  for (std::size_t k = 1; out.size() + k + 1 <= n; k++) out += std::string(k, '`') + "a";
  return out;
}

// One line of inline text each: nested and unclosed brackets, alternating and
// chained emphasis runs, backtick runs of distinct lengths, HTML openers that
// never close, emphasis nested beyond the limit (the flat second pass),
// deeply nested parentheses in a link destination.
inline const shape inlineShapes[] = {
    {"open-brackets", "n nested '[' openers", 100000,
     [](std::size_t n) { return std::string(n, '[') + "a"; }},
    {"open-images", "n nested '![' openers", 100000,
     [](std::size_t n) { return repeat("![", n) + "a"; }},
    {"closed-images", "n nested '![' closed (flat pass)", 20000,
     [](std::size_t n) { return repeat("![", n) + "a" + repeat("](u)", n); }},
    {"bracket-parens", "unclosed '[' then n '](' ", 100000,
     [](std::size_t n) { return "[" + repeat("](", n); }},
    {"alternating", "n alternating '*_'", 100000,
     [](std::size_t n) { return repeat("*_", n) + "a"; }},
    {"chains", "n '*a **a ' chains", 50000, [](std::size_t n) { return repeat("*a **a ", n); }},
    {"ticks", "backtick runs of distinct lengths", 1000000, tickRuns},
    {"open-comments", "n unclosed '<!--'", 100000,
     [](std::size_t n) { return repeat("<!-- a ", n); }},
    {"open-pis", "n unclosed '<?'", 100000, [](std::size_t n) { return repeat("<? a ", n); }},
    {"open-cdata", "n unclosed '<![CDATA['", 100000,
     [](std::size_t n) { return repeat("<![CDATA[ a ", n); }},
    {"open-decls", "n unclosed '<!X'", 100000, [](std::size_t n) { return repeat("<!X a ", n); }},
    {"deep-emphasis", "emphasis nested n deep (flat pass)", 20000,
     [](std::size_t n) { return repeat("*b ", n) + "a" + repeat(" c*", n); }},
    {"paren-dest", "n nested '(' in a link destination", 5000,
     [](std::size_t n) { return "[a](" + std::string(n, '(') + "b" + std::string(n, ')') + ")"; }},
    // Closers that match an opener of the other character, between runs
    // that never close: each match takes its opener off the list, and a
    // search for an opener must still stop where the last one found none.
    {"crossed-closers", "n '*a ' then n '_a*_ '", 50000,
     [](std::size_t n) { return repeat("*a ", n) + repeat("_a*_ ", n); }},
    {"crossed-closers-2", "n '*a ' then n 'a*_ '", 50000,
     [](std::size_t n) { return repeat("*a ", n) + repeat("a*_ ", n); }},
};

// One cell row of a table: `|a|a|...|a|` with `columns` cells.
inline std::string cellRow(std::size_t columns, std::string_view cell) {
  std::string row = "|";
  for (std::size_t i = 0; i < columns; i++) (row += cell) += '|';
  return row + "\n";
}

// More whole notes: runs and links repeated, brackets nested and closed,
// a wide table of one-character cells, block quotes nested 8 deep on many
// lines and n deep on one.
inline const shape noteShapes[] = {
    {"open-runs", "n '*b ' runs that never close", 100000,
     [](std::size_t n) { return repeat("*b ", n); }},
    {"links", "n '[a](b) ' links", 100000, [](std::size_t n) { return repeat("[a](b) ", n); }},
    {"closed-links", "n nested '[' closed by '](b)'", 20000,
     [](std::size_t n) { return std::string(n, '[') + "a" + repeat("](b)", n); }},
    {"closed-brackets", "n nested '[' closed by ']'", 20000,
     [](std::size_t n) { return std::string(n, '[') + "a" + std::string(n, ']'); }},
    {"closed-image-brackets", "n nested '![' closed by ']'", 20000,
     [](std::size_t n) { return repeat("![", n) + "a" + std::string(n, ']'); }},
    {"table", "table of n rows of 100 one-character cells", 1000,
     [](std::size_t n) {
       return cellRow(100, "a") + cellRow(100, "-") + repeat(cellRow(100, "a"), n);
     }},
    {"quotes", "n lines of '> ' 8 times then a word", 10000,
     [](std::size_t n) { return repeat(repeat("> ", 8) + "a\n", n); }},
    {"deep-quotes", "one line of n '> ' then a word", 100000,
     [](std::size_t n) { return repeat("> ", n) + "a\n"; }},
};

// The count n at which a shape first reaches `bytes` bytes.
inline std::size_t countFor(const shape& s, std::size_t bytes) {
  std::size_t n = 1;
  while (s.make(n).size() < bytes) n *= 2;
  for (std::size_t step = n / 4; step > 0; step /= 2)
    if (s.make(n - step).size() >= bytes) n -= step;
  return n;
}

// A shape at about `bytes` bytes: its size grows linearly with n.
inline std::string makeAbout(const shape& s, std::size_t bytes) {
  std::size_t unit = s.make(s.base).size();
  std::size_t n = static_cast<std::size_t>(static_cast<double>(s.base) *
                                           static_cast<double>(bytes) / static_cast<double>(unit));
  return s.make(n < 1 ? 1 : n);
}

}  // namespace bench
