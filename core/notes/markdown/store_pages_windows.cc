// Large pieces of memory on Windows: committed virtual memory.
#include <windows.h>

#include <new>

#include "core/notes/markdown/internal/store_pages.h"

namespace quill::markdown::pages {

// Large pages on Windows need a privilege that ordinary users lack; the
// pieces are plain committed memory, which the system still provides page by
// page as it is touched.
void* take(size_t bytes) {
  void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!p) throw std::bad_alloc();
  return p;
}

void give(void* piece, size_t) noexcept { VirtualFree(piece, 0, MEM_RELEASE); }

void advise(void*, size_t) noexcept {}

}  // namespace quill::markdown::pages
