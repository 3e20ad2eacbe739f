// Large pieces of memory on POSIX: anonymous mappings aligned to huge pages
// and advised as such where the kernel has transparent huge pages.
#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "core/notes/markdown/internal/store_pages.h"

namespace quill::markdown::pages {

namespace {

void* map(size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

size_t roundUp(size_t bytes) { return (bytes + hugePage - 1) & ~(hugePage - 1); }

}  // namespace

void* take(size_t bytes) {
  if (bytes < hugePage) return map(bytes);
  // The kernel places a mapping on any page; one a huge page longer holds an
  // aligned piece, and the ends around it go back.
  size_t size = roundUp(bytes);
  auto* raw = static_cast<char*>(map(size + hugePage));
  auto at = reinterpret_cast<uintptr_t>(raw);
  auto* piece = reinterpret_cast<char*>((at + hugePage - 1) & ~uintptr_t{hugePage - 1});
  if (piece != raw) munmap(raw, static_cast<size_t>(piece - raw));
  if (size_t tail = static_cast<size_t>(raw + size + hugePage - (piece + size)))
    munmap(piece + size, tail);
#ifdef MADV_HUGEPAGE
  // Only a hint: without transparent huge pages the piece keeps small ones.
  madvise(piece, size, MADV_HUGEPAGE);
#endif
  return piece;
}

void give(void* piece, size_t bytes) noexcept {
  munmap(piece, bytes < hugePage ? bytes : roundUp(bytes));
}

void advise([[maybe_unused]] void* memory, [[maybe_unused]] size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
  auto at = reinterpret_cast<uintptr_t>(memory);
  uintptr_t from = (at + hugePage - 1) & ~uintptr_t{hugePage - 1};
  uintptr_t to = (at + bytes) & ~uintptr_t{hugePage - 1};
  if (from < to) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

}  // namespace quill::markdown::pages
