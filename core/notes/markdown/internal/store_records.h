// The lists of the inline parser's working records: marks, matches and
// brackets. A long text has millions of marks; a vector would copy them each
// time it doubled, hold twice their memory at its peak, and keep the part the
// build has passed until the end. Chunks of a fixed size do none of that,
// come from the trees' chunk memory (store.h: huge pages where large), and
// stay with the list from one paragraph's parse to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/notes/markdown/internal/store.h"

namespace quill::markdown {

// A list of records at fixed indices, in chunks of 65,536 (a large chunk is
// a huge page of marks), the first of which grows from small, so that a
// short text costs little. Used from parse to parse: clear keeps the memory.
template <class T>
class records {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  static constexpr size_t chunkBits = 16;
  static constexpr size_t chunkSize = size_t{1} << chunkBits;

  records() = default;
  records(const records&) = delete;
  records& operator=(const records&) = delete;
  ~records() { freeAll(); }

  T& operator[](size_t i) { return chunks_[i >> chunkBits][i & (chunkSize - 1)]; }
  const T& operator[](size_t i) const { return chunks_[i >> chunkBits][i & (chunkSize - 1)]; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& back() { return (*this)[size_ - 1]; }
  void pop_back() { size_--; }
  void clear() { size_ = 0; }
  uint32_t push(const T& v) {
    if (size_ == capacity_) grow();
    (*this)[size_] = v;
    return static_cast<uint32_t>(size_++);
  }
  // Gives back the memory of the chunks wholly below index i, which the
  // caller reads no more; the records keep their indices.
  void releaseBelow(size_t i) {
    for (; released_ < (i >> chunkBits); released_++) {
      giveChunk(chunks_[released_], bytes(released_));
      chunks_[released_] = nullptr;
    }
  }
  // Frees the chunks of a text that needed more than one; the next text
  // starts small again.
  void trim() {
    if (chunks_.size() > 1) freeAll();
  }

 private:
  size_t bytes(size_t chunk) const { return (chunk == 0 ? first_ : chunkSize) * sizeof(T); }
  void grow() {
    if (chunks_.empty()) {
      first_ = capacity_ = 64;
      chunks_.push_back(static_cast<T*>(takeChunk(bytes(0))));
    } else if (capacity_ < chunkSize) {
      // The first chunk doubles until it is whole.
      T* bigger = static_cast<T*>(takeChunk(2 * bytes(0)));
      std::memcpy(bigger, chunks_[0], size_ * sizeof(T));
      giveChunk(chunks_[0], bytes(0));
      chunks_[0] = bigger;
      first_ = capacity_ = 2 * first_;
    } else {
      chunks_.push_back(static_cast<T*>(takeChunk(bytes(1))));
      capacity_ += chunkSize;
    }
  }
  // Rare (a text of more than one chunk), and kept out of the callers so
  // that a parse's trim stays three compares.
  [[gnu::cold]] void freeAll() {
    for (size_t c = released_; c < chunks_.size(); c++) giveChunk(chunks_[c], bytes(c));
    chunks_.clear();
    first_ = capacity_ = size_ = released_ = 0;
  }
  std::vector<T*> chunks_;
  size_t first_ = 0;  // the first chunk's records
  size_t capacity_ = 0;
  size_t size_ = 0;
  size_t released_ = 0;  // the chunks below it are given back
};

}  // namespace quill::markdown
