// The line buffer on Windows: a heap block, doubled with realloc.
#include <cstdlib>
#include <new>

#include "core/pipe/bigbuffer.h"

namespace pipes {

bigBuffer::bigBuffer(std::size_t capacity)
    : data_(static_cast<char*>(std::malloc(capacity))), capacity_(capacity) {
  if (!data_) throw std::bad_alloc();
}

bigBuffer::~bigBuffer() { std::free(data_); }

void bigBuffer::grow(std::size_t) {
  void* p = std::realloc(data_, 2 * capacity_);
  if (!p) throw std::bad_alloc();
  data_ = static_cast<char*>(p);
  capacity_ *= 2;
}

}  // namespace pipes
