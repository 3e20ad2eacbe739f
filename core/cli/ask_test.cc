#include <gtest/gtest.h>

#include <optional>

#include "core/cli/fake.h"

namespace {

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
