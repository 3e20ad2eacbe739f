// How the end-to-end tests run the built programs on POSIX, each a process of
// its own as a user would run them: quillctl with words, added environment and
// standard input, its output collected; quillmere-sim in the background,
// waited for until it says it listens, and stopped by its own pid.
//
//   e2e::sim s;
//   ASSERT_EQ(s.start({"--pipe", sock}), "");
//   e2e::ran r = e2e::run({e2e::program("quillctl"), "peers"}, {"QUILLCTL_PIPE=" + sock});
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

// The built program `name`, in the folder $QUILL_BIN names (build/bin without
// it). The memory-check run points QUILL_BIN at wrappers.
std::string program(const char* name);

struct ran {
  int status = -1;  // the exit status; -1 when a signal ended the process
  std::string out, err;
  double seconds = 0;  // from start to exit
};

// Runs `argv` to its end. `env` entries ("NAME=value") replace this process's
// variables of the same names or add to them; `input` is its standard input.
ran run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
        const std::string& input = "");

// A scratch directory under /tmp, removed with its contents at the end.
class scratch {
 public:
  scratch();
  ~scratch();
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// quillmere-sim running in the background; stopped when it goes out of scope.
class sim {
 public:
  sim() = default;
  ~sim() { stop(); }
  sim(const sim&) = delete;
  sim& operator=(const sim&) = delete;

  // Starts quillmere-sim with `args` and `env` (as for run) and waits for its
  // readiness line. Returns what went wrong instead; empty once it listens.
  std::string start(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

  // Stops it with SIGTERM and returns its exit status (-1 when none runs or a
  // signal ended it).
  int stop();

 private:
  pid_t pid_ = -1;
};

}  // namespace e2e
