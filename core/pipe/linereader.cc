#include "core/pipe/linereader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace pipes {

lineReader::lineReader(Conn& conn) : conn_(conn), buf_(new char[bufferSize]) {}

void lineReader::freeBytes::operator()(char* p) const { std::free(p); }

void lineReader::growLong(std::size_t n) {
  if (longCap_ - longSize_ >= n) return;
  std::size_t cap = std::max(2 * longCap_, longSize_ + n);
  char* p = static_cast<char*>(std::realloc(long_.get(), cap));
  if (!p) throw std::bad_alloc();
  (void)long_.release();
  long_.reset(p);
  longCap_ = cap;
}

std::expected<std::string_view, Error> lineReader::readLine() {
  longSize_ = 0;
  for (;;) {
    if (start_ < end_) {
      char* from = buf_.get() + start_;
      auto* nl = static_cast<char*>(std::memchr(from, '\n', end_ - start_));
      if (nl) {
        std::size_t n = nl + 1 - from;
        start_ += n;
        // A line that lies in the buffer whole is handed out without a copy.
        return std::string_view(from, n);
      }
      growLong(end_ - start_);
      std::memcpy(long_.get() + longSize_, from, end_ - start_);
      longSize_ += end_ - start_;
    }
    start_ = end_ = 0;
    if (longSize_ == 0) {
      auto n = conn_.read(buf_.get(), bufferSize);
      if (!n) return std::unexpected(n.error());
      if (*n == 0) return std::unexpected(Error{0, "end of stream"});
      end_ = *n;
      continue;
    }
    // A long line goes on: read into its storage, at most a buffer's worth
    // at a time, so what follows its line feed fits back into the buffer.
    growLong(bufferSize);
    char* to = long_.get() + longSize_;
    auto n = conn_.read(to, bufferSize);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return std::unexpected(Error{0, "end of stream"});
    auto* nl = static_cast<char*>(std::memchr(to, '\n', *n));
    if (!nl) {
      longSize_ += *n;
      continue;
    }
    std::size_t used = nl + 1 - to;
    end_ = *n - used;
    std::memcpy(buf_.get(), nl + 1, end_);
    longSize_ += used;
    return std::string_view(long_.get(), longSize_);
  }
}

}  // namespace pipes
