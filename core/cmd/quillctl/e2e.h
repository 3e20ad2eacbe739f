// How the end-to-end tests run the built programs, each a process of its own
// as a user would run them, on POSIX (e2e_posix.cc) and on Windows
// (e2e_windows.cc): quillctl with words, added environment and standard input,
// its output and status collected; quillmere-sim in the background, waited for
// until it says it listens, and stopped by its own pid or process handle; a
// scratch folder with a pipe name of its own.
//
//   e2e::scratch dir;
//   e2e::sim s;
//   ASSERT_EQ(s.start({"--pipe", dir.pipe()}), "");
//   e2e::ran r = e2e::run({e2e::program("quillctl"), "peers"}, {"QUILLCTL_PIPE=" + dir.pipe()});
//
// Words, environment and paths are UTF-8 on both systems.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace e2e {

// The built program `name` ("quillctl", without ".exe"), in the folder
// $QUILL_BIN names (build/bin without it; the memory-check run points it at
// wrappers).
std::string program(const char* name);

struct ran {
  int status = -1;  // the exit status; -1 when no process started or a signal ended it
  std::string out, err;
  double seconds = 0;  // from start to exit
};

// A program started with its standard streams on pipes, under way until
// finish(). `env` entries ("NAME=value") replace this process's variables of
// the same names or add to them; `input` is its standard input.
class process {
 public:
  process(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
          std::string input = "");
  ~process();
  process(const process&) = delete;
  process& operator=(const process&) = delete;

  // Feeds the input, collects the output and waits for the end. Call once.
  ran finish();

 private:
  struct state;
  std::unique_ptr<state> s_;
};

// Runs `argv` to its end (a process finished at once).
ran run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
        const std::string& input = "");

// A scratch folder in the system's temporary folder, removed with its contents
// at the end.
class scratch {
 public:
  scratch();
  ~scratch();
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;

  const std::string& path() const { return path_; }

  // A control-channel name that no other scratch folder's has: a socket in
  // the folder on POSIX, \\.\pipe\ and the folder's name on Windows.
  std::string pipe() const;

 private:
  std::string path_;
};

// quillmere-sim running in the background; stopped when it goes out of scope.
class sim {
 public:
  sim();
  ~sim();
  sim(const sim&) = delete;
  sim& operator=(const sim&) = delete;

  // Starts quillmere-sim with `args` and `env` (as for run) and waits for its
  // readiness line. Returns what went wrong instead; empty once it listens.
  std::string start(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

  // Stops it (SIGTERM on POSIX, which it answers with a clean exit; ended
  // outright on Windows) and returns its exit status: -1 when none runs or it
  // was ended from outside.
  int stop();

 private:
  struct state;
  std::unique_ptr<state> s_;
};

}  // namespace e2e
