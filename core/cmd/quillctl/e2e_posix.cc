#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "core/cmd/quillctl/e2e.h"

extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// This process's environment with `env` laid over it.
std::vector<std::string> environment(const std::vector<std::string>& env) {
  auto name = [](std::string_view kv) { return kv.substr(0, kv.find('=') + 1); };
  std::vector<std::string> all = env;
  for (char** e = environ; *e; e++) {
    bool replaced = false;
    for (const auto& mine : env) replaced |= name(*e) == name(mine);
    if (!replaced) all.emplace_back(*e);
  }
  return all;
}

std::vector<char*> pointers(const std::vector<std::string>& words) {
  std::vector<char*> p;
  for (const auto& w : words) p.push_back(const_cast<char*>(w.c_str()));
  p.push_back(nullptr);
  return p;
}

// Starts `argv` with the descriptors given as its standard streams (-1: this
// process's own).
pid_t launch(const std::vector<std::string>& argv, const std::vector<std::string>& env, int in,
             int out, int err) {
  std::vector<std::string> vars = environment(env);
  std::vector<char*> av = pointers(argv), ev = pointers(vars);
  pid_t pid = fork();
  if (pid == 0) {
    if (in >= 0) dup2(in, 0);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    execve(av[0], av.data(), ev.data());
    _exit(127);
  }
  return pid;
}

int exitStatus(pid_t pid) {
  int st = 0;
  if (waitpid(pid, &st, 0) != pid) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace

std::string program(const char* name) {
  const char* dir = std::getenv("QUILL_BIN");
  return std::string(dir ? dir : "build/bin") + "/" + name;
}

struct process::state {
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;  // this side's ends
  std::string input;
  Clock::time_point began;
};

process::process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 std::string input)
    : s_(std::make_unique<state>()) {
  // A program that exits before reading all its input must not end this one.
  signal(SIGPIPE, SIG_IGN);
  s_->input = std::move(input);
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return;
  s_->began = Clock::now();
  s_->pid = launch(argv, env, in[0], out[1], err[1]);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  s_->in = in[1];
  s_->out = out[0];
  s_->err = err[0];
}

process::~process() {
  for (int fd : {s_->in, s_->out, s_->err})
    if (fd >= 0) close(fd);
  if (s_->pid > 0) exitStatus(s_->pid);
}

ran process::finish() {
  ran r;
  if (s_->pid <= 0) return r;
  // Input is written as the program takes it while its output is read, so
  // neither side waits on a full pipe.
  fcntl(s_->in, F_SETFL, O_NONBLOCK);
  std::size_t written = 0;
  pollfd fds[3] = {{s_->out, POLLIN, 0}, {s_->err, POLLIN, 0}, {s_->in, POLLOUT, 0}};
  if (s_->input.empty()) {
    close(fds[2].fd);
    fds[2].fd = -1;
  }
  std::string* into[2] = {&r.out, &r.err};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (poll(fds, 3, -1) < 0) continue;
    for (int i = 0; i < 2; i++) {
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      char buf[65536];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, n);
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents) {
      ssize_t n = write(fds[2].fd, s_->input.data() + written, s_->input.size() - written);
      if (n > 0) written += n;
      if (n < 0 || written == s_->input.size()) {
        close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  if (fds[2].fd >= 0) close(fds[2].fd);
  s_->in = s_->out = s_->err = -1;
  r.status = exitStatus(s_->pid);
  s_->pid = -1;
  r.seconds = std::chrono::duration<double>(Clock::now() - s_->began).count();
  return r;
}

ran run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        const std::string& input) {
  return process(argv, env, input).finish();
}

scratch::scratch() {
  char tmpl[] = "/tmp/quillctl-e2e-XXXXXX";
  if (mkdtemp(tmpl)) path_ = tmpl;
}

scratch::~scratch() {
  if (!path_.empty()) std::filesystem::remove_all(path_);
}

std::string scratch::pipe() const { return path_ + "/pipe"; }

struct sim::state {
  pid_t pid = -1;
};

sim::sim() : s_(std::make_unique<state>()) {}

sim::~sim() { stop(); }

std::string sim::start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  stop();
  std::vector<std::string> argv{program("quillmere-sim")};
  argv.insert(argv.end(), args.begin(), args.end());
  int out[2];
  if (pipe2(out, O_CLOEXEC)) return "no pipe for quillmere-sim's output";
  s_->pid = launch(argv, env, -1, out[1], -1);
  close(out[1]);
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  if (line.starts_with("listening on ")) return "";
  stop();
  return "quillmere-sim did not start: \"" + line + "\"";
}

int sim::stop() {
  if (s_->pid <= 0) return -1;
  kill(s_->pid, SIGTERM);
  int status = exitStatus(s_->pid);
  s_->pid = -1;
  return status;
}

}  // namespace e2e
