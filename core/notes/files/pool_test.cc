// Work in order: every index (or item found) worked once, emitted once, in
// order, on the calling thread, with no more results held than the bound
// says; items found are worked on while the rest are still being found.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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

// Items carry their number, so an item's place taken by a later one before
// it was emitted shows as a wrong item worked or emitted.
TEST(InOrderAsFound, EmitsEveryItemOnceInOrderOnTheCallingThread) {
  for (unsigned jobs : {1u, 2u, 3u, 8u}) {
    for (size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{31}, size_t{1000}}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs) + ", n " + std::to_string(n));
      std::vector<std::atomic<int>> worked(n);
      std::vector<size_t> emitted;
      bool onCaller = true;
      const std::thread::id caller = std::this_thread::get_id();
      inOrderAsFound<size_t, std::string>(
          jobs,
          [&](const std::function<void(size_t)>& found) {
            for (size_t i = 0; i < n; i++) found(i);
          },
          [&](const size_t& i) {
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

// What lets the caller keep items in heldMost(jobs) places: when found
// returns, at most heldMost(jobs) - 1 items found are not yet emitted, even
// when emit is slow and the workers could run far ahead.
TEST(InOrderAsFound, FoundReturnsWithFewerThanTheBoundNotEmitted) {
  for (unsigned jobs : {1u, 2u, 4u}) {
    const size_t n = 3000;
    size_t emitted = 0, mostHeld = 0;
    runInOrderAsFound(
        jobs,
        [&](const std::function<void()>& found) {
          for (size_t i = 0; i < n; i++) {
            found();
            mostHeld = std::max(mostHeld, i + 1 - emitted);
          }
        },
        [](size_t) {},
        [&](size_t i) {
          EXPECT_EQ(i, emitted);
          if (i % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          ++emitted;
        });
    EXPECT_EQ(emitted, n);
    EXPECT_LT(mostHeld, heldMost(jobs)) << jobs << " jobs";
  }
}

// The point of finding items as the work goes: with two jobs, work on the
// first items is done by the other thread while find has not returned. (A
// pool that began only after find would never let find go on here; the
// wait is bounded so that such a pool fails rather than hangs.)
TEST(InOrderAsFound, WorkBeginsWhileFindGoesOn) {
  std::mutex m;
  std::condition_variable cv;
  bool workedEarly = false, findDone = false;
  inOrderAsFound<int, int>(
      2,
      [&](const std::function<void(int)>& found) {
        found(0);
        found(1);
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return workedEarly; });
        EXPECT_TRUE(workedEarly);
        findDone = true;
      },
      [&](const int& i) {
        std::lock_guard lock(m);
        if (!findDone) workedEarly = true;
        cv.notify_all();
        return i;
      },
      [](int, int) {});
}

}  // namespace
}  // namespace quill::files
