/*
 * Test doubles behind cli::Run: string-backed streams, a per-test scratch file, and a harness
 * whose Env wires in those streams, a fake dialer and a virtual clock. Each dial moves all
 * scripted replies into pending and returns a connection that reads from pending and records every
 * write in requests. Replies are therefore consumed in order, and the connection reaches end of
 * input once they run out.
 */
#include "core/cli/fake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace clitest {

std::expected<std::size_t, cli::plainError> stringInput::read(char* buf, std::size_t n) {
  if (fails) return std::unexpected(cli::plainError{"read /dev/stdin: input/output error"});
  // Once pos reaches the end of data, this returns 0 bytes, which the reader sees as end of input.
  n = std::min(n, data.size() - pos);
  std::memcpy(buf, data.data() + pos, n);
  pos += n;
  return n;
}

std::expected<void, cli::writeError> stringOutput::write(std::string_view data) {
  std::size_t fits = std::min(data.size(), room);
  text.append(data.substr(0, fits));
  // A room of npos means unlimited and is never reduced; only a finite room shrinks by what was
  // kept.
  if (room != std::string::npos) room -= fits;
  if (fits < data.size()) return std::unexpected(full);
  return {};
}

namespace {

std::string testFilePath() {
  const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
  return testing::TempDir() + "quillctl-" + t->test_suite_name() + "-" + t->name() + ".txt";
}

}  // namespace

scratchFile::scratchFile(std::string_view contents) : path(testFilePath()) {
  std::ofstream(path, std::ios::binary) << contents;
}

scratchFile::~scratchFile() { std::remove(path.c_str()); }

namespace {

// The service end of the fake channel: every write is recorded, reads drain
// the scripted reply bytes.
class fakeConn : public pipes::Conn {
 public:
  explicit fakeConn(harness& h) : h_(h) {}

  std::expected<std::size_t, pipes::Error> read(char* buf, std::size_t n) override {
    if (closed_) return std::unexpected(pipes::Error{9, "read on closed connection"});
    // A nonzero chunk splits replies across several reads, so the caller's reassembly is
    // exercised. With pending empty, reads return 0.
    if (h_.chunk) n = std::min(n, h_.chunk);
    n = std::min(n, h_.pending.size());
    std::memcpy(buf, h_.pending.data(), n);
    h_.pending.erase(0, n);
    return n;
  }

  std::expected<void, pipes::Error> write(std::string_view data) override {
    // Writes fail after close or whenever writesFail is set; in both cases nothing is recorded.
    if (closed_ || h_.writesFail) return std::unexpected(pipes::Error{32, "broken pipe"});
    h_.requests.emplace_back(data);
    return {};
  }

  std::expected<void, pipes::Error> close() override {
    closed_ = true;
    h_.closes++;
    return {};
  }

 private:
  harness& h_;
  bool closed_ = false;
};

}  // namespace

cli::Env harness::env() {
  return cli::Env{&in,
                  &out,
                  &err,
                  [this]() -> std::expected<std::unique_ptr<pipes::Conn>, pipes::Error> {
                    dials++;
                    if (serverDown) return std::unexpected(pipes::Error{2, "no such file"});
                    // Replies move into pending at dial time, so a later dial sees only replies
                    // added after the earlier one.
                    for (const std::string& r : replies) pending += r;
                    replies.clear();
                    return std::make_unique<fakeConn>(*this);
                  },
                  [this](std::int64_t nanos) {
                    sleeps.push_back(nanos);
                    clock += nanos;
                  },
                  [this] { return clock; }};
}

int harness::run(std::initializer_list<std::string> args) {
  return run(std::vector<std::string>(args));
}

int harness::run(const std::vector<std::string>& args) { return cli::Run(env(), args); }

}  // namespace clitest
