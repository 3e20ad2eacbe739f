// Memory of the Markdown trees. A large note is a hundred thousand small
// nodes and lists; allocated one by one, their allocation and release cost
// about a quarter of a parse, and they end up spread over the heap. Here they
// come from chunks that grow with the tree and go all at once with it.
//
//   blockStore store;
//   node* n = store.newNode();
//   store.append(n->lines, std::string_view("text"));
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/notes/markdown/markdown.h"

namespace quill::markdown {

// Hands out value-initialised objects from chunks that grow from First up to
// Max objects; objects stay at a fixed address for the life of the pool,
// which destroys and frees them all at once. Each chunk is one allocation
// holding a link to the previous chunk, its size and its objects.
template <typename T, size_t First, size_t Max>
class pool {
 public:
  pool() = default;
  pool(pool&& o) noexcept : last_(o.last_), chunk_(o.chunk_), used_(o.used_), taken_(o.taken_) {
    o.last_ = nullptr;
    o.chunk_ = o.used_ = o.taken_ = 0;
  }
  pool& operator=(pool&& o) noexcept {
    std::swap(last_, o.last_);
    std::swap(chunk_, o.chunk_);
    std::swap(used_, o.used_);
    std::swap(taken_, o.taken_);
    return *this;
  }
  ~pool() {
    while (last_) {
      chunkHead* prev = last_->prev;
      std::destroy_n(items(last_), last_->size);
      ::operator delete(last_);
      last_ = prev;
    }
  }

  T* take() {
    if (used_ == chunk_) refill();
    return &items(last_)[used_++];
  }
  // Objects handed out so far.
  size_t taken() const { return taken_ + used_; }

 private:
  struct chunkHead {
    chunkHead* prev;
    size_t size;
  };
  // Objects start after the head, rounded up to their alignment.
  static constexpr size_t itemsAt = (sizeof(chunkHead) + alignof(T) - 1) / alignof(T) * alignof(T);
  static T* items(chunkHead* c) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + itemsAt);
  }
  void refill() {
    taken_ += used_;
    chunk_ = chunk_ == 0 ? First : (chunk_ < Max ? chunk_ * 2 : chunk_);
    void* mem = ::operator new(itemsAt + chunk_ * sizeof(T));
    chunkHead* c = new (mem) chunkHead{last_, chunk_};
    std::uninitialized_value_construct_n(items(c), chunk_);
    last_ = c;
    used_ = 0;
  }
  chunkHead* last_ = nullptr;
  size_t chunk_ = 0;
  size_t used_ = 0;
  size_t taken_ = 0;
};

// Raw memory handed out in order from chunks (4 KiB, doubling up to 1 MiB);
// the most recent piece can grow in place while nothing follows it.
class arena {
 public:
  arena() = default;
  arena(const arena&) = delete;
  arena& operator=(const arena&) = delete;
  ~arena();

  // size bytes aligned for any of the trees' element types.
  void* take(size_t size);
  // Makes the piece p of size bytes, the last one taken, size + more bytes
  // long; false (nothing changed) when the chunk has no room.
  bool extend(const void* p, size_t size, size_t more);
  // Whether the bytes [p, p + size) lie in memory taken here.
  bool holds(const void* p, size_t size) const;

 private:
  struct chunkHead {
    chunkHead* prev;
    size_t bytes;  // with the head
  };
  chunkHead* last_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  size_t chunk_ = 0;
};

// Where a block tree lives: its nodes, the lists of its nodes (children,
// lines, alignments) and the texts the parse rewrote.
struct blockStore {
  pool<node, 8, 128> nodes;
  arena memory;

  node* newNode() { return nodes.take(); }

  // Adds v at the end of s, which belongs to this store.
  template <class T>
  void append(seq<T>& s, T v) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (s.size_ == s.cap_) grow(s, s.cap_ ? s.cap_ : 2);
    s.data_[s.size_++] = v;
  }
  // Replaces count entries of s from at on by the entries of with.
  template <class T>
  void splice(seq<T>& s, size_t at, size_t count, std::span<const T> with) {
    size_t size = s.size_ - count + with.size();
    if (size > s.cap_) grow(s, size - s.cap_);
    // An empty list may have no storage at all, which memmove must not see.
    if (size_t tail = s.size_ - at - count)
      std::memmove(s.data_ + at + with.size(), s.data_ + at + count, tail * sizeof(T));
    if (!with.empty()) std::memcpy(s.data_ + at, with.data(), with.size() * sizeof(T));
    s.size_ = size;
  }
  // Sets s to the entries of from.
  template <class T>
  void assign(seq<T>& s, std::span<const T> from) {
    splice(s, 0, s.size_, from);
  }
  // Drops the first count entries of s.
  template <class T>
  static void dropFront(seq<T>& s, size_t count) {
    s.data_ += count;
    s.size_ -= count;
    s.cap_ -= count;
  }

  // A copy of text kept as long as the tree.
  std::string_view keep(std::string_view text);
  // Whether text lies in what keep gave out.
  bool kept(std::string_view text) const { return memory.holds(text.data(), text.size()); }

 private:
  template <class T>
  void grow(seq<T>& s, size_t more) {
    if (s.data_ && memory.extend(s.data_, s.cap_ * sizeof(T), more * sizeof(T))) {
      s.cap_ += more;
      return;
    }
    size_t cap = s.cap_ + more;
    T* data = static_cast<T*>(memory.take(cap * sizeof(T)));
    if (s.size_) std::memcpy(data, s.data_, s.size_ * sizeof(T));
    s.data_ = data;
    s.cap_ = cap;
  }
};

}  // namespace quill::markdown
