/*
 * Exercises the POSIX transport end to end over real Unix-domain sockets. Each test works in its
 * own temporary directory, which the Pipe fixture creates and then removes. Covered: name mapping,
 * immediate failure for missing or dead servers, exchange and broken peers, the busy-pipe retry
 * driven by Hold and Release, stale-socket replacement, the private default directory, and refusal
 * of another user's server. Tests that change XDG_RUNTIME_DIR set it back at their end.
 */
#include "core/pipe/pipe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using clock_ = std::chrono::steady_clock;

double secondsSince(clock_::time_point t) {
  return std::chrono::duration<double>(clock_::now() - t).count();
}

// Leaves a socket file with no listener at `path`, as a server that died
// would.
bool staleSocket(const std::string& path) {
  // Binds without listening and then closes. The socket file stays behind and a connect to it is
  // refused, which is the state stale() looks for. Returns false if bind fails, for instance when
  // the path already exists.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  bool ok = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// A private directory for the sockets of one test.
class Pipe : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pipetest-XXXXXX";
    // mkdtemp fills in the X's and creates the directory with mode 0700. A failure stops the test
    // before it starts.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

TEST_F(Pipe, NamesMapToSockets) {
  // The variable is saved and restored after the loop, so later tests see the environment they
  // started with.
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  std::string keep = saved ? saved : "";
  std::string uid = std::to_string(getuid());
  struct {
    const char* xdg;  // nullptr: unset
    std::string name, path;
  } cases[] = {
      {"/run/user/7", "\\\\.\\pipe\\quillmere.v1", "/run/user/7/quillmere.v1"},
      {"", "\\\\.\\pipe\\quillmere.v1", "/tmp/quillmere-" + uid + "/quillmere.v1"},
      {nullptr, "\\\\.\\pipe\\x", "/tmp/quillmere-" + uid + "/x"},
      {"/run/user/7", "/some/dir/sock", "/some/dir/sock"},
      {"/run/user/7", "relative.sock", "relative.sock"},
      {"/run/user/7", "\\\\.\\PIPE\\x", "\\\\.\\PIPE\\x"},  // prefix matched exactly
  };
  for (const auto& c : cases) {
    if (c.xdg)
      setenv("XDG_RUNTIME_DIR", c.xdg, 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    // The last case shows the prefix match is case-sensitive: the upper-case form passes through
    // as a plain path.
    EXPECT_EQ(pipes::socketPath(c.name), c.path) << c.name;
  }
  if (saved)
    setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(Pipe, MissingOrDeadServerFailsAtOnce) {
  auto start = clock_::now();
  auto missing = pipes::Dial(dir + "/nobody");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ENOENT);

  std::string path = dir + "/stale";
  ASSERT_TRUE(staleSocket(path));
  auto dead = pipes::Dial(path);
  ASSERT_FALSE(dead);
  EXPECT_EQ(dead.error().code, ECONNREFUSED);
  // Both failures must arrive well under the two-second busy deadline, which shows that neither
  // ENOENT nor ECONNREFUSED is retried.
  EXPECT_LT(secondsSince(start), 0.5);
}

TEST_F(Pipe, ExchangeAndBrokenPeer) {
  auto l = pipes::Listen(dir + "/s");
  ASSERT_TRUE(l);
  auto c = pipes::Dial(dir + "/s");
  ASSERT_TRUE(c);
  auto s = (*l)->Accept();
  ASSERT_TRUE(s);
  ASSERT_TRUE((*c)->write("ping\n"));
  char buf[16];
  auto n = (*s)->read(buf, sizeof buf);
  ASSERT_TRUE(n);
  EXPECT_EQ(std::string(buf, *n), "ping\n");

  // Closing the server end gives the client a 0-byte read, the end of stream.
  ASSERT_TRUE((*s)->close());
  auto eof = (*c)->read(buf, sizeof buf);
  ASSERT_TRUE(eof);
  EXPECT_EQ(*eof, 0u);
  // Writing to a peer that went away is an error value, not SIGPIPE.
  std::string big(1 << 20, 'x');
  bool failed = false;
  // Up to four 1 MiB writes are tried, and one failure is enough. Under SIGPIPE the process would
  // have died here instead of the expectation failing.
  for (int i = 0; i < 4 && !failed; i++) failed = !(*c)->write(big);
  EXPECT_TRUE(failed);
}

TEST_F(Pipe, BusyPipeIsRetriedUntilTheDeadline) {
  auto l = pipes::Listen(dir + "/busy");
  ASSERT_TRUE(l);
  ASSERT_TRUE((*l)->Hold());

  auto start = clock_::now();
  auto busy = pipes::Dial(dir + "/busy");
  double took = secondsSince(start);
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error().code, EAGAIN);
  // The upper bound leaves room for the last pause and scheduling delay past the two-second
  // deadline.
  EXPECT_GE(took, 2.0);
  EXPECT_LE(took, 2.5);

  // Releasing after 300 ms while Dial is still retrying means Dial must succeed shortly after
  // that, not at its deadline; hence 0.25 to 1.0 seconds.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    (*l)->Release();
  });
  start = clock_::now();
  auto later = pipes::Dial(dir + "/busy");
  took = secondsSince(start);
  release.join();
  EXPECT_TRUE(later);
  EXPECT_GE(took, 0.25);
  EXPECT_LT(took, 1.0);
}

TEST_F(Pipe, ListenReplacesOnlyStaleSockets) {
  std::string path = dir + "/s";
  {
    auto first = pipes::Listen(path);
    ASSERT_TRUE(first);
    auto second = pipes::Listen(path);  // a live server holds the name
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().code, EADDRINUSE);
  }
  // The listener's destructor unlinked its socket file when the block ended.
  EXPECT_FALSE(std::filesystem::exists(path));  // removed with its listener

  ASSERT_TRUE(staleSocket(path));
  EXPECT_TRUE(pipes::Listen(path));  // stale: replaced

  std::string file = dir + "/plain";
  std::ofstream(file) << "keep me";
  // A regular file is not a socket, so stale() is false, and Listen fails without deleting the
  // file.
  EXPECT_FALSE(pipes::Listen(file));
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

TEST_F(Pipe, DefaultDirectoryIsPrivate) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  std::string keep = saved ? saved : "";
  unsetenv("XDG_RUNTIME_DIR");
  std::string name = "\\\\.\\pipe\\pipetest-" + std::to_string(getpid());
  {
    auto l = pipes::Listen(name);
    ASSERT_TRUE(l) << l.error().text;
    struct stat st {};
    std::string d = "/tmp/quillmere-" + std::to_string(getuid());
    ASSERT_EQ(stat(d.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, getuid());
    // The directory made for the default location must have no group or other permission bits.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    EXPECT_TRUE(pipes::Dial(name));
  }
  if (saved) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

// A server running as another user (not root) is refused after connecting.
TEST_F(Pipe, RefusesAnotherUsersServer) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to start a server as another user";
  // Lets the child create its socket in the test directory after it has given up root.
  chmod(dir.c_str(), 0777);
  std::string path = dir + "/squat";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // The child switches to uid and gid 65534 before listening, so the server's peer credentials
    // are neither the test's uid (0) nor root.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
    auto l = pipes::Listen(path);
    if (!l) _exit(1);
    (void)!write(ready[1], "r", 1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char r;
  // Blocks until the child reports its listener is up, so Dial does not race the bind.
  ASSERT_EQ(read(ready[0], &r, 1), 1);
  auto c = pipes::Dial(path);
  // The child is killed and reaped before the assertions, so a failed assertion cannot leave it
  // running.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(ready[0]);
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().code, EACCES);
}

}  // namespace
