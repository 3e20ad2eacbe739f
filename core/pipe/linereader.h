// Reading a connection line by line, for both ends of the control channel:
// the front end reads reply lines, quillmere-sim request lines.
#pragma once

#include <cstddef>
#include <expected>
#include <string_view>

#include "core/pipe/bigbuffer.h"
#include "core/pipe/pipe.h"

namespace pipes {

// Reads lines from a connection into one buffer. The buffer starts at
// firstCapacity and grows while a line does not fit, so the bytes of a long
// line are read straight into the place from which they are handed out and
// are not copied as the line grows; it keeps its size for later lines.
class lineReader {
 public:
  static constexpr std::size_t firstCapacity = 64 << 10;
  explicit lineReader(Conn& conn);
  // Reads up to and including the next line feed. The view stays valid until
  // the next readLine. Fails when the stream ends or fails before a line feed
  // (the bytes read so far are dropped).
  std::expected<std::string_view, Error> readLine();

 private:
  Conn& conn_;
  bigBuffer buf_;
  // Unread bytes are [start_, end_); [start_, scanned_) hold no line feed.
  std::size_t start_ = 0, scanned_ = 0, end_ = 0;
};

}  // namespace pipes
