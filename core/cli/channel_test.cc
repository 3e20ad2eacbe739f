#include <gtest/gtest.h>

#include "core/cli/fake.h"

namespace {

const std::string notRunning = "Quillmere is not running (or the control channel is unavailable)";
const std::string lost = "the connection to Quillmere was lost";

// One reply (the bytes the service sends), then what `call m` shows in text
// mode and, as a failure object, in JSON mode.
TEST(Channel, Replies) {
  struct {
    std::string reply;
    int status;
    std::string out;   // text mode: the result line on success
    std::string msg;   // text mode: the message after "quillctl: "
    std::string code;  // JSON mode: the failure object's code
  } cases[] = {
      {"{\"ok\":true,\"result\":{\"n\":1}}\n", 0, "{\"n\":1}\n", "", ""},
      {"{\"ok\":true,\"result\":{\"n\":1}}\r\n", 0, "{\"n\":1}\n", "", ""},
      {"{\"OK\":true,\"Result\":[1]}\n", 0, "[1]\n", "", ""},
      {"{\"ok\":true}\n", 0, "\n", "", ""},
      {"{\"ok\":true,\"result\":null}\n", 0, "null\n", "", ""},
      {"{\"ok\":true,\"result\":1,\"error\":{\"code\":\"X\"}}\n", 0, "1\n", "", ""},
      {"{\"ok\":false,\"ok\":true,\"result\":2}\n", 0, "2\n", "", ""},
      // In text mode a byte that is not UTF-8 is shown as U+FFFD; --json
      // prints the service's bytes (safe_test.cc).
      {"{\"id\":\"9\",\"extra\":[{}],\"ok\":true,\"result\":\"\xff\"}\n", 0, "\"\xEF\xBF\xBD\"\n",
       "", ""},
      {"{\"o_k\":true,\"re-sult\":1}\n", 1, "", "", ""},
      {"{\"ok\":false}\n", 1, "", "", ""},
      {"{\"ok\":false,\"error\":{\"code\":\"not_paired\",\"message\":\"m\"}}\n", 1, "", "m",
       "not_paired"},
      {"{\"ok\":false,\"error\":{\"code\":\"NOT_PAIRED\",\"message\":\"pair first\"}}\n", 4, "",
       "pair first", "NOT_PAIRED"},
      {"{\"ok\":false,\"error\":{\"code\":\"RATE_LIMITED\",\"message\":\"<slow> & down\"}}\n", 8,
       "", "<slow> & down", "RATE_LIMITED"},
      {"{\"ok\":false,\"error\":{\"code\":\"NO_SERVER\",\"message\":\"x\"}}\n", 1, "", "x",
       "NO_SERVER"},
      {"not json\n", 1, "", "unreadable reply", "INTERNAL"},
      {"\n", 1, "", "unreadable reply", "INTERNAL"},
      {"{\"ok\":true} {}\n", 1, "", "unreadable reply", "INTERNAL"},
      {"{\"ok\":\"true\"}\n", 1, "", "unreadable reply", "INTERNAL"},
      {"{\"ok\":false,\"error\":[]}\n", 1, "", "unreadable reply", "INTERNAL"},
      {"{\"ok\":false,\"error\":{\"code\":7}}\n", 1, "", "unreadable reply", "INTERNAL"},
      {"[true]\n", 1, "", "unreadable reply", "INTERNAL"},
      {"{\"ok\":true,\"result\":{\"a\":}}\n", 1, "", "unreadable reply", "INTERNAL"},
      {"{\"ok\":true}", 3, "", lost, "NO_SERVER"},  // no line feed
      {"", 3, "", lost, "NO_SERVER"},               // closed without a reply
  };
  for (const auto& c : cases) {
    clitest::harness text;
    text.replies = {c.reply};
    EXPECT_EQ(text.run({"call", "m"}), c.status) << c.reply;
    EXPECT_EQ(text.out.text, c.out) << c.reply;
    EXPECT_EQ(text.err.text, c.status ? "quillctl: " + c.msg + "\n" : "") << c.reply;

    clitest::harness js;
    js.replies = {c.reply};
    EXPECT_EQ(js.run({"--json", "call", "m"}), c.status) << c.reply;
    EXPECT_EQ(js.err.text, "") << c.reply;
    if (c.status) {
      EXPECT_EQ(js.out.text,
                json::write(json::Object{
                    {"error", json::Object{{"code", c.code}, {"message", c.msg}}}, {"ok", false}}) +
                    "\n")
          << c.reply;
    }
  }
}

TEST(Channel, ServiceNotRunning) {
  clitest::harness h;
  h.serverDown = true;
  EXPECT_EQ(h.run({"call", "status"}), 3);
  EXPECT_EQ(h.err.text, "quillctl: " + notRunning + "\n");
  EXPECT_EQ(h.out.text, "");
}

TEST(Channel, OneConnectionRisingIds) {
  clitest::harness h;
  h.replies = {
      "{\"ok\":true,\"result\":1}\n{\"ok\":false,\"error\":{}}\n{\"ok\":true,\"result\":3}\n"};
  cli::app a(h.env());
  EXPECT_EQ(*a.call("peers.list", json::Object{}), "1");
  EXPECT_FALSE(a.call("clip.send", json::Object{{"text", "hi"}, {"to", json::Array{"d1"}}}));
  EXPECT_EQ(*a.call("x", nullptr), "3");
  EXPECT_EQ(h.dials, 1);
  EXPECT_EQ(h.requests, (std::vector<std::string>{
                            R"({"id":"1","method":"peers.list","params":{}})"
                            "\n",
                            R"({"id":"2","method":"clip.send","params":{"text":"hi","to":["d1"]}})"
                            "\n",
                            R"({"id":"3","method":"x","params":null})"
                            "\n"}));
}

TEST(Channel, FailedDialUsesNoNumberAndIsRetried) {
  clitest::harness h;
  h.serverDown = true;
  cli::app a(h.env());
  auto first = a.call("status", json::Object{});
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().Code, "NO_SERVER");
  EXPECT_EQ(first.error().Exit, 3);
  EXPECT_EQ(a.lastID, 0);
  EXPECT_EQ(a.conn, nullptr);

