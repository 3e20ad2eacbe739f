// Content-Length framing, read from a byte source and written as one string.
#include "core/notes/lsp/internal/framing.h"

#include <algorithm>
#include <optional>

namespace quill::lsp {

namespace {

constexpr size_t chunk = 1 << 16;
// Headers are a line or two; a longer line is no header, and is not held.
constexpr size_t maxHeaderLine = 8192;

// Whether a header's name is Content-Length, in any case. Bytes left over
// from a body shorter than its Content-Length said run into the next
// header's first line: its name still ends the line's name, and the stream
// is back in step.
bool isLength(std::string_view name) {
  constexpr std::string_view want = "content-length";
  return name.size() >= want.size() &&
         std::equal(want.begin(), want.end(), name.end() - want.size(),
                    [](char w, char c) { return w == (c | 0x20) || (w == '-' && c == '-'); });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A Content-Length value: decimal digits only, no larger than fits.
std::optional<size_t> length(std::string_view v) {
  v = trimmed(v);
  if (v.empty() || v.size() > 18) return std::nullopt;
  size_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<size_t>(c - '0');
  }
  return n;
}

}  // namespace

bool frameReader::fill() {
  if (at_ > 0) {
    buf_.erase(0, at_);
    at_ = 0;
  }
  size_t had = buf_.size();
  buf_.resize(had + chunk);
  size_t got = in_(buf_.data() + had, chunk);
  buf_.resize(had + got);
  return got > 0;
}

std::optional<std::string> frameReader::line(bool& overlong) {
  overlong = false;
  for (;;) {
    size_t nl = buf_.find('\n', at_);
    if (nl != std::string::npos) {
      std::string out;
      if (!overlong) {
        out = buf_.substr(at_, nl - at_);
        if (out.ends_with('\r')) out.pop_back();
      }
      at_ = nl + 1;
      return out;
    }
    if (buf_.size() - at_ > maxHeaderLine) {
      overlong = true;
      at_ = buf_.size();
    }
    if (!fill()) return std::nullopt;
  }
}

std::expected<std::string, frameError> frameReader::Next() {
  std::optional<size_t> size;
  bool any = false, bad = false;
  for (;;) {
    if (!any && at_ == buf_.size() && !fill())
      return std::unexpected(frameError{frameFault::ended, "the client closed the stream"});
    bool overlong;
    std::optional<std::string> l = line(overlong);
    if (!l)
      return std::unexpected(
          frameError{frameFault::truncated, "the stream ended inside a message's header"});
    if (overlong) {
      any = true;
      continue;
    }
    if (l->empty()) {
      // A stray line end between messages is no header yet.
      if (!any) continue;
      break;
    }
    any = true;
    // Lines that are no "Name: value" are passed over like unknown headers.
    size_t colon = l->find(':');
    if (colon == std::string::npos) continue;
    if (isLength(trimmed(std::string_view(*l).substr(0, colon)))) {
      size = length(std::string_view(*l).substr(colon + 1));
      if (!size) bad = true;
    }
  }
  if (bad || !size)
    return std::unexpected(
        frameError{frameFault::noLength, "a message header without a valid Content-Length"});
  if (*size > maxMessage) {
    // Passed over as it comes, never held.
    for (size_t left = *size; left > 0;) {
      if (at_ == buf_.size() && !fill())
        return std::unexpected(
            frameError{frameFault::truncated, "the stream ended inside a message's body"});
      size_t take = std::min(left, buf_.size() - at_);
      at_ += take;
      left -= take;
    }
    return std::unexpected(frameError{frameFault::tooLarge, "message too large"});
  }
  while (buf_.size() - at_ < *size)
    if (!fill())
      return std::unexpected(
          frameError{frameFault::truncated, "the stream ended inside a message's body"});
  std::string body = buf_.substr(at_, *size);
  at_ += *size;
  return body;
}

std::string Frame(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out += body;
  return out;
}

}  // namespace quill::lsp
