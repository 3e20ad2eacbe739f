#include "core/cmd/quillmd/process.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quillmd {

namespace {

#if defined(__GLIBC__)
void askHugePages() {
  mallopt(M_TOP_PAD, 256 << 20);
  // Larger than the heap the program starts with, smaller than what malloc
  // maps on its own: the heap grows, by the pad.
  void* first = std::malloc(120 << 10);
  void* second = std::malloc(120 << 10);
  auto from = (reinterpret_cast<uintptr_t>(first) + (2u << 20) - 1) & ~uintptr_t((2u << 20) - 1);
  auto to = reinterpret_cast<uintptr_t>(sbrk(0));
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  std::free(second);
  std::free(first);
}
#else
// Other C libraries have no heap pad to set; their heap stays as it is.
void askHugePages() {}
#endif

}  // namespace

void prepareProcess() { std::signal(SIGPIPE, SIG_DFL); }

void prepareHeapFor(size_t bytes) {
  static std::once_flag once;
  if (bytes >= (1u << 20)) std::call_once(once, askHugePages);
}

}  // namespace quillmd
