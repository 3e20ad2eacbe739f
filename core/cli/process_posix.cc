// The process on POSIX: file descriptors 0, 1 and 2, argv, getenv.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/cli/process.h"
#include "core/cli/terminal.h"

namespace cli {

namespace {

class fdInput : public Input {
 public:
  explicit fdInput(int fd) : fd_(fd) {}
  std::expected<std::size_t, plainError> read(char* buf, std::size_t n) override {
    for (;;) {
      ssize_t r = ::read(fd_, buf, n);
      if (r >= 0) return static_cast<std::size_t>(r);
      if (errno != EINTR)
        return std::unexpected(
            plainError{std::string("read standard input: ") + std::strerror(errno)});
    }
  }

 private:
  int fd_;
};

// Unbuffered: every write goes straight to the descriptor, so output and
// error lines keep their order and nothing waits for a flush at exit.
class fdOutput : public Output {
 public:
  explicit fdOutput(int fd) : fd_(fd) {}
  std::expected<void, writeError> write(std::string_view data) override {
    while (!data.empty()) {
      ssize_t r = ::write(fd_, data.data(), data.size());
      if (r < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(writeError{errno == EPIPE, std::strerror(errno)});
      }
      data.remove_prefix(static_cast<std::size_t>(r));
    }
    return {};
  }
  int terminalColumns() override { return cli::terminalColumns(fd_); }

 private:
  int fd_;
};

}  // namespace

Input& standardInput() {
  static fdInput in(0);
  return in;
}

Output& standardOutput() {
  static fdOutput out(1);
  return out;
}

Output& standardError() {
  static fdOutput err(2);
  return err;
}

std::vector<std::string> commandLine(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace cli
