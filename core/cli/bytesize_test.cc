/*
 * Table test of byteSize across the unit bounds, the rounding of tenths, negative counts and
 * INT64_MAX.
 */
#include "core/cli/bytesize.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ByteSize, Table) {
  struct {
    std::int64_t n;
    std::string out;
  } cases[] = {
      {0, "0B"},
      {1023, "1023B"},
      {1024, "1.0K"},
      {1280, "1.2K"},
      {1536, "1.5K"},
      {1792, "1.8K"},
      {1048575, "1024.0K"},
      {1048576, "1.0M"},
      {5368709120, "5.0G"},
      {-5, "-5B"},
      {-5000, "-5000B"},
      {3 * 1048576 + 1048576 / 4, "3.2M"},
      {INT64_MAX, "8589934592.0G"},
  };
  // Each failure prints its input count, so the wrong row is named.
  for (const auto& c : cases) EXPECT_EQ(cli::byteSize(c.n), c.out) << c.n;
}

}  // namespace