  h.serverDown = false;
  h.replies = {"{\"ok\":true}\n"};
  ASSERT_TRUE(a.call("status", json::Object{}));
  EXPECT_EQ(h.dials, 2);
  EXPECT_EQ(h.requests.at(0), R"({"id":"1","method":"status","params":{}})"
                              "\n");
}

TEST(Channel, BrokenConnectionStaysBroken) {
  clitest::harness h;
  h.writesFail = true;
  cli::app a(h.env());
  for (int i = 1; i <= 2; i++) {
    auto r = a.call("status", json::Object{});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Msg, lost);
    EXPECT_EQ(a.lastID, i);  // a request that failed after the dial used its number
  }
  EXPECT_EQ(h.dials, 1);  // never re-dialled
}

TEST(Channel, LinesOfAnyLengthAcrossReads) {
  // A result larger than the reader's buffer, delivered in odd-sized pieces,
  // followed by a second reply in the same stream.
  std::string big((3 << 20) + 17, 'x');
  clitest::harness h;
  h.chunk = 65537;
  h.replies = {"{\"ok\":true,\"result\":\"" + big + "\"}\n", "{\"ok\":true,\"result\":2}\n"};
  cli::app a(h.env());
  a.json = true;
  auto r = a.call("x", json::Object{});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "\"" + big + "\"");
  EXPECT_EQ(*a.call("y", json::Object{}), "2");
}

// The whole of a large reply is checked before any of it is printed: a fault
// in its last bytes gives the failure object and no part of the result.
TEST(Channel, LargeReplyUnreadableAtItsEnd) {
  std::string big((3 << 20) + 17, 'x');
  struct {
    std::string reply;
    int status;
    std::string out;
  } cases[] = {
      {"{\"ok\":true,\"result\":[\"" + big + "\"]}\n", 0, "[\"" + big + "\"]\n"},
      {"{\"ok\":true,\"result\":[\"" + big + "\"}\n", 1,
       R"({"error":{"code":"INTERNAL","message":"unreadable reply"},"ok":false})"
       "\n"},
      {"{\"ok\":true,\"result\":[\"" + big + "\x01\"]}\n", 1,
       R"({"error":{"code":"INTERNAL","message":"unreadable reply"},"ok":false})"
       "\n"},
  };
  for (const auto& c : cases) {
    clitest::harness h;
    h.chunk = 65537;
    h.replies = {c.reply};
    EXPECT_EQ(h.run({"--json", "call", "m"}), c.status);
    EXPECT_TRUE(h.out.text == c.out) << h.out.text.substr(0, 80);
  }
}

}  // namespace
