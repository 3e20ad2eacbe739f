// The progress line of `file send --wait` on a real pseudo-terminal, with the
// service and the pauses faked in-process.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/cli/fake.h"
#include "core/cli/terminal.h"

namespace {

using clitest::ok;

// Standard error as the entry point builds it, on a file descriptor.
struct fdOutput : cli::Output {
  int fd;
  explicit fdOutput(int f) : fd(f) {}
  std::expected<void, cli::writeError> write(std::string_view s) override {
    EXPECT_EQ(::write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size()));
    return {};
  }
  int terminalColumns() override { return cli::terminalColumns(fd); }
};

// A pseudo-terminal in raw mode (bytes pass unchanged), `columns` wide.
struct pty {
  int master = -1, slave = -1;
  explicit pty(unsigned short columns) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    winsize ws{};
    ws.ws_col = columns;
    ws.ws_row = 24;
    ioctl(slave, TIOCSWINSZ, &ws);
    fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~pty() {
    close(slave);
    close(master);
  }
  // Everything written to the terminal so far.
  std::string screen() {
    std::string s;
    char buf[4096];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) s.append(buf, n);
    return s;
  }
};

std::string transfers(const std::string& state, int offset) {
  return ok(R"({"transfers":[{"transfer_id":"t1","name":"a.txt","size":1536,"state":")" + state +
            R"(","offset":)" + std::to_string(offset) + "}]}");
}

class Progress : public ::testing::Test {
 protected:
  // file send --wait over a transfer that is half way at the first poll and
  // done at the second, with standard error on `err`.
  int sendAndWait(cli::Output& err, std::vector<std::string> flags = {}) {
    h_.replies = {ok(R"({"peers":[{"device_id":"d1","state":"connected"}]})"),
                  ok(R"({"transfer_id":"t1"})"), transfers("sending", 768),
                  transfers("done", 1536)};
    cli::Env env = h_.env();
    env.Stderr = &err;
    flags.insert(flags.end(), {"file", "send", "--wait", file_.path});
    return cli::Run(env, flags);
  }

  clitest::scratchFile file_{"alpha"};
  clitest::harness h_;
};

TEST_F(Progress, DrawnAndErasedOnATerminal) {
  pty term(80);
  fdOutput err(term.slave);
  EXPECT_EQ(sendAndWait(err), 0);
  const std::string line = "a.txt 768B/1.5K 50%";
  EXPECT_EQ(term.screen(), line + "\r" + std::string(line.size(), ' ') + "\r");
  EXPECT_EQ(h_.out.text, "offered " + file_.path + " as t1\n");
  EXPECT_EQ(h_.sleeps, std::vector<std::int64_t>{500'000'000});
}

TEST_F(Progress, CutToTheTerminalWidth) {
  pty term(12);
  fdOutput err(term.slave);
  EXPECT_EQ(sendAndWait(err), 0);
  EXPECT_EQ(term.screen(), "a.txt 768B/\r           \r");
}

TEST_F(Progress, NoneInJSONMode) {
  pty term(80);
  fdOutput err(term.slave);
  EXPECT_EQ(sendAndWait(err, {"--json"}), 0);
  EXPECT_EQ(term.screen(), "");
}

TEST_F(Progress, NoneOnAPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  fdOutput err(fds[1]);
  EXPECT_EQ(cli::terminalColumns(fds[1]), 0);
  EXPECT_EQ(sendAndWait(err), 0);
  char c;
  EXPECT_EQ(read(fds[0], &c, 1), -1);  // nothing was written
  close(fds[0]);
  close(fds[1]);
}

// Ctrl-C during the pause: the handler only raises the flag, and the wait
// loop ends the line, says where the transfers are and ends with 130, in
// JSON mode too. Afterwards SIGINT is handled as before the wait.
TEST_F(Progress, InterruptEndsTheLineCleanly) {
  const std::string said =
      "quillctl: interrupted; the transfers go on in the service "
      "(quillctl transfers shows them)\n";
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  for (bool json : {false, true}) {
    SCOPED_TRACE(json ? "--json" : "text");
    pty term(80);
    fdOutput err(term.slave);
    clitest::harness h;
    h.replies = {ok(R"({"peers":[{"device_id":"d1","state":"connected"}]})"),
                 ok(R"({"transfer_id":"t1"})"), transfers("sending", 768),
                 transfers("sending", 1024)};
    cli::Env env = h.env();
    env.Stderr = &err;
    int pauses = 0;
    env.Sleep = [&](std::int64_t) {
      pauses++;
      raise(SIGINT);
    };
    std::vector<std::string> words{"file", "send", "--wait", file_.path};
    if (json) words.insert(words.begin(), "--json");
    EXPECT_EQ(cli::Run(env, words), 130);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(h.requests.size(), 3u);  // no poll after the interrupt
    const std::string line = "a.txt 768B/1.5K 50%";
    EXPECT_EQ(term.screen(),
              json ? said : line + "\r" + std::string(line.size(), ' ') + "\r" + said);
  }
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
