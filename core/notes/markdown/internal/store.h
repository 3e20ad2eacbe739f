// Memory of the Markdown trees. A large note is a hundred thousand small
// nodes and lists; allocated one by one, their allocation and release cost
// about a quarter of a parse, and they end up spread over the heap. Here they
// come from chunks that grow with the tree and go all at once with it.
//
//   blockStore store;
//   node* n = store.newNode();
//   store.append(n->lines, std::string_view("text"));
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/notes/markdown/internal/store_pages.h"
#include "core/notes/markdown/markdown.h"

namespace quill::markdown {

// Where the stores' chunks come from. Those under pagedFrom bytes come from
// operator new, so that a small note costs what a few heap blocks cost; the
// larger ones, which only a large note reaches, come from the system as huge
// pages (store_pages.h). The stores go from their small chunks straight to
// pagedFrom: on 4 KiB pages a large note's trees cost a page fault for every
// dozen blocks or fifty inline nodes. Chunks given back, up to largestChunk
// bytes of them, are kept for the next trees, on any thread, and may hold
// what they held before. Both throw std::bad_alloc when memory runs out.
constexpr size_t pagedFrom = pages::hugePage;
// The size that chunks double up to. Larger chunks would gain nothing: the
// page faults and TLB misses of a 64 MiB chunk on huge pages are already
// few.
constexpr size_t largestChunk = size_t{64} << 20;
void* takeChunk(size_t bytes);
void giveChunk(void* chunk, size_t bytes) noexcept;

// Hands out value-initialised objects from chunks: First objects, then twice
// as many each time up to Max, and once the pool outgrows those, chunks of
// pagedFrom bytes doubling up to largestChunk. Objects stay at a fixed
// address for the life of the pool, which destroys and frees them all at
// once. Each chunk is one allocation holding a link to the previous chunk,
// its size and its objects.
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
    size_t made = used_;  // every chunk before the last is full
    while (last_) {
      chunkHead* prev = last_->prev;
      std::destroy_n(items(last_), made);
      giveChunk(last_, last_->bytes);
      last_ = prev;
      if (last_) made = last_->size;
    }
  }

  T* take() {
    if (used_ == chunk_) refill();
    // Constructed only when handed out: the unused end of a large chunk is
    // never touched, so it never costs a page.
    return new (&items(last_)[used_++]) T();
  }
  // Objects handed out so far.
  size_t taken() const { return taken_ + used_; }

 private:
  struct chunkHead {
    chunkHead* prev;
    size_t size;   // objects
    size_t bytes;  // with the head
  };
  // Objects start after the head, rounded up to their alignment.
  static constexpr size_t itemsAt = (sizeof(chunkHead) + alignof(T) - 1) / alignof(T) * alignof(T);
  static_assert(itemsAt + Max * sizeof(T) < pagedFrom, "the small chunks come from the heap");
  static T* items(chunkHead* c) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + itemsAt);
  }
  void refill() {
    taken_ += used_;
    size_t bytes;
    if (chunk_ < Max) {
      chunk_ = chunk_ == 0 ? First : std::min(chunk_ * 2, Max);
      bytes = itemsAt + chunk_ * sizeof(T);
    } else {
      size_t had = last_->bytes;
      bytes = had < pagedFrom ? pagedFrom : std::min(had * 2, largestChunk);
      chunk_ = (bytes - itemsAt) / sizeof(T);
    }
    last_ = new (takeChunk(bytes)) chunkHead{last_, chunk_, bytes};
    used_ = 0;
  }
  chunkHead* last_ = nullptr;
  size_t chunk_ = 0;
  size_t used_ = 0;
  size_t taken_ = 0;
};

// Raw memory handed out in order from chunks that double from 4 KiB to
// 32 KiB, then from pagedFrom up to largestChunk; the most recent piece can
// grow in place while nothing follows it.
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
  // A copy of text that lives as long as the arena.
  std::string_view keep(std::string_view text);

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

