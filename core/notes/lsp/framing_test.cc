#include "core/notes/lsp/internal/framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quill::lsp {
namespace {

// Reads every frame of input, given to the reader a few bytes at a time (so
// that headers and bodies break across reads), as "body" or "!fault".
std::vector<std::string> frames(const std::string& input, size_t step = 3) {
  size_t at = 0;
  frameReader r([&](char* p, size_t n) {
    size_t take = std::min({n, step, input.size() - at});
    std::copy_n(input.data() + at, take, p);
    at += take;
    return take;
  });
  std::vector<std::string> out;
  for (;;) {
    auto f = r.Next();
    if (f) {
      out.push_back(*f);
      continue;
    }
    const char* names[] = {"ended", "truncated", "noLength", "tooLarge"};
    out.push_back(std::string("!") + names[static_cast<int>(f.error().fault)]);
    if (f.error().fault == frameFault::ended || f.error().fault == frameFault::truncated) return out;
  }
}

using list = std::vector<std::string>;

TEST(Framing, Reads) {
  struct row {
    std::string input;
    list want;
  };
  const row rows[] = {
      {"Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]", {"{}", "[1]", "!ended"}},
      // Names in any case, other headers ignored, LF alone accepted.
      {"content-type: application/vscode-jsonrpc; charset=utf-8\r\nCONTENT-LENGTH:  4 \r\n\r\nnull",
       {"null", "!ended"}},
      {"Content-Length: 2\n\n{}", {"{}", "!ended"}},
      {"Content-Length: 0\r\n\r\n", {"", "!ended"}},
      {"\r\n\r\nContent-Length: 1\r\n\r\n1", {"1", "!ended"}},
      {"", {"!ended"}},
      // No length, a length that is no number, a line that is no header:
      // reported, and the next message read.
      {"Content-Type: x\r\n\r\nContent-Length: 1\r\n\r\n1", {"!noLength", "1", "!ended"}},
      {"Content-Length: -1\r\n\r\nContent-Length: 1\r\n\r\n1", {"!noLength", "1", "!ended"}},
      {"Content-Length: 99999999999999999999\r\n\r\n", {"!noLength", "!ended"}},
      {"garbage\r\nContent-Length: 1\r\n\r\n1", {"1", "!ended"}},
      // A body shorter than its length said: the next header is found again.
      {"Content-Length: 2\r\n\r\n{}}Content-Length: 1\r\n\r\n1", {"{}", "1", "!ended"}},
      // The stream ends inside a header or a body.
      {"Content-Length: 5\r\n", {"!truncated"}},
      {"Content-Length: 5\r\n\r\nabc", {"!truncated"}},
      {"Content-Len", {"!truncated"}},
  };
  for (const row& r : rows) {
    EXPECT_EQ(frames(r.input), r.want) << r.input;
    EXPECT_EQ(frames(r.input, 1 << 20), r.want) << r.input;
  }
}

TEST(Framing, OversizedBodiesAndHeadersArePassedOver) {
  std::string big(maxMessage + 1, 'x');
  std::string input = "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big +
                      "Content-Length: 2\r\n\r\n{}";
  EXPECT_EQ(frames(input, 1 << 16), (list{"!tooLarge", "{}", "!ended"}));
  std::string longLine = "X-Long: " + std::string(100000, 'y') + "\r\n";
  EXPECT_EQ(frames(longLine + "Content-Length: 1\r\n\r\n1", 1000), (list{"1", "!ended"}));
}

TEST(Framing, FrameReadsBack) {
  std::string body = "{\"a\":\"\xC3\xA9\"}";
  EXPECT_EQ(Frame(body), "Content-Length: 10\r\n\r\n" + body);
  EXPECT_EQ(frames(Frame(body) + Frame("")), (list{body, "", "!ended"}));
}

}  // namespace
}  // namespace quill::lsp
