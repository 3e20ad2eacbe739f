#include "core/notes/markdown/internal/store.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace quill::markdown {
namespace {

std::vector<size_t> contents(const seq<size_t>& s) { return {s.begin(), s.end()}; }

// Lists that grow in turn cannot all grow in place: each must keep its
// entries when it moves, in small chunks and past the largest.
// A large chunk given back is kept for the next tree on any thread, also
// once the thread that gave it has ended: a worker's trees are often freed
// after the worker is gone. Memory fresh from the system is zero-filled, so
// the mark left in the chunk shows that it is the one kept. A size no tree
// asks for keeps other chunks out of the way.
TEST(Chunks, KeptBeyondTheThreadThatGaveThem) {
  const size_t size = pagedFrom + 3 * 4096;
  void* given = nullptr;
  std::thread([&] {
    given = takeChunk(size);
    static_cast<unsigned char*>(given)[size - 1] = 0xA5;
    giveChunk(given, size);
  }).join();
  void* taken = takeChunk(size);
  EXPECT_EQ(taken, given);
  EXPECT_EQ(static_cast<unsigned char*>(taken)[size - 1], 0xA5);
  giveChunk(taken, size);
}

TEST(BlockStore, InterleavedListsKeepTheirEntries) {
  for (size_t n : {1, 3, 1000, 300000}) {
    blockStore store;
    seq<size_t> a, b;
    std::vector<size_t> wantA, wantB;
    for (size_t i = 0; i < n; i++) {
      store.append(a, i);
      wantA.push_back(i);
      if (i % 3 == 0) {
        store.append(b, n + i);
        wantB.push_back(n + i);
      }
    }
    EXPECT_EQ(contents(a), wantA) << n;
    EXPECT_EQ(contents(b), wantB) << n;
  }
}

TEST(BlockStore, SpliceReplacesARange) {
  struct Case {
    size_t at, count;
    std::vector<size_t> with, want;
  } cases[] = {
      {0, 0, {9}, {9, 1, 2, 3, 4}},
      {4, 0, {9, 9}, {1, 2, 3, 4, 9, 9}},
      {1, 1, {7, 8, 9}, {1, 7, 8, 9, 3, 4}},
      {0, 4, {}, {}},
      {1, 2, {}, {1, 4}},
      {3, 1, {5}, {1, 2, 3, 5}},
  };
  for (const Case& c : cases) {
    blockStore store;
    seq<size_t> s;
    for (size_t v : {1, 2, 3, 4}) store.append(s, v);
    store.splice(s, c.at, c.count, std::span<const size_t>(c.with));
    EXPECT_EQ(contents(s), c.want) << c.at << " " << c.count;
  }
}

TEST(BlockStore, DropFrontThenSplice) {
  blockStore store;
  seq<size_t> s;
  for (size_t v : {1, 2, 3, 4, 5}) store.append(s, v);
  blockStore::dropFront(s, 2);
  EXPECT_EQ(contents(s), (std::vector<size_t>{3, 4, 5}));
  std::vector<size_t> more(40, 6);
  store.splice(s, 3, 0, std::span<const size_t>(more));
  EXPECT_EQ(s.size(), 43u);
  EXPECT_EQ(s[2], 5u);
  EXPECT_EQ(s.back(), 6u);
}

TEST(BlockStore, KeptTextsAreCopiesItHolds) {
  blockStore store;
  std::string big(100000, 'x');
  std::string_view small = store.keep("tab\texpanded");
  std::string_view large = store.keep(big);
  EXPECT_EQ(small, "tab\texpanded");
  EXPECT_EQ(large, big);
  EXPECT_TRUE(store.kept(small));
  EXPECT_TRUE(store.kept(large));
  EXPECT_FALSE(store.kept(big));
  EXPECT_TRUE(store.keep("").empty());
}

}  // namespace
}  // namespace quill::markdown
