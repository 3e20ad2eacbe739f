// Work in order: every index worked once, emitted once, in order, on the
// calling thread, with no more results held than the bound says.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/notes/files/files.h"

namespace quill::files {
namespace {

TEST(InOrder, EmitsEveryResultOnceInOrderOnTheCallingThread) {
  for (unsigned jobs : {1u, 2u, 3u, 8u}) {
    for (size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{31}, size_t{1000}}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs) + ", n " + std::to_string(n));
      std::vector<std::atomic<int>> worked(n);
      std::vector<size_t> emitted;
      bool onCaller = true;
      const std::thread::id caller = std::this_thread::get_id();
      inOrder<std::string>(
          n, jobs,
          [&](size_t i) {
            worked[i]++;
            return std::to_string(i);
          },
          [&](size_t i, std::string r) {
            EXPECT_EQ(r, std::to_string(i));
            emitted.push_back(i);
            onCaller = onCaller && std::this_thread::get_id() == caller;
          });
      std::vector<size_t> want(n);
      for (size_t i = 0; i < n; i++) want[i] = i;
      EXPECT_EQ(emitted, want);
      EXPECT_TRUE(onCaller);
      EXPECT_TRUE(std::all_of(worked.begin(), worked.end(), [](auto& w) { return w == 1; }));
    }
  }
}

// A slow emit must not let the workers run arbitrarily far ahead: that would
// hold a whole folder's results in memory.
TEST(InOrder, HoldsAtMostTheBoundOfResults) {
  for (unsigned jobs : {2u, 4u}) {
    const size_t n = 5000;
    std::atomic<size_t> done{0}, emitted{0}, mostHeld{0};
    runInOrder(
        n, jobs,
        [&](size_t) {
          size_t held = ++done - emitted.load();
          size_t most = mostHeld.load();
          while (held > most && !mostHeld.compare_exchange_weak(most, held)) {
          }
        },
        [&](size_t i) {
          if (i % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          ++emitted;
        });
    EXPECT_EQ(emitted, n);
    EXPECT_LE(mostHeld, (2 * jobs + 1) * batchMost) << jobs << " jobs";
  }
}

}  // namespace
}  // namespace quill::files
