#include "core/notes/markdown/internal/store_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/notes/markdown/internal/store.h"

namespace quill::markdown {
namespace {

// Every byte of a piece is zero at first and can be written; a piece written
// whole does not overlap another one taken at the same time.
TEST(Pages, PiecesAreZeroedWritableAndApart) {
  const size_t sizes[] = {1,
                          4096,
                          5000,
                          64 << 10,
                          pages::hugePage - 1,
                          pages::hugePage,
                          pages::hugePage + 1,
                          3 * pages::hugePage + 12345};
  std::vector<unsigned char*> pieces;
  for (size_t size : sizes) {
    auto* p = static_cast<unsigned char*>(pages::take(size));
    size_t nonzero = 0;
    for (size_t i = 0; i < size; i++) nonzero += p[i] != 0;
    EXPECT_EQ(nonzero, 0u) << size;
    std::memset(p, static_cast<int>(pieces.size() + 1), size);
    pieces.push_back(p);
  }
  for (size_t k = 0; k < pieces.size(); k++) {
    size_t wrong = 0;
    for (size_t i = 0; i < sizes[k]; i++) wrong += pieces[k][i] != k + 1;
    EXPECT_EQ(wrong, 0u) << sizes[k];
    pages::give(pieces[k], sizes[k]);
  }
}

#ifndef _WIN32
// Huge pages back only the aligned stretches of a mapping.
TEST(Pages, LargePiecesStartOnAHugePage) {
  for (size_t size : {pages::hugePage, pages::hugePage + 4096, 5 * pages::hugePage}) {
    for (int round = 0; round < 4; round++) {
      void* p = pages::take(size);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % pages::hugePage, 0u) << size;
      pages::give(p, size);
    }
  }
}
#endif

// Pools and arenas that grow past their small chunks into pieces of pages
// keep every object and byte where it was handed out.
TEST(Pages, StoresGrowIntoLargeChunks) {
  struct item {
    size_t a = 7, b = 0;
  };
  pool<item, 4, 64> items;
  std::vector<item*> all;
  const size_t n = 3 * pages::hugePage / sizeof(item);  // into chunks of huge pages
  for (size_t i = 0; i < n; i++) {
    item* it = items.take();
    ASSERT_EQ(it->a, 7u) << i;
    it->b = i;
    all.push_back(it);
  }
  EXPECT_EQ(items.taken(), n);
  size_t wrong = 0;
  for (size_t i = 0; i < n; i++) wrong += all[i]->b != i;
  EXPECT_EQ(wrong, 0u);

  arena a;
  std::vector<std::pair<unsigned char*, size_t>> pieces;
  for (size_t size = 1; size < (size_t{16} << 20); size = size * 3 + 1) {
    auto* p = static_cast<unsigned char*>(a.take(size));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    std::memset(p, static_cast<int>(pieces.size() & 0xff), size);
    pieces.push_back({p, size});
  }
  for (size_t k = 0; k < pieces.size(); k++) {
    auto [p, size] = pieces[k];
    EXPECT_TRUE(a.holds(p, size));
    EXPECT_EQ(p[0], k & 0xff);
    EXPECT_EQ(p[size - 1], k & 0xff);
  }
}

// Small arrays from the heap and large ones from pages, across the moves of
// a growing vector.
TEST(Pages, VectorOnPageAllocatorKeepsItsEntries) {
  std::vector<uint32_t, pageAllocator<uint32_t>> v;
  const uint32_t n = 3 << 20;  // 12 MiB of entries
  for (uint32_t i = 0; i < n; i++) v.push_back(i * 2654435761u);
  size_t wrong = 0;
  for (uint32_t i = 0; i < n; i++) wrong += v[i] != i * 2654435761u;
  EXPECT_EQ(wrong, 0u);
  v.resize(10);
  v.shrink_to_fit();
  EXPECT_EQ(v.back(), 9 * 2654435761u);
}

}  // namespace
}  // namespace quill::markdown
