// The byte streams a run works on: standard input (Input) and standard
// output and error (Output), as the entry point hands them to Run and as the
// tests fake them. The process's own streams are in process.h.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace cli {

// A failure that carries no control-channel code: a local file or stream
// error. app::fail prints its text and yields status 1.
struct plainError {
  std::string text;
};

// Why a write failed.
struct writeError {
  bool brokenPipe = false;  // the reading end has gone (`quillctl ... | head -1`)
  std::string reason;       // for the message, such as "No space left on device"
};

// A readable byte stream (standard input).
class Input {
 public:
  virtual ~Input() = default;
  // Reads at most `n` bytes into `buf`; 0 means the stream has ended.
  virtual std::expected<std::size_t, plainError> read(char* buf, std::size_t n) = 0;
};

// A writable byte stream (standard output, standard error). Bytes are written
// as they are, without translation.
class Output {
 public:
  virtual ~Output() = default;
  // Writes all of `data`, or reports why it could not; part of it may have
  // been written then.
  virtual std::expected<void, writeError> write(std::string_view data) = 0;
  // The width in columns of the terminal the stream writes to; 0 when it
  // does not write to a terminal.
  virtual int terminalColumns() { return 0; }
};

}  // namespace cli