// A std::vector allocator for working arrays that may grow to the size of a
// note: arrays of pagedFrom bytes or more come from the system as the
// stores' large chunks do, smaller ones from operator new.
//
//   std::vector<size_t, pageAllocator<size_t>> offsets;
template <class T>
struct pageAllocator {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  using value_type = T;
  pageAllocator() = default;
  template <class U>
  pageAllocator(const pageAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(takeChunk(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { giveChunk(p, n * sizeof(T)); }
  friend bool operator==(const pageAllocator&, const pageAllocator&) { return true; }
};

// What the block parser keeps of a block while the block may still take
// lines. It means nothing in a finished tree: it lies beside the node in the
// tree's memory, where a reader never sees it and the parser finds it
// without a look-up.
struct nodeWork {
  bool open = true;            // the block may take more lines
  bool lastLineBlank = false;  // the last line seen for it was blank
};

// Where a block tree lives: its nodes, the lists of its nodes (children,
// lines, alignments) and the texts the parse rewrote.
struct blockStore {
  // A node and its working state; the node comes first, so that a pointer
  // to it is one to its slot.
  struct slot {
    node n;
    nodeWork w;
  };
  static_assert(std::is_standard_layout_v<node> && std::is_standard_layout_v<slot>);

  pool<slot, 8, 128> nodes;
  arena memory;

  node* newNode() { return &nodes.take()->n; }

  // Adds v at the end of s, which belongs to this store.
  template <class T>
  void append(seq<T>& s, T v) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (size_t cap = capacity(s); s.size_ == cap) grow(s, cap ? cap : 2);
    s.data_[s.size_++] = v;
  }
  // Replaces count entries of s from at on by the entries of with.
  template <class T>
  void splice(seq<T>& s, size_t at, size_t count, std::span<const T> with) {
    size_t size = s.size_ - count + with.size();
    size_t tail = s.size_ - at - count;
    if (size_t cap = capacity(s); size > cap) grow(s, size - cap);
    // An empty list may have no storage at all, which memmove must not see.
    if (tail) std::memmove(s.data_ + at + with.size(), s.data_ + at + count, tail * sizeof(T));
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
    if (count == 0) return;
    size_t cap = capacity(s) - count;
    s.data_ += count;
    s.size_ -= count;
    // The dropped entries hold the new capacity word.
    setCapacity(s, cap);
  }
  // Drops the last entry of s.
  template <class T>
  static void dropBack(seq<T>& s) {
    s.size_--;
  }
  // The entries of s, to be rewritten in place.
  template <class T>
  static std::span<T> entries(seq<T>& s) {
    return {s.data_, s.size_};
  }
  // The parse's working state of n, which readers of the tree do not see.
  static nodeWork& work(node* n) { return reinterpret_cast<slot*>(n)->w; }
  static const nodeWork& work(const node* n) { return reinterpret_cast<const slot*>(n)->w; }

  // A copy of text kept as long as the tree.
  std::string_view keep(std::string_view text) { return memory.keep(text); }
  // Whether text lies in what keep gave out.
  bool kept(std::string_view text) const { return memory.holds(text.data(), text.size()); }

 private:
  // A list's capacity lies in the word right before its entries, so that a
  // finished tree, which no longer grows, carries none in its nodes.
  template <class T>
  static size_t capacity(const seq<T>& s) {
    static_assert(sizeof(T) % sizeof(size_t) == 0 && alignof(T) >= alignof(size_t));
    size_t cap = 0;
    if (s.data_) std::memcpy(&cap, reinterpret_cast<const char*>(s.data_) - sizeof cap, sizeof cap);
    return cap;
  }
  template <class T>
  static void setCapacity(seq<T>& s, size_t cap) {
    std::memcpy(reinterpret_cast<char*>(s.data_) - sizeof cap, &cap, sizeof cap);
  }
  template <class T>
  void grow(seq<T>& s, size_t more) {
    size_t had = capacity(s);
    if (s.data_ && memory.extend(reinterpret_cast<char*>(s.data_) - sizeof(size_t),
                                 sizeof(size_t) + had * sizeof(T), more * sizeof(T))) {
      setCapacity(s, had + more);
      return;
    }
    size_t cap = had + more;
    char* piece = static_cast<char*>(memory.take(sizeof(size_t) + cap * sizeof(T)));
    T* data = reinterpret_cast<T*>(piece + sizeof(size_t));
    if (s.size_) std::memcpy(data, s.data_, s.size_ * sizeof(T));
    s.data_ = data;
    setCapacity(s, cap);
  }
};

}  // namespace quill::markdown
