#include "core/pipe/linereader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A connection that hands out a scripted byte stream, at most `chunk` bytes
// per read, then ends or fails.
class scriptedConn : public pipes::Conn {
 public:
  scriptedConn(std::string stream, std::size_t chunk, bool fails)
      : stream_(std::move(stream)), chunk_(chunk), fails_(fails) {}
  std::expected<std::size_t, pipes::Error> read(char* buf, std::size_t n) override {
    if (pos_ == stream_.size() && fails_) return std::unexpected(pipes::Error{5, "broken"});
    n = std::min({n, chunk_, stream_.size() - pos_});
    std::memcpy(buf, stream_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  std::expected<void, pipes::Error> write(std::string_view) override { return {}; }
  std::expected<void, pipes::Error> close() override { return {}; }

 private:
  std::string stream_;
  std::size_t chunk_, pos_ = 0;
  bool fails_;
};

constexpr std::size_t first = pipes::lineReader::firstCapacity;

// Lines of every length, whatever the pieces the stream arrives in: a line
// that fills the first buffer exactly, one that starts late in a full buffer
// (moved to the front, then grown), and one beyond the huge-page size.
TEST(LineReader, LinesAcrossReadsAndGrowth) {
  std::vector<std::string> lines = {
      "a\n",
      "\n",
      std::string(first - 3, 'b') + "\n",  // with "a\n\n", exactly the first buffer
      "c\n",
      std::string(2 * first - 5, 'd') + "\n",
      std::string((3 << 20) + 1, 'e') + "\r\n",
      "f\n",
  };
  std::string stream;
  for (const auto& l : lines) stream += l;
  for (std::size_t chunk :
       {std::size_t{1}, std::size_t{7}, first - 1, first, std::size_t{65537}, stream.size()}) {
    scriptedConn conn(stream, chunk, false);
    pipes::lineReader reader(conn);
    for (const auto& want : lines) {
      auto got = reader.readLine();
      ASSERT_TRUE(got) << "chunk " << chunk;
      ASSERT_EQ(*got, want) << "chunk " << chunk;
    }
    auto end = reader.readLine();
    ASSERT_FALSE(end) << "chunk " << chunk;
    EXPECT_EQ(end.error().text, "end of stream");
  }
}

// A stream that ends or fails inside a line gives no part of it.
TEST(LineReader, UnfinishedLineFails) {
  struct {
    bool fails;
    int code;
  } cases[] = {{false, 0}, {true, 5}};
  for (const auto& c : cases) {
    scriptedConn conn("x\n" + std::string(3 * first, 'y'), 4096, c.fails);
    pipes::lineReader reader(conn);
    ASSERT_EQ(*reader.readLine(), "x\n");
    auto got = reader.readLine();
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().code, c.code);
  }
}

}  // namespace
