// quillctl.exe against quillmere-sim.exe over real named pipes: both
// programs run as processes of their own, as a user would run them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cmd/quillctl/e2e.h"
#include "core/text/wide.h"

namespace {

using e2e::ran;

const std::string noServer =
    "quillctl: Quillmere is not running (or the control channel is unavailable)\n";

// quillmere-sim serving a pipe named after a scratch folder of its own.
struct served {
  // The pipe's name ends in `suffix`.
  explicit served(const std::string& suffix = "") : pipe(dir.pipe() + suffix) {
    EXPECT_EQ(sim.start({"--pipe", pipe}), "");
  }

  e2e::scratch dir;
  std::string pipe;
  e2e::sim sim;
};

std::vector<std::string> quillctl(const std::vector<std::string>& args) {
  std::vector<std::string> argv{e2e::program("quillctl")};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// quillctl.exe under way with QUILLCTL_PIPE set to `pipe`.
e2e::process start(const std::string& pipe, const std::vector<std::string>& args) {
  return e2e::process(quillctl(args), {"QUILLCTL_PIPE=" + pipe});
}

ran run(const std::string& pipe, const std::vector<std::string>& args,
        const std::string& input = "") {
  return e2e::run(quillctl(args), {"QUILLCTL_PIPE=" + pipe}, input);
}

// Takes the service's only pipe instance, as another client would, so that
// the pipe is busy until release().
class occupant {
 public:
  explicit occupant(const std::string& pipe)
      : h_(CreateFileW(text::widen(pipe).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                       OPEN_EXISTING, 0, nullptr)) {
    EXPECT_NE(h_, INVALID_HANDLE_VALUE) << GetLastError();
  }
  ~occupant() { release(); }
  void release() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

TEST(QuillctlWindows, RoundTrip) {
  served s;
  // Lines end in a bare line feed: nothing translates them on the way out.
  struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"call", "settings.get", "{\"key\":\"capture\"}"},
       "{\"key\":\"capture\",\"value\":\"on\"}\n"},
      {{"--json", "peers"}, "{\"peers\":["},
      {{"clip", "send", "--text", "hello"}, "sent to "},
  };
  for (const auto& c : cases) {
    ran r = run(s.pipe, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with(c.out)) << r.out;
    EXPECT_TRUE(r.out.ends_with("\n")) << r.out;
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << r.out;
  }
}

TEST(QuillctlWindows, PipedTextIsSentAsItIs) {
  served s;
  // The simulated service refuses text that is only white space; text with
  // CR LF line ends passes, and stdin was read to its end.
  ran r = run(s.pipe, {"clip", "send"}, "first\r\nsecond\r\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("sent to ")) << r.out;
}

TEST(QuillctlWindows, WordsAndPipeNameAreUnicode) {
  // QUILLCTL_PIPE and the service's --pipe are read as UTF-16.
  served s("-\u00fcn\u00efc\u00f6de-\u30d1\u30a4\u30d7");
  // The method name travels from the UTF-16 command line to the service and
  // comes back in its message, UTF-8 on a redirected stream.
  ran r = run(s.pipe, {"call", "m\u00e9thode.\u65e5\u672c"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quillctl: unknown method m\u00e9thode.\u65e5\u672c\n");
}

// How long a run takes that never dials: the start and exit of a process,
// which the timings below are measured against.
double startAndExit() { return run("", {"version"}).seconds; }

TEST(QuillctlWindows, PipeMissingFailsAtOnce) {
  double base = startAndExit();
  for (bool json : {false, true}) {
    std::vector<std::string> args = {"status"};
    if (json) args.insert(args.begin(), "--json");
    ran r = run("\\\\.\\pipe\\quill-e2e-nobody-here", args);
    EXPECT_EQ(r.status, 3);
    if (json) {
      EXPECT_EQ(r.out,
                "{\"error\":{\"code\":\"NO_SERVER\",\"message\":\"Quillmere is not running (or "
                "the control channel is unavailable)\"},\"ok\":false}\n");
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err, noServer);
    }
    // No wait: well short of the 2 seconds a busy pipe is waited for.
    EXPECT_LT(r.seconds, base + 1.0);
  }
}

TEST(QuillctlWindows, BusyForThreeSecondsFailsAfterTheDeadline) {
  served s;
  double base = startAndExit();
  occupant other(s.pipe);
  e2e::process ctl = start(s.pipe, {"status"});
  // The instance stays taken for 3 seconds, and until quillctl has given up.
  Sleep(3000);
  ran r = ctl.finish();
  other.release();
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, noServer);
  // The dial gives up 2 to 2.5 seconds after it starts (measured closely in
  // the pipe's own tests); here the process's start and exit come on top.
  EXPECT_GE(r.seconds, 2.0);
  EXPECT_LT(r.seconds, base + 3.0);
}

TEST(QuillctlWindows, BusyForAMomentSucceeds) {
  served s;
  occupant other(s.pipe);
  e2e::process ctl = start(s.pipe, {"call", "peers.list"});
  Sleep(800);
  other.release();
  ran r = ctl.finish();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("{\"peers\":[")) << r.out;
}

}  // namespace
