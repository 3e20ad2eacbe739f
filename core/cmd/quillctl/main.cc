// quillctl: the command-line front end of the Quillmere service.
#include <string>

#include "core/cli/app.h"
#include "core/cli/process.h"
#include "core/pipe/pipe.h"

namespace {

constexpr const char* defaultPipe = "\\\\.\\pipe\\quillmere.v1";

}  // namespace

int main(int argc, char** argv) {
  // An empty QUILLCTL_PIPE counts as unset, so the default pipe is dialed.
  std::string name = cli::environment("QUILLCTL_PIPE");
  if (name.empty()) name = defaultPipe;

  // The dialer captures the pipe name by value and dials each time it is called; the last two
  // members are left null.
  cli::Env e{&cli::standardInput(),
             &cli::standardOutput(),
             &cli::standardError(),
             [name] { return pipes::Dial(name); },
             nullptr,
             nullptr};
  return cli::Run(e, cli::commandLine(argc, argv));
}
