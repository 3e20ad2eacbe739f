// End-to-end: the built quillctl against quillmere-sim on a private socket.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/cmd/quillctl/e2e.h"

namespace {

using e2e::ran;

class E2E : public testing::Test {
 protected:
  // Starts quillmere-sim on the scratch socket unless `args` name a pipe.
  void startSim(std::vector<std::string> args, std::vector<std::string> env = {}) {
    if (std::find(args.begin(), args.end(), "--pipe") == args.end())
      args.insert(args.begin(), {"--pipe", sock});
    ASSERT_EQ(sim.start(args, env), "");
  }

  ran quillctl(std::vector<std::string> words, std::vector<std::string> env = {}) {
    if (env.empty()) env = {"QUILLCTL_PIPE=" + sock};
    words.insert(words.begin(), e2e::program("quillctl"));
    return e2e::run(words, env);
  }

  e2e::scratch dir;
  std::string sock = dir.pipe();
  e2e::sim sim;
};

const std::string notRunning = "Quillmere is not running (or the control channel is unavailable)";

TEST_F(E2E, ServiceStopped) {
  ran text = quillctl({"peers"});
  EXPECT_EQ(text.status, 3);
  EXPECT_EQ(text.out, "");
  EXPECT_EQ(text.err, "quillctl: " + notRunning + "\n");
  EXPECT_LT(text.seconds, 1.0);

  ran js = quillctl({"--json", "peers"});
  EXPECT_EQ(js.status, 3);
  EXPECT_EQ(js.out, "{\"error\":{\"code\":\"NO_SERVER\",\"message\":\"" + notRunning +
                        "\"},\"ok\":false}\n");
  EXPECT_EQ(js.err, "");
  EXPECT_LT(js.seconds, 1.0);
}

TEST_F(E2E, DefaultPipeNameAndCleanStop) {
  std::string xdg = "XDG_RUNTIME_DIR=" + dir.path();
  startSim({"--pipe", "\\\\.\\pipe\\quillmere.v1"}, {xdg});
  ran r = quillctl({"call", "settings.get", "{\"key\":\"Theme\"}"}, {xdg, "QUILLCTL_PIPE="});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\"key\":\"Theme\",\"value\":\"system\"}\n");
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/quillmere.v1"));
  EXPECT_EQ(sim.stop(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/quillmere.v1"));
}

TEST_F(E2E, BusyLongerThanTheDeadline) {
  startSim({"--busy", "3000"});
  // What starting a process costs here (much, under sanitizers) is not part
  // of the wait.
  double startup = quillctl({"version"}).seconds;
  ran r = quillctl({"peers"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "quillctl: " + notRunning + "\n");
  EXPECT_GE(r.seconds, 2.0);
  EXPECT_LE(r.seconds - startup, 2.5);
}

TEST_F(E2E, BusyForAMoment) {
  startSim({"--busy", "400"});
  ran r = quillctl({"peers"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("laptop ")) << r.out;
  EXPECT_GE(r.seconds, 0.3);
}

}  // namespace
