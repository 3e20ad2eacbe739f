/*
 * Tests the clip send command in-process through the fake harness. Each test scripts the service's
 * reply lines, runs the command words, then checks the exact request lines written, the exit
 * status, and the text on standard output and error. Usage errors must exit 2 without any dial. A
 * target given with --to costs a peers listing first, so the send itself becomes request 2.
 */
#include <gtest/gtest.h>

#include "core/cli/fake.h"

namespace {

using clitest::ok;

// A reply naming three recipients, shared by the plain and JSON checks. Plain mode joins the names
// with commas; JSON mode prints the result object as it came.
const std::string threeSent =
    ok(R"({"sent":[{"name":"laptop"},{"name":"phone"},{"name":"tablet"}]})");

// The exact line expected on the channel: the id is a decimal string rather than a number, and the
// line ends in a line feed. The id defaults to 1 because, with no --to, the send is the first
// call.
std::string request(const std::string& params, int id = 1) {
  return R"({"id":")" + std::to_string(id) + R"(","method":"clip.send","params":)" + params + "}\n";
}

// Without --to the params carry no "to" member at all, leaving the choice of recipients to the
// service.
TEST(ClipSend, SendsTextToWhomTheServiceChooses) {
  clitest::harness h;
  h.replies = {threeSent};
  EXPECT_EQ(h.run({"clip", "send", "--text", "hello"}), 0);
  EXPECT_EQ(h.requests, std::vector<std::string>{request(R"({"text":"hello"})")});
  EXPECT_EQ(h.out.text, "sent to laptop, phone, tablet\n");
}

TEST(ClipSend, TextSentAsGiven) {
  struct {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    std::string params;
  } cases[] = {
      {"piped line end kept", {"clip", "send"}, "hi\n", R"({"text":"hi\n"})"},
      {"later --text wins", {"clip", "send", "--text", "a", "--text", "b"}, "", R"({"text":"b"})"},
      {"value that looks like an option",
       {"clip", "send", "--text", "--to"},
       "",
       R"({"text":"--to"})"},
      {"empty --to means no target",
       {"clip", "send", "--to", "", "--text", " x "},
       "",
       R"({"text":" x "})"},
      {"stdin of exactly 1 MiB",
       {"clip", "send"},
       std::string(1 << 20, 'a'),
       R"({"text":")" + std::string(1 << 20, 'a') + "\"}"},
  };
  // Every case gets an empty sent list, so the plain output is "sent to " and a line feed with no
  // names. The 1 MiB case pins that a text of exactly the limit still goes out whole. The empty
  // --to case expects a single request, so no peers listing is made.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clitest::harness h;
    h.in.data = c.input;
    h.replies = {ok(R"({"sent":[]})")};
    EXPECT_EQ(h.run(c.args), 0);
    EXPECT_EQ(h.requests, std::vector<std::string>{request(c.params)});
    EXPECT_EQ(h.out.text, "sent to \n");
  }
}

// One byte past 1 MiB, either a plain letter or a two-byte character straddling the limit, refuses
// the whole text with status 1. Even with --to given, no request is written, so the size check
// comes before peer resolution.
TEST(ClipSend, StdinOverTheLimitIsRefusedNotCut) {
  for (std::string tail : {"a", "\u00e9"}) {
    clitest::harness h;
    h.in.data = std::string((1 << 20) - 1, 'a') + tail + "TAIL";
    EXPECT_EQ(h.run({"clip", "send", "--to", "laptop"}), 1);
    EXPECT_TRUE(h.requests.empty());
    EXPECT_EQ(h.err.text,
              "quillctl: the text on standard input is longer than 1 MiB; "
              "nothing was sent\n");
    EXPECT_EQ(h.out.text, "");
  }
}

// Each case must exit 2 and never dial, not even for --to nowhere. Blank input, including
// non-ASCII spaces, counts as nothing to send.
TEST(ClipSend, UsageErrorsBeforeAnyCall) {
  struct {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  } cases[] = {
      {{"clip"}, "", "clip: expected 'send'"},
      {{"clip", "paste"}, "", "clip: expected 'send'"},
      {{"clip", "send", "extra"}, "", "clip send: unexpected extra"},
      {{"clip", "send", "--text", "a", "--to"}, "", "--to needs a value"},
      {{"clip", "send", "--text"}, "", "--text needs a value"},
      // An unknown word is refused before a missing value is noticed.
      {{"clip", "send", "--bogus"}, "", "clip send: unexpected --bogus"},
      {{"clip", "send", "--text=hi"}, "", "clip send: unexpected --text=hi"},
      {{"clip", "send", "--text", "   "}, "", "nothing to send"},
      {{"clip", "send"}, "", "nothing to send"},
      {{"clip", "send"}, "\n\r\n\t\u00a0\u3000", "nothing to send"},
      {{"clip", "send", "--text", "a\xff"}, "", "the text is not valid UTF-8"},
      {{"clip", "send", "--to", "nowhere"}, "  ", "nothing to send"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    clitest::harness h;
    h.in.data = c.input;
    EXPECT_EQ(h.run(c.args), 2);
    // starts_with, because the usage text follows the message.
    EXPECT_TRUE(h.err.text.starts_with("quillctl: " + c.message + "\nusage: ")) << h.err.text;
    EXPECT_EQ(h.dials, 0);
  }
}

// The lower-case prefix "lap" resolves to the one peer named Laptop. The send then carries its
// device id in a list under "to", as request 2.
TEST(ClipSend, ResolvesTarget) {
  clitest::harness h;
  h.replies = {ok(R"({"peers":[{"device_id":"d1","name":"Laptop","state":"connected"}]})"),
               ok(R"({"sent":[{"name":"Laptop"}]})")};
  EXPECT_EQ(h.run({"clip", "send", "--to", "lap", "--text", "hello"}), 0);
  ASSERT_EQ(h.requests.size(), 2u);
  EXPECT_EQ(h.requests[1], request(R"({"text":"hello","to":["d1"]})", 2));
  EXPECT_EQ(h.out.text, "sent to Laptop\n");
}

// Unreadable standard input fails with status 1 before any dial. A RATE_LIMITED error exits 8 and,
// in JSON mode, goes to standard output as an error object. A JSON-mode success echoes the result.
TEST(ClipSend, Failures) {
  clitest::harness unreadable;
  unreadable.in.fails = true;
  EXPECT_EQ(unreadable.run({"clip", "send"}), 1);
  EXPECT_EQ(unreadable.err.text, "quillctl: read /dev/stdin: input/output error\n");
  EXPECT_EQ(unreadable.dials, 0);

  clitest::harness limited;
  limited.replies = {clitest::failed("RATE_LIMITED", "slow down")};
  EXPECT_EQ(limited.run({"--json", "clip", "send", "--text", "x"}), 8);
  EXPECT_EQ(limited.out.text,
            R"({"error":{"code":"RATE_LIMITED","message":"slow down"},"ok":false})"
            "\n");

  clitest::harness json;
  json.replies = {threeSent};
  EXPECT_EQ(json.run({"--json", "clip", "send", "--text", "x"}), 0);
  EXPECT_EQ(json.out.text, R"({"sent":[{"name":"laptop"},{"name":"phone"},{"name":"tablet"}]})"
                           "\n");
}

}  // namespace
