// Storage for the control channel's lines, which run from a few bytes to
// replies of many megabytes: one block of bytes that grows at its end and
// keeps what it holds.
//
// Touching fresh memory is what a large reply costs most, so on POSIX a block
// that outgrows its first capacity is mapped by the system and advised for
// transparent huge pages: a 64 MiB line takes a few dozen page faults instead
// of 16,000. Growth from there moves the mapping (mremap) rather than copying
// the bytes. On Windows the block comes from the heap.
#pragma once

#include <cstddef>

namespace pipes {

class bigBuffer {
 public:
  explicit bigBuffer(std::size_t capacity);
  ~bigBuffer();
  bigBuffer(const bigBuffer&) = delete;
  bigBuffer& operator=(const bigBuffer&) = delete;

  // The bytes; data() changes when the buffer grows.
  char* data() const { return data_; }
  std::size_t capacity() const { return capacity_; }

  // At least doubles the capacity, keeping the first `used` bytes. Throws
  // std::bad_alloc when the system has no memory to give, as any allocation
  // does.
  void grow(std::size_t used);

 private:
  char* data_ = nullptr;
  std::size_t capacity_ = 0;
};

}  // namespace pipes
