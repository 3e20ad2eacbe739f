// Where the trees' memory comes from: the arena of texts and pieces, and
// the large chunks, which are kept for the next trees instead of going back
// to the system at once.
#include "core/notes/markdown/internal/store.h"

#include <algorithm>
#include <functional>
#include <mutex>

namespace quill::markdown {

namespace {

constexpr size_t align = 8;
constexpr size_t firstChunk = 4 << 10;
constexpr size_t lastHeapChunk = 32 << 10;

// Large chunks that trees gave back, kept for the next trees up to a
// budget: a program that parses note after note (a folder being formatted,
// an editor parsing its note again after each change) would otherwise have
// the system map and zero fresh huge pages for each tree, which costs about
// as much as the block parse of the note. One list for the process, under a
// lock that only chunks of pagedFrom bytes or more ever take: a tree freed
// on another thread than the one that built it, or after the thread that
// built it has ended, feeds the next tree wherever that is parsed.
//
// The list is never destroyed, so it outlives every Document, static ones
// included, and no thread's exit touches it (where thread-local storage is
// emulated, it is freed before a thread's destructors run). What it keeps
// at exit goes back to the system with the process.
struct spareChunks {
  static constexpr size_t most = 16;
  static constexpr size_t budget = largestChunk;
  struct chunk {
    void* at;
    size_t bytes;
  };
  std::mutex lock;
  chunk kept[most] = {};
  size_t count = 0;
  size_t bytes = 0;

  void* take(size_t size) {
    std::lock_guard hold(lock);
    for (size_t i = 0; i < count; i++) {
      if (kept[i].bytes != size) continue;
      void* at = kept[i].at;
      kept[i] = kept[--count];
      bytes -= size;
      return at;
    }
    return nullptr;
  }
  bool keep(void* at, size_t size) {
    std::lock_guard hold(lock);
    if (count == most || bytes + size > budget) return false;
    kept[count++] = {at, size};
    bytes += size;
    return true;
  }
};
spareChunks& spare() {
  static spareChunks* const kept = new spareChunks;
  return *kept;
}

}  // namespace

void* takeChunk(size_t bytes) {
  if (bytes < pagedFrom) return ::operator new(bytes);
  if (void* kept = spare().take(bytes)) return kept;
  return pages::take(bytes);
}

void giveChunk(void* chunk, size_t bytes) noexcept {
  if (bytes < pagedFrom)
    ::operator delete(chunk);
  else if (!spare().keep(chunk, bytes))
    pages::give(chunk, bytes);
}

arena::~arena() {
  while (last_) {
    chunkHead* prev = last_->prev;
    giveChunk(last_, last_->bytes);
    last_ = prev;
  }
}

void* arena::take(size_t size) {
  size = (size + align - 1) & ~(align - 1);
  if (static_cast<size_t>(end_ - next_) < size) {
    chunk_ = chunk_ == 0              ? firstChunk
             : chunk_ < lastHeapChunk ? chunk_ * 2
             : chunk_ < pagedFrom     ? pagedFrom
                                      : std::min(chunk_ * 2, largestChunk);
    // A piece larger than a chunk gets one of twice its size, so that it can
    // go on growing in place; pages not yet touched cost nothing.
    size_t bytes = std::max(chunk_, 2 * size + sizeof(chunkHead));
    auto* c = static_cast<chunkHead*>(takeChunk(bytes));
    c->prev = last_;
    c->bytes = bytes;
    last_ = c;
    next_ = reinterpret_cast<char*>(c) + sizeof(chunkHead);
    end_ = reinterpret_cast<char*>(c) + bytes;
  }
  void* p = next_;
  next_ += size;
  return p;
}

bool arena::extend(const void* p, size_t size, size_t more) {
  size = (size + align - 1) & ~(align - 1);
  more = (more + align - 1) & ~(align - 1);
  if (static_cast<const char*>(p) + size != next_ || static_cast<size_t>(end_ - next_) < more)
    return false;
  next_ += more;
  return true;
}

bool arena::holds(const void* p, size_t size) const {
  std::less_equal<const char*> le;
  auto* b = static_cast<const char*>(p);
  for (const chunkHead* c = last_; c; c = c->prev) {
    auto* from = reinterpret_cast<const char*>(c) + sizeof(chunkHead);
    auto* to = reinterpret_cast<const char*>(c) + c->bytes;
    if (le(from, b) && le(b + size, to)) return true;
  }
  return false;
}

std::string_view arena::keep(std::string_view text) {
  if (text.empty()) return {};
  char* p = static_cast<char*>(take(text.size()));
  std::memcpy(p, text.data(), text.size());
  return {p, text.size()};
}

}  // namespace quill::markdown
