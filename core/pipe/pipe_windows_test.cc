// The named-pipe transport, both ends in one process over real pipes.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/pipe/pipe.h"

using namespace std::literals;
using Clock = std::chrono::steady_clock;

namespace {

// A pipe name of this test alone (ASCII).
std::string freshName() {
  // The process id and the counter keep names distinct between tests in this process and between
  // test processes running at once.
  static int n = 0;
  return "\\\\.\\pipe\\quill-pipe-test-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(++n);
}

std::string readAll(pipes::Conn& c) {
  std::string out;
  char buf[256];
  for (;;) {
    auto n = c.read(buf, sizeof buf);
    // Stops at end of stream (a read of 0) or on any error, and returns what arrived so far.
    if (!n || *n == 0) return out;
    out.append(buf, *n);
  }
}

// Serves one connection: reads one line and answers with `reply`, then
// closes.
void serveOnce(pipes::Listener& l, std::string reply) {
  auto conn = l.Accept();
  ASSERT_TRUE(conn) << conn.error().text;
  std::string line;
  char c;
  // Reads one byte at a time so nothing past the newline is consumed. A failed or empty read fails
  // the assertion and returns.
  while (line.empty() || line.back() != '\n') {
    auto n = (*conn)->read(&c, 1);
    ASSERT_TRUE(n && *n == 1);
    line += c;
  }
  ASSERT_TRUE((*conn)->write(reply));
  ASSERT_TRUE((*conn)->close());
}

TEST(PipeWindows, RoundTripKeepsBytesAsTheyAre) {
  std::string name = freshName();
  auto l = pipes::Listen(name);
  ASSERT_TRUE(l) << l.error().text;
  // Carriage returns and line feeds travel untranslated both ways.
  std::thread server(serveOnce, std::ref(**l), "{\"ok\":true}\r\n\x00\xff\n"s);
  auto c = pipes::Dial(name);
  ASSERT_TRUE(c) << c.error().text;
  ASSERT_TRUE((*c)->write("{\"id\":\"1\"}\r\n"));
  // The server closes right after writing; the reply still arrives whole.
  EXPECT_EQ(readAll(**c), "{\"ok\":true}\r\n\x00\xff\n"s);
  server.join();
}

TEST(PipeWindows, MissingPipeFailsAtOnce) {
  auto start = Clock::now();
  auto c = pipes::Dial(freshName());
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().code, ERROR_FILE_NOT_FOUND);
  // The failure comes at once because Dial waits only on ERROR_PIPE_BUSY.
  EXPECT_LT(Clock::now() - start, 200ms);
}

TEST(PipeWindows, BusyPipeFailsAfterTheDeadline) {
  std::string name = freshName();
  auto l = pipes::Listen(name);
  ASSERT_TRUE(l) << l.error().text;
  ASSERT_TRUE((*l)->Hold());
  auto start = Clock::now();
  auto c = pipes::Dial(name);
  auto took = Clock::now() - start;
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().code, ERROR_PIPE_BUSY);
  EXPECT_GE(took, 2s);
  // Dial checks its deadline before each wait of up to 500 ms, so the failure can come about half
  // a second after two seconds. The rest of the bound is slack.
  EXPECT_LE(took, 2600ms);
}

TEST(PipeWindows, PipeBusyForAMomentIsWaitedFor) {
  std::string name = freshName();
  auto l = pipes::Listen(name);
  ASSERT_TRUE(l) << l.error().text;
  ASSERT_TRUE((*l)->Hold());
  std::thread server([&] {
    // The pipe stays held for 700 ms. Dial must wait through this instead of failing, and the same
    // instance then serves it.
    std::this_thread::sleep_for(700ms);
    (*l)->Release();
    serveOnce(**l, "pong\n");
  });
  auto start = Clock::now();
  auto c = pipes::Dial(name);
  auto took = Clock::now() - start;
  ASSERT_TRUE(c) << c.error().text;
  // 600 ms rather than 700 leaves room for timer granularity.
  EXPECT_GE(took, 600ms);
  ASSERT_TRUE((*c)->write("ping\n"));
  EXPECT_EQ(readAll(**c), "pong\n");
  server.join();
}

TEST(PipeWindows, OneClientAtATime) {
  std::string name = freshName();
  auto l = pipes::Listen(name);
  ASSERT_TRUE(l) << l.error().text;
  std::thread first([&] { serveOnce(**l, "one\n"); });
  auto a = pipes::Dial(name);
  ASSERT_TRUE(a) << a.error().text;
  // The instance is taken until the first client's exchange ends. (A plain
  // open, since Dial would wait out the busy pipe.)
  std::wstring wide(name.begin(), name.end());
  // With one instance connected to the first client, a plain open must fail busy right away.
  HANDLE b = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  EXPECT_EQ(b, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_PIPE_BUSY});
  ASSERT_TRUE((*a)->write("x\n"));
  EXPECT_EQ(readAll(**a), "one\n");
  first.join();
  // The first serveOnce's close disconnected the instance, so the second Accept can connect a new
  // client to it.
  std::thread second([&] { serveOnce(**l, "two\n"); });
  auto c = pipes::Dial(name);
  ASSERT_TRUE(c) << c.error().text;
  ASSERT_TRUE((*c)->write("y\n"));
  EXPECT_EQ(readAll(**c), "two\n");
  second.join();
}

TEST(PipeWindows, ANameAlreadyServedIsRefused) {
  std::string name = freshName();
  auto first = pipes::Listen(name);
  ASSERT_TRUE(first) << first.error().text;
  // A name some listener already serves cannot be listened on again.
  EXPECT_FALSE(pipes::Listen(name));
}

TEST(PipeWindows, ServerSeesTheClientLeave) {
  std::string name = freshName();
  auto l = pipes::Listen(name);
  ASSERT_TRUE(l) << l.error().text;
  std::string got;
  std::thread server([&] {
    auto conn = (*l)->Accept();
    ASSERT_TRUE(conn);
    // readAll ends when the client closes, because the server's read turns a broken pipe into end
    // of stream.
    got = readAll(**conn);
  });
  auto c = pipes::Dial(name);
  ASSERT_TRUE(c) << c.error().text;
  ASSERT_TRUE((*c)->write("bye\n"));
  ASSERT_TRUE((*c)->close());
  server.join();
  EXPECT_EQ(got, "bye\n");
  // Closed connections refuse further use.
  EXPECT_FALSE((*c)->write("more\n"));
}

}  // namespace
