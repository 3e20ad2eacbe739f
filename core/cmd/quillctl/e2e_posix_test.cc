// End-to-end: the built quillctl against quillmere-sim on a private socket.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

std::string bin(const char* name) {
  const char* dir = std::getenv("QUILL_BIN");
  return std::string(dir ? dir : "build/bin") + "/" + name;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts `argv` with extra environment entries; standard output goes to
// `outPath`, or to a pipe whose read end lands in *outPipe.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& outPath, const std::string& errPath, int* outPipe) {
  std::vector<std::string> envs = env;
  for (char** e = environ; *e; e++) {
    std::string_view kv = *e;
    bool overridden = false;
    for (const auto& mine : env)
      overridden |= kv.substr(0, kv.find('=') + 1) == mine.substr(0, mine.find('=') + 1);
    if (!overridden) envs.emplace_back(kv);
  }
  std::vector<char*> av, ev;
  for (const auto& a : argv) av.push_back(const_cast<char*>(a.c_str()));
  for (const auto& e : envs) ev.push_back(const_cast<char*>(e.c_str()));
  av.push_back(nullptr);
  ev.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  int p[2] = {-1, -1};
  if (outPipe) {
    if (::pipe2(p, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_adddup2(&fa, p[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, av[0], &fa, nullptr, av.data(), ev.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  if (outPipe) {
    close(p[1]);
    *outPipe = p[0];
  }
  return pid;
}

struct run {
  int status;
  std::string out, err;
  double seconds;
};

class E2E : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quillctl-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    sock = dir + "/sim.sock";
  }
  void TearDown() override {
    stopSim();
    std::filesystem::remove_all(dir);
  }

  // Starts quillmere-sim and waits for its "listening on" line.
  void startSim(std::vector<std::string> args, std::vector<std::string> env = {}) {
    std::vector<std::string> argv{bin("quillmere-sim")};
    if (std::find(args.begin(), args.end(), "--pipe") == args.end())
      argv.insert(argv.end(), {"--pipe", sock});
    argv.insert(argv.end(), args.begin(), args.end());
    int fd;
    simPid = spawn(argv, env, "", dir + "/sim.err", &fd);
    ASSERT_GT(simPid, 0);
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    close(fd);
    ASSERT_TRUE(line.starts_with("listening on ")) << line << slurp(dir + "/sim.err");
  }

  // Stops the service by its own pid; returns its exit status.
  int stopSim() {
    if (simPid <= 0) return -1;
    kill(simPid, SIGTERM);
    int st = 0;
    waitpid(simPid, &st, 0);
    simPid = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }

  run quillctl(std::vector<std::string> args, std::vector<std::string> env = {}) {
    if (env.empty()) env = {"QUILLCTL_PIPE=" + sock};
    std::vector<std::string> argv{bin("quillctl")};
    argv.insert(argv.end(), args.begin(), args.end());
    auto start = std::chrono::steady_clock::now();
    pid_t pid = spawn(argv, env, dir + "/out", dir + "/err", nullptr);
    int st = 0;
    waitpid(pid, &st, 0);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, slurp(dir + "/out"), slurp(dir + "/err"), took};
  }

  std::string dir, sock;
  pid_t simPid = -1;
};

const std::string notRunning =
    "Quillmere is not running (or the control channel is unavailable)";

TEST_F(E2E, ServiceStopped) {
  run text = quillctl({"peers"});
  EXPECT_EQ(text.status, 3);
  EXPECT_EQ(text.out, "");
  EXPECT_EQ(text.err, "quillctl: " + notRunning + "\n");
  EXPECT_LT(text.seconds, 1.0);

  run js = quillctl({"--json", "peers"});
  EXPECT_EQ(js.status, 3);
  EXPECT_EQ(js.out, "{\"error\":{\"code\":\"NO_SERVER\",\"message\":\"" + notRunning +
                        "\"},\"ok\":false}\n");
  EXPECT_EQ(js.err, "");
  EXPECT_LT(js.seconds, 1.0);
}

TEST_F(E2E, DefaultPipeNameAndCleanStop) {
  std::string xdg = "XDG_RUNTIME_DIR=" + dir;
  startSim({"--pipe", "\\\\.\\pipe\\quillmere.v1"}, {xdg});
  run r = quillctl({"call", "settings.get", "{\"key\":\"Theme\"}"}, {xdg, "QUILLCTL_PIPE="});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\"key\":\"Theme\",\"value\":\"system\"}\n");
  EXPECT_TRUE(std::filesystem::exists(dir + "/quillmere.v1"));
  EXPECT_EQ(stopSim(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/quillmere.v1"));
}

TEST_F(E2E, BusyLongerThanTheDeadline) {
  startSim({"--busy", "3000"});
  // What starting a process costs here (much, under sanitizers) is not part
  // of the wait.
  double startup = quillctl({"version"}).seconds;
  run r = quillctl({"peers"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "quillctl: " + notRunning + "\n");
  EXPECT_GE(r.seconds, 2.0);
  EXPECT_LE(r.seconds - startup, 2.5);
}

TEST_F(E2E, BusyForAMoment) {
  startSim({"--busy", "400"});
  run r = quillctl({"peers"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("laptop ")) << r.out;
  EXPECT_GE(r.seconds, 0.3);
}

TEST_F(E2E, Faults) {
  struct {
    std::string fault;
    int status;
    std::string msg, code;
  } cases[] = {
      {"--drop", 3, "the connection to Quillmere was lost", "NO_SERVER"},
      {"--no-newline", 3, "the connection to Quillmere was lost", "NO_SERVER"},
      {"--garbage", 1, "unreadable reply", "INTERNAL"},
  };
  for (const auto& c : cases) {
    startSim({c.fault});
    run text = quillctl({"status"});
    EXPECT_EQ(text.status, c.status) << c.fault;
    EXPECT_EQ(text.err, "quillctl: " + c.msg + "\n") << c.fault;
    run js = quillctl({"--json", "status"});
    EXPECT_EQ(js.status, c.status) << c.fault;
    EXPECT_EQ(js.out, "{\"error\":{\"code\":\"" + c.code + "\",\"message\":\"" + c.msg +
                          "\"},\"ok\":false}\n")
        << c.fault;
    stopSim();
  }
}

TEST_F(E2E, LargeReplyPrintedWhole) {
  startSim({"--big", "16"});
  run r = quillctl({"--json", "peers"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string want = "{\"blob\":\"" + std::string(16 << 20, 'x') + "\"}\n";
  EXPECT_EQ(r.out.size(), want.size());
  EXPECT_TRUE(r.out == want);
}

}  // namespace
