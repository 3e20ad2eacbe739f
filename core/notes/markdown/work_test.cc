// Linear work on every hostile shape: each shape of bench/shapes.h is parsed,
// formatted and rendered at n and at 8n, and no counted step may grow more
// than 10 times. Counts, unlike times, are the same on every run, so this
// can fail a build.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "core/notes/markdown/bench/shapes.h"
#include "core/notes/markdown/bench/workstages.h"

namespace work = quill::markdown::work;
using bench::countsOf;
using bench::maxGrowth;
using bench::stage;
using bench::stages;

namespace {

// The smaller size of each shape: large enough that every shape shows its
// kind (nesting past the limits, destinations past the parenthesis limit).
constexpr size_t smallBytes = 8 << 10;

void expectLinear(const bench::shape& shape) {
  size_t n = bench::countFor(shape, smallBytes);
  std::string small = shape.make(n), large = shape.make(8 * n);
  for (const stage& s : stages) {
    work::counts a = countsOf(s, small), b = countsOf(s, large);
    for (size_t k = 0; k < work::stepKinds; k++)
      EXPECT_LE(b[k], maxGrowth * a[k])
          << shape.id << " in " << s.name << ": " << work::stepNames[k] << " " << a[k]
          << " at n = " << n << ", " << b[k] << " at 8n";
  }
}

TEST(LinearWork, EveryInlineShape) {
  for (const bench::shape& s : bench::inlineShapes) expectLinear(s);
}

TEST(LinearWork, EveryNoteShape) {
  for (const bench::shape& s : bench::noteShapes) expectLinear(s);
}

// The counts are real: a shape that does more work at 8n counts more, and
// the parser's steps are counted apart from the formatter's.
TEST(LinearWork, CountsFollowTheWork) {
  const stage& parse = stages[0];
  const stage& format = stages[1];
  std::string note = bench::repeat("*a ", 100) + bench::repeat("_a*_ ", 100);
  work::counts once = countsOf(parse, note);
  work::counts twice = countsOf(parse, note + "\n\n" + note);
  EXPECT_GT(once[work::resolveSteps], 0u);
  EXPECT_EQ(twice[work::resolveSteps], 2 * once[work::resolveSteps]);
  EXPECT_EQ(once[work::formatBytes], 0u);
  EXPECT_GT(countsOf(format, note)[work::formatBytes], 0u);
}

}  // namespace
