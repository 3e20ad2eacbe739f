// The built quillctl with its standard streams where a user's shell may put
// them: a full disk, a pipe whose reader has gone, a terminal on which Ctrl-C
// ends a wait. quillmere-sim serves it, each a process of its own.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "core/cmd/quillctl/e2e.h"

extern char** environ;

namespace {

// How a process ended, and what it wrote on standard error.
struct ended {
  int status = -1;  // the exit status; -1 when a signal ended it
  int signal = 0;   // the signal that ended it
  std::string err;
};

// Everything readable on `fd` until it ends, or until `until` shows in what
// was read (then what was read so far), or until `seconds` pass.
std::string drain(int fd, const std::string& until = "", double seconds = 20) {
  std::string got;
  auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < limit) {
    if (!until.empty() && got.find(until) != std::string::npos) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, n);
  }
  return got;
}

class Streams : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ignored signals stay ignored in the programs started: a closed pipe
    // is then an error on write (EPIPE) rather than the signal.
    signal(SIGPIPE, SIG_IGN);
  }

  void serve(const std::string& household = "") {
    std::vector<std::string> args{"--pipe", dir_ + "/pipe"};
    if (!household.empty()) {
      std::ofstream(dir_ + "/household.json") << household;
      args.insert(args.end(), {"--state", dir_ + "/household.json"});
    }
    ASSERT_EQ(sim_.start(args), "");
  }

  // Starts quillctl with `words`, standard output on `out` and standard
  // error on `err` (a pipe of its own when -1, read by finish()).
  pid_t start(const std::vector<std::string>& words, int out, int err = -1,
              bool defaultSigpipe = false) {
    std::vector<std::string> argv{e2e::program("quillctl")};
    argv.insert(argv.end(), words.begin(), words.end());
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::string pipeVar = "QUILLCTL_PIPE=" + dir_ + "/pipe";
    std::vector<char*> env;
    for (char** e = environ; *e; e++)
      if (!std::string_view(*e).starts_with("QUILLCTL_PIPE=")) env.push_back(*e);
    env.push_back(pipeVar.data());
    env.push_back(nullptr);

    if (err < 0) {
      EXPECT_EQ(pipe(errPipe_), 0);
      err = errPipe_[1];
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out, 1);
    posix_spawn_file_actions_adddup2(&fa, err, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (defaultSigpipe) {
      sigset_t s;
      sigemptyset(&s);
      sigaddset(&s, SIGPIPE);
      posix_spawnattr_setsigdefault(&attr, &s);
      posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    }
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0].c_str(), &fa, &attr, args.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (errPipe_[1] >= 0) {
      close(errPipe_[1]);
      errPipe_[1] = -1;
    }
    return pid;
  }

  ended finish(pid_t pid) {
    ended e;
    if (errPipe_[0] >= 0) {
      e.err = drain(errPipe_[0]);
      close(errPipe_[0]);
      errPipe_[0] = -1;
    }
    int st = 0;
    EXPECT_EQ(waitpid(pid, &st, 0), pid);
    if (WIFEXITED(st)) e.status = WEXITSTATUS(st);
    if (WIFSIGNALED(st)) e.signal = WTERMSIG(st);
    return e;
  }

  ended runInto(const std::vector<std::string>& words, int out, bool defaultSigpipe = false) {
    return finish(start(words, out, -1, defaultSigpipe));
  }

  e2e::scratch scratch_;
  std::string dir_ = scratch_.path();
  e2e::sim sim_;
  int errPipe_[2] = {-1, -1};
};

TEST_F(Streams, FullDiskIsAWriteError) {
  serve();
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (std::vector<std::string> words :
       {std::vector<std::string>{"version"}, {"--json", "peers"}, {"peers"}, {"call", "status"}}) {
    SCOPED_TRACE(words.back());
    ended e = runInto(words, full);
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, "quillctl: write error: No space left on device\n");
  }
  close(full);
}

// `quillctl peers | head -0`: the reader is gone before anything is written.
TEST_F(Streams, ClosedPipeEndsQuietly) {
  serve();
  for (bool defaultSigpipe : {false, true}) {
    SCOPED_TRACE(defaultSigpipe ? "SIGPIPE as usual" : "SIGPIPE ignored");
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    close(p[0]);
    ended e = runInto({"peers"}, p[1], defaultSigpipe);
    close(p[1]);
    EXPECT_EQ(e.err, "");
    // Either way a shell reports 141.
    if (defaultSigpipe) {
      EXPECT_EQ(e.signal, SIGPIPE);
    } else {
      EXPECT_EQ(e.status, 141);
    }
  }
}

TEST_F(Streams, ServiceTextIsShownSafely) {
  serve(R"({"peers":[{"device_id":"d1","name":"\u001b]0;owned\u0007","platform":"x\u009b2J",)"
        R"("state":"connected"}]})");
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  ended e = runInto({"peers"}, p[1]);
  close(p[1]);
  EXPECT_EQ(drain(p[0]), "\\x1b]0;owned\\a       x\\u009b2J connected   queued 0   d1\n");
  close(p[0]);
  EXPECT_EQ(e.status, 0);
}

// Ctrl-C at the terminal while `file send --wait` waits on a transfer that
// moves a byte a poll.
TEST_F(Streams, InterruptedWaitOnATerminal) {
  serve(R"({"peers":[{"device_id":"d1","name":"lap","state":"connected","steps":100000}]})");
  std::string f = dir_ + "/f.txt";
  std::ofstream(f) << std::string(1000, 'x');

  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int term = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(term, 0);
  termios t{};
  tcgetattr(term, &t);
  cfmakeraw(&t);  // bytes pass as written
  tcsetattr(term, TCSANOW, &t);

  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = start({"file", "send", "--wait", f}, out[1], term);
  close(out[1]);
  close(term);
  std::string screen = drain(master, "f.txt 1B/1000B 0%");
  ASSERT_NE(screen.find("f.txt 1B/1000B 0%"), std::string::npos) << screen;
  kill(pid, SIGINT);
  ended e = finish(pid);
  screen += drain(master, "", 2);
  close(master);

  EXPECT_EQ(e.status, 130);
  EXPECT_EQ(drain(out[0]), "offered " + f + " as t-0001\n");
  close(out[0]);
  // The line as last drawn is blanked out, then the message stands alone.
  const std::string message =
      "quillctl: interrupted; the transfers go on in the service "
      "(quillctl transfers shows them)\n";
  ASSERT_TRUE(screen.ends_with(message)) << screen;
  std::string before = screen.substr(0, screen.size() - message.size());
  ASSERT_TRUE(before.ends_with("\r")) << screen;
  std::size_t blank = before.rfind('\r', before.size() - 2);
  ASSERT_NE(blank, std::string::npos) << screen;
  std::string spaces = before.substr(blank + 1, before.size() - blank - 2);
  std::string drawn = before.substr(0, blank);
  drawn = drawn.substr(drawn.rfind('\r') == std::string::npos ? 0 : drawn.rfind('\r') + 1);
  EXPECT_TRUE(drawn.starts_with("f.txt ")) << screen;
  EXPECT_EQ(spaces, std::string(drawn.size(), ' ')) << screen;

  // The transfer goes on in the service.
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  ended list = runInto({"transfers"}, p[1]);
  close(p[1]);
  std::string shown = drain(p[0]);
  EXPECT_TRUE(shown.starts_with("t-0001 -> lap ")) << shown;
  EXPECT_NE(shown.find(" sending "), std::string::npos) << shown;
  close(p[0]);
  EXPECT_EQ(list.status, 0);
}

}  // namespace
