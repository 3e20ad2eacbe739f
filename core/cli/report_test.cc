#include <gtest/gtest.h>

#include <optional>

#include "core/cli/fake.h"

namespace {

TEST(ExitFor, Table) {
  struct {
    std::string code;
    int exit;
  } cases[] = {
      {"NOT_PAIRED", 4},   {"HASH_MISMATCH", 5},   {"PEER_OFFLINE", 6},     {"NO_TAILNET", 6},
      {"EXPIRED", 7},      {"PAIRING_EXPIRED", 7}, {"NOT_FOUND", 7},        {"RATE_LIMITED", 8},
      {"SEQUENCE_GAP", 8}, {"INVALID", 2},         {"METHOD_NOT_FOUND", 2}, {"", 1},
      {"not_paired", 1},   {"NO_SERVER", 1},       {"INTERNAL", 1},         {"NOT_PAIRED ", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::exitFor(c.code), c.exit) << c.code;
}

TEST(CallError, TextForm) {
  EXPECT_EQ((cli::callError{"NOT_FOUND", "no such item", 7}).Error(), "NOT_FOUND: no such item");
}

TEST(Fail, TextAndJsonForms) {
  cli::callError e{"NOT_PAIRED", "no <device> & \"more\"", 4};
  {
    clitest::harness h;
    cli::app a(h.env());
    EXPECT_EQ(a.fail(e), 4);
    EXPECT_EQ(h.out.text, "");
    EXPECT_EQ(h.err.text, "quillctl: no <device> & \"more\"\n");
  }
  {
    clitest::harness h;
    cli::app a(h.env());
    a.json = true;
    EXPECT_EQ(a.fail(e), 4);
    EXPECT_EQ(
        h.out.text,
        R"({"error":{"code":"NOT_PAIRED","message":"no \u003cdevice\u003e \u0026 \"more\""},"ok":false})"
        "\n");
    EXPECT_EQ(h.err.text, "");
  }
  for (bool json : {false, true}) {
    clitest::harness h;
    cli::app a(h.env());
    a.json = json;
    EXPECT_EQ(a.fail(cli::plainError{"open x: no such file"}), 1);
    EXPECT_EQ(h.out.text, "");
    EXPECT_EQ(h.err.text, "quillctl: open x: no such file\n");
  }
}

TEST(Emit, OnlyInJsonMode) {
  clitest::harness h;
  cli::app a(h.env());
  EXPECT_FALSE(a.emit("{\"x\":1}"));
  EXPECT_EQ(h.out.text, "");
  a.json = true;
  EXPECT_TRUE(a.emit("{\"x\": 1}"));
  EXPECT_TRUE(a.emit(""));
  EXPECT_EQ(h.out.text, "{\"x\": 1}\n\n");
}

TEST(Simple, AcknowledgesOrEmitsOrFails) {
  struct {
    bool json;
    std::string reply;
    int status;
    std::string out, err;
  } cases[] = {
      {false, "{\"ok\":true}\n", 0, "accepted\n", ""},
      {true, "{\"ok\":true,\"result\":{}}\n", 0, "{}\n", ""},
      {true, "{\"ok\":true}\n", 0, "\n", ""},
      {false,
       "{\"ok\":false,\"error\":{\"code\":\"NOT_FOUND\",\"message\":\"unknown transfer\"}}\n", 7,
       "", "quillctl: unknown transfer\n"},
  };
  for (const auto& c : cases) {
    clitest::harness h;
    h.replies = {c.reply};
    cli::app a(h.env());
    a.json = c.json;
    EXPECT_EQ(a.simple("file.accept", {{"transfer_id", "t1"}}, "accepted"), c.status);
    EXPECT_EQ(h.out.text, c.out) << c.reply;
    EXPECT_EQ(h.err.text, c.err) << c.reply;
    EXPECT_EQ(h.requests.at(0), R"({"id":"1","method":"file.accept","params":{"transfer_id":"t1"}})"
                                "\n");
  }
}

// request() and ask(), in both modes: what is decoded, what is printed, and
// the status a failure or the JSON line ends the handler with.
TEST(Request, DecodesReportsAndPrints) {
  const std::string answer = "{\"ok\":true,\"result\":{\"n\":\"one\",\"k\":7}}\n";
  const std::string refused =
      "{\"ok\":false,\"error\":{\"code\":\"NOT_FOUND\",\"message\":\"gone\"}}\n";
  struct {
    bool ask, json;
    std::string reply;
    std::optional<std::string> raw;  // the result handed back; none: the handler ends
    int status;                      // ...with this status
    std::string n;                   // the decoded field
    std::string out, err;
  } cases[] = {
      {false, false, answer, R"({"n":"one","k":7})", 0, "one", "", ""},
      {false, true, answer, R"({"n":"one","k":7})", 0, "one", "", ""},
      {true, false, answer, R"({"n":"one","k":7})", 0, "one", "", ""},
      // The JSON line is the answer; nothing is decoded.
      {true, true, answer, std::nullopt, 0, "", "{\"n\":\"one\",\"k\":7}\n", ""},
      // The lenient rule: a member of the wrong type leaves its field empty.
      {true, false, "{\"ok\":true,\"result\":{\"n\":[1]}}\n", R"({"n":[1]})", 0, "", "", ""},
      {false, false, refused, std::nullopt, 7, "", "", "quillctl: gone\n"},
      {true, false, refused, std::nullopt, 7, "", "", "quillctl: gone\n"},
      {true, true, refused, std::nullopt, 7, "",
       R"({"error":{"code":"NOT_FOUND","message":"gone"},"ok":false})"
       "\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ask ? "ask" : "request") + (c.json ? " --json " : " ") + c.reply);
    clitest::harness h;
    h.replies = {c.reply};
    cli::app a(h.env());
    a.json = c.json;
    std::string n;
    auto got = c.ask ? a.ask("m", json::Object{{"x", 1}}, {{"n", &n}})
                     : a.request("m", json::Object{{"x", 1}}, {{"n", &n}});
    if (c.raw) {
      ASSERT_TRUE(got);
      EXPECT_EQ(*got, *c.raw);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), c.status);
    }
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(h.out.text, c.out);
    EXPECT_EQ(h.err.text, c.err);
    EXPECT_EQ(h.requests, std::vector<std::string>{R"({"id":"1","method":"m","params":{"x":1}})"
                                                   "\n"});
  }
}

}  // namespace
