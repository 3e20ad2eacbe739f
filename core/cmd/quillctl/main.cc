// quillctl: the command-line front end of the Quillmere service.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/cli/app.h"
#include "core/cli/terminal.h"
#include "core/pipe/pipe.h"

namespace {

constexpr const char* defaultPipe = "\\\\.\\pipe\\quillmere.v1";

class fdInput : public cli::Input {
 public:
  explicit fdInput(int fd) : fd_(fd) {}
  std::expected<std::size_t, cli::plainError> read(char* buf,
                                                   std::size_t n) override {
    for (;;) {
      ssize_t r = ::read(fd_, buf, n);
      if (r >= 0) return static_cast<std::size_t>(r);
      if (errno != EINTR)
        return std::unexpected(cli::plainError{
            std::string("read standard input: ") + std::strerror(errno)});
    }
  }

 private:
  int fd_;
};

// Unbuffered: every write goes straight to the descriptor, so output and
// error lines keep their order and nothing waits for a flush at exit.
class fdOutput : public cli::Output {
 public:
  explicit fdOutput(int fd) : fd_(fd) {}
  void write(std::string_view data) override {
    while (!data.empty()) {
      ssize_t r = ::write(fd_, data.data(), data.size());
      if (r < 0) {
        if (errno == EINTR) continue;
        return;
      }
      data.remove_prefix(static_cast<std::size_t>(r));
    }
  }
  int terminalColumns() override { return cli::terminalColumns(fd_); }

 private:
  int fd_;
};

}  // namespace

int main(int argc, char** argv) {
  const char* env = std::getenv("QUILLCTL_PIPE");
  std::string name = env && *env ? env : defaultPipe;

  fdInput in(0);
  fdOutput out(1), err(2);
  cli::Env e{&in, &out, &err, [name] { return pipes::Dial(name); }, nullptr,
             nullptr};
  std::vector<std::string> args(argv + 1, argv + argc);
  return cli::Run(e, args);
}
