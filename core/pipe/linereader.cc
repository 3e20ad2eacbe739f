#include "core/pipe/linereader.h"

#include <cstring>

namespace pipes {

lineReader::lineReader(Conn& conn) : conn_(conn), buf_(firstCapacity) {}

std::expected<std::string_view, Error> lineReader::readLine() {
  if (start_ == end_) start_ = scanned_ = end_ = 0;
  for (;;) {
    char* data = buf_.data();
    if (auto* nl = static_cast<char*>(std::memchr(data + scanned_, '\n', end_ - scanned_))) {
      std::size_t from = start_;
      start_ = scanned_ = nl + 1 - data;
      return std::string_view(data + from, start_ - from);
    }
    scanned_ = end_;
    if (end_ == buf_.capacity()) {
      // Full: the line moves to the front once (whatever came before it has
      // been handed out), and only a line that fills the whole buffer grows it.
      if (start_ > 0) {
        std::memmove(data, data + start_, end_ - start_);
        scanned_ = end_ -= start_;
        start_ = 0;
      } else {
        buf_.grow(end_);
      }
      data = buf_.data();
    }
    auto n = conn_.read(data + end_, buf_.capacity() - end_);
    if (!n || *n == 0) {
      start_ = scanned_ = end_ = 0;
      if (!n) return std::unexpected(n.error());
      return std::unexpected(Error{0, "end of stream"});
    }
    end_ += *n;
  }
}

}  // namespace pipes
