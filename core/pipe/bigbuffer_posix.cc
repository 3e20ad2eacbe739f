// The line buffer on POSIX: anonymous mappings, advised for huge pages once
// the buffer outgrows its first capacity.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "core/pipe/bigbuffer.h"

namespace pipes {

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;

std::size_t roundUp(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

char* map(std::size_t size) {
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return static_cast<char*>(p);
}

}  // namespace

bigBuffer::bigBuffer(std::size_t capacity)
    : capacity_(roundUp(capacity, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)))) {
  data_ = map(capacity_);
}

bigBuffer::~bigBuffer() { ::munmap(data_, capacity_); }

void bigBuffer::grow(std::size_t used) {
  // Whole huge pages from the first growth on; Linux places mappings of such
  // sizes on a huge-page boundary, so every page of the block can be a huge
  // one.
  std::size_t size = roundUp(std::max(2 * capacity_, hugePage), hugePage);
  char* p;
  if (capacity_ < hugePage) {
    // A fresh mapping, advised before anything touches it: a small page
    // already in place would keep the first huge page from forming. What is
    // copied is at most the first capacity.
    p = map(size);
    // Only advice: a kernel without transparent huge pages keeps small ones.
    (void)::madvise(p, size, MADV_HUGEPAGE);
    std::memcpy(p, data_, used);
    ::munmap(data_, capacity_);
  } else {
    // The moved mapping keeps its advice; the part added to it takes it too.
    void* moved = ::mremap(data_, capacity_, size, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) throw std::bad_alloc();
    p = static_cast<char*>(moved);
  }
  data_ = p;
  capacity_ = size;
}

}  // namespace pipes
