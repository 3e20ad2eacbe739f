// The protocol's framing: each message is a header of "Name: value" lines
// ending in an empty line, of which only Content-Length counts, and then
// that many bytes of JSON. Reading never trusts the header: a body past
// maxMessage is skipped without being held, a header without a usable
// length is reported and passed over, and a stream that ends inside a
// message says so.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quill::lsp {

// Larger bodies are skipped ("message too large"); no client sends a note
// of 64 MiB in one message.
inline constexpr size_t maxMessage = size_t{64} << 20;

// Where frames come from: fills up to n bytes at p and returns how many, 0 at
// the end of the stream (or on an error, which ends it as well).
using byteSource = std::function<size_t(char* p, size_t n)>;

enum class frameFault {
  ended,      // the stream ended between messages
  truncated,  // the stream ended inside a message's header or body
  noLength,   // a header without a Content-Length, or with one that is no number
  tooLarge,   // a body larger than maxMessage, skipped
};

struct frameError {
  frameFault fault;
  std::string message;  // for the client's error reply or the log
};

class frameReader {
 public:
  explicit frameReader(byteSource in) : in_(std::move(in)) {}

  // The body of the next message. After noLength and tooLarge the reader
  // stands at the next message (or what is left of the stream), so reading
  // goes on; after ended and truncated there is nothing more.
  std::expected<std::string, frameError> Next();

 private:
  bool fill();  // reads more bytes into buf_; false at the end
  // The next header line without its line end; nullopt at the end of the
  // stream. A line longer than any header is passed over, as "" plus a flag.
  std::optional<std::string> line(bool& overlong);

  byteSource in_;
  std::string buf_;
  size_t at_ = 0;
};

// A message's body framed for the client.
std::string Frame(std::string_view body);

}  // namespace quill::lsp
