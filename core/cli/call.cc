// The control-channel client: dialling on first use, one request line out,
// one reply line back.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/cli/app.h"

namespace cli {

std::string callError::Error() const { return Code + ": " + Msg; }

int exitFor(std::string_view code) {
  static constexpr struct {
    std::string_view code;
    int exit;
  } table[] = {
      {"NOT_PAIRED", 4},       {"HASH_MISMATCH", 5},   {"PEER_OFFLINE", 6},
      {"NO_TAILNET", 6},       {"EXPIRED", 7},         {"PAIRING_EXPIRED", 7},
      {"NOT_FOUND", 7},        {"RATE_LIMITED", 8},    {"SEQUENCE_GAP", 8},
      {"INVALID", 2},          {"METHOD_NOT_FOUND", 2},
  };
  for (const auto& row : table)
    if (row.code == code) return row.exit;
  return 1;
}

lineReader::lineReader(pipes::Conn& conn)
    : conn_(conn), buf_(new char[bufferSize]) {}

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

std::expected<std::string_view, pipes::Error> lineReader::readLine() {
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
      if (*n == 0) return std::unexpected(pipes::Error{0, "end of stream"});
      end_ = *n;
      continue;
    }
    // A long line goes on: read into its storage, at most a buffer's worth
    // at a time, so what follows its line feed fits back into the buffer.
    growLong(bufferSize);
    char* to = long_.get() + longSize_;
    auto n = conn_.read(to, bufferSize);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return std::unexpected(pipes::Error{0, "end of stream"});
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

static callError lost() {
  return {"NO_SERVER", "the connection to Quillmere was lost", 3};
}

std::expected<std::string_view, callError> app::call(std::string_view method,
                                                     const json::Value& params) {
  if (!conn) {
    auto c = env.Dialer();
    if (!c)
      return std::unexpected(callError{
          "NO_SERVER",
          "Quillmere is not running (or the control channel is unavailable)",
          3});
    conn = std::move(*c);
    reader = std::make_unique<lineReader>(*conn);
  }
  lastID++;
  json::Object request{{"id", std::to_string(lastID)},
                       {"method", std::string(method)},
                       {"params", params}};
  std::string line = json::write(request);
  line += '\n';
  if (!conn->write(line)) return std::unexpected(lost());
  auto got = reader->readLine();
  if (!got) return std::unexpected(lost());

  bool ok = false;
  std::string_view result;
  std::string code, message;
  auto decoded = json::decode(
      *got,
      {{"ok", &ok},
       {"result", json::Raw{&result}},
       {"error", json::Record{[&] {
          return json::Fields{{"code", &code}, {"message", &message}};
        }}}},
      json::Mode::Strict);
  if (!decoded) return std::unexpected(callError{"INTERNAL", "unreadable reply", 1});
  if (ok) return result;
  int exit = exitFor(code);
  return std::unexpected(callError{std::move(code), std::move(message), exit});
}

}  // namespace cli
