// Reading a connection line by line, for both ends of the control channel:
// the front end reads reply lines, quillmere-sim request lines.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string_view>

#include "core/pipe/pipe.h"

namespace pipes {

// Reads lines from a connection through a buffer of 1 MiB, allocated once; a
// line longer than the buffer is read whole.
class lineReader {
 public:
  static constexpr std::size_t bufferSize = 1 << 20;
  explicit lineReader(Conn& conn);
  // Reads up to and including the next line feed. The view stays valid until
  // the next readLine. Fails when the stream ends or fails before a line feed
  // (the bytes read so far are dropped).
  std::expected<std::string_view, Error> readLine();

 private:
  struct freeBytes {
    void operator()(char* p) const;
  };

  // Makes room for `n` more bytes of a long line.
  void growLong(std::size_t n);

  Conn& conn_;
  std::unique_ptr<char[]> buf_;
  std::size_t start_ = 0, end_ = 0;  // unread bytes are buf_[start_, end_)
  // A line longer than what the buffer holds is read straight into this
  // storage, grown with realloc so that large lines are not copied over and
  // over as they grow.
  std::unique_ptr<char, freeBytes> long_;
  std::size_t longSize_ = 0, longCap_ = 0;
};

}  // namespace pipes
