#include <gtest/gtest.h>

#include "core/cli/fake.h"

namespace {

std::string usageText() {
  clitest::harness h;
  h.run({"help"});
  return h.err.text;
}

TEST(Run, UsageTextLayout) {
  std::string u = usageText();
  EXPECT_TRUE(u.starts_with("usage: quillctl [--json] <command>\n  version\n"));
  EXPECT_TRUE(u.ends_with("PEER is a device id, or a device name (a unique prefix is enough).\n"));
  EXPECT_EQ(u.find('\t'), std::string::npos);
  for (std::string remark :
       {"(reads stdin when --text is absent)", "(any method the control channel allows)"}) {
    std::size_t at = u.find(remark);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(at - (u.rfind('\n', at) + 1), 42u) << remark;
  }
}

// Words, then what the run shows; the service is stopped, so any command that
// reached it would fail with status 3.
TEST(Run, FlagScanAndDispatch) {
  const std::string u = usageText();
  const std::string version = "quillctl (core 0.0.1, protocol quillmere/v1)\n";
  struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{}, 2, "", u},
      {{"--json"}, 2, "", u},
      {{"--help"}, 0, "", u},
      {{"--json", "--help"}, 0, "", u},
      {{"help"}, 0, "", u},
      {{"-h"}, 0, "", u},
      {{"help", "status"}, 0, "", u},
      {{"--", "status"}, 2, "", "quillctl: unknown flag --\n" + u},
      {{"--verbose", "version"}, 2, "", "quillctl: unknown flag --verbose\n" + u},
      {{"--json", "--json", "--bogus"}, 2, "", "quillctl: unknown flag --bogus\n" + u},
      {{"-x"}, 2, "", "quillctl: unknown command \"-x\"\n" + u},
      {{"Status"}, 2, "", "quillctl: unknown command \"Status\"\n" + u},
      {{"a\tb"}, 2, "", "quillctl: unknown command \"a\\tb\"\n" + u},
      {{"-"}, 2, "", "quillctl: unknown command \"-\"\n" + u},
      {{"version"}, 0, version, ""},
      {{"version", "extra"}, 0, version, ""},
      {{"--json", "version"}, 0, version, ""},
      {{"--json", "--json", "version"}, 0, version, ""},
      {{"version", "--bogus"}, 0, version, ""},  // only leading words are flags
  };
  for (const auto& c : cases) {
    clitest::harness h;
    h.serverDown = true;
    EXPECT_EQ(h.run(c.args), c.status) << testing::PrintToString(c.args);
    EXPECT_EQ(h.out.text, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(h.err.text, c.err) << testing::PrintToString(c.args);
    EXPECT_EQ(h.dials, 0) << testing::PrintToString(c.args);
  }
}

TEST(Run, ClosesTheConnectionOnceAfterTheHandler) {
  clitest::harness h;
  h.replies = {"{\"ok\":false,\"error\":{\"code\":\"NOT_FOUND\",\"message\":\"gone\"}}\n"};
  EXPECT_EQ(h.run({"call", "inbox.get"}), 7);
  EXPECT_EQ(h.closes, 1);

  clitest::harness never;
  never.run({"version"});
  EXPECT_EQ(never.closes, 0);
}

TEST(Run, GlobalJsonFlagOnlyBeforeTheCommand) {
  clitest::harness h;
  h.serverDown = true;
  EXPECT_EQ(h.run({"call", "status", "{}", "--json"}), 2);  // a third word
  EXPECT_EQ(h.run({"--json", "call", "status"}), 3);
  EXPECT_EQ(
      h.out.text,
      R"j({"error":{"code":"NO_SERVER","message":"Quillmere is not running (or the control channel is unavailable)"},"ok":false})j"
      "\n");
}

// A failed write to standard output ends the run with status 1 and one
// message, whatever the command made of it; what was written before stays
// whole, and nothing more is written after it.
TEST(Run, WriteErrorOnStandardOutput) {
  const std::string peers = clitest::ok(
      R"({"peers":[{"device_id":"d1","name":"a","state":"s"},{"device_id":"d2","name":"b","state":"s"}]})");
  const std::string firstLine = "a                             s           queued 0   d1\n";
  struct {
    std::vector<std::string> words;
    std::string reply;
    std::size_t room;
    std::string out;
  } cases[] = {
      {{"version"}, "", 0, ""},
      {{"peers"}, peers, firstLine.size(), firstLine},
      {{"peers"}, peers, firstLine.size() + 5, firstLine + "b    "},
      {{"--json", "peers"}, peers, 0, ""},
      // The failure object itself could not be written: the status says so.
      {{"--json", "status"}, clitest::failed("NOT_PAIRED", "pair first"), 0, ""},
      {{"call", "m"}, clitest::ok("[1]"), 2, "[1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    clitest::harness h;
    h.replies = {c.reply};
    h.out.room = c.room;
    EXPECT_EQ(h.run(c.words), 1);
    EXPECT_EQ(h.out.text, c.out);
    EXPECT_EQ(h.err.text, "quillctl: write error: No space left on device\n");
  }
}

// A reader that went away (`quillctl peers | head -1`) ends the run quietly
// with 141, as a shell reports a tool that SIGPIPE ended.
TEST(Run, BrokenPipeOnStandardOutputEndsQuietly) {
  for (std::vector<std::string> words : {std::vector<std::string>{"version"}, {"peers"}}) {
    clitest::harness h;
    h.replies = {clitest::ok(R"({"peers":[{"device_id":"d1"},{"device_id":"d2"}]})")};
    h.out.room = 3;
    h.out.full = {true, "Broken pipe"};
    EXPECT_EQ(h.run(words), 141);
    EXPECT_EQ(h.err.text, "");
  }
}

}  // namespace
