/*
 * Runs whole `call` commands through the fake harness and checks three things: the request line
 * that reaches the service, which usage errors end the run before any dial, and that the result is
 * printed as the service sent it.
 */
#include <gtest/gtest.h>

#include "core/cli/fake.h"

namespace {

// The space inside the result shows that output is the reply's raw result bytes, not a rewritten
// value.
const std::string okReply = "{\"ok\":true,\"result\":{\"a\": 1}}\n";

// The parameters are parsed and written again by the JSON writer. Keys are sorted, a duplicate key
// keeps its last value, and <&> is escaped. Numbers pass through a double, so 9007199254740993
// arrives as 9007199254740992.
TEST(CallCommand, SendsTheNormalisedParameters) {
  struct {
    std::vector<std::string> args;
    std::string params;
  } cases[] = {
      {{"peers.list"}, "{}"},
      {{"m", "[1, 2.50]"}, "[1,2.5]"},
      {{"m", R"({"b": 1, "a": 2})"}, R"({"a":2,"b":1})"},
      {{"m", R"({"a": 1, "a": "<&>"})"}, R"({"a":"\u003c\u0026\u003e"})"},
      {{"m", "null"}, "null"},
      {{"m", " 1e21 "}, "1e+21"},
      {{"m", "0.0000001"}, "1e-7"},
      {{"m", "9007199254740993"}, "9007199254740992"},
      {{"m", "[123456789012345678901, 1e-6, 1e-7, -0, 5e-324]"},
       "[123456789012345680000,0.000001,1e-7,-0,5e-324]"},
      {{"m", "1.7976931348623157e308"}, "1.7976931348623157e+308"},
      {{"", "\"x\""}, "\"x\""},  // an empty method is sent as it is
  };
  for (const auto& c : cases) {
    clitest::harness h;
    h.replies = {okReply};
    std::vector<std::string> args{"call"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(h.run(args), 0) << testing::PrintToString(c.args);
    ASSERT_EQ(h.requests.size(), 1u);
    // The method goes through json::write too, so an empty method becomes "" in the request.
    EXPECT_EQ(h.requests[0], "{\"id\":\"1\",\"method\":" + json::write(c.args[0]) +
                                 ",\"params\":" + c.params + "}\n");
    EXPECT_EQ(h.out.text, "{\"a\": 1}\n");  // the result exactly as sent
  }
}

TEST(CallCommand, UsageErrorsNeverContactTheService) {
  struct {
    std::vector<std::string> args;
    std::string msg;
  } cases[] = {
      {{"call"}, "call METHOD [JSON]"},
      {{"call", "a", "{}", "c"}, "call METHOD [JSON]"},
      {{"call", "m", "{"}, "the parameters are not valid JSON"},
      {{"call", "m", ""}, "the parameters are not valid JSON"},
      {{"call", "m", "  "}, "the parameters are not valid JSON"},
      {{"call", "m", "{} x"}, "the parameters are not valid JSON"},
      {{"call", "m", "1e400"}, "the parameters are not valid JSON"},
      {{"--json", "call", "m", "[1,]"}, "the parameters are not valid JSON"},
  };
  for (const auto& c : cases) {
    clitest::harness h;
    // With the service down any dial would fail, so dials staying 0 proves that every usage check
    // comes before the request.
    h.serverDown = true;
    EXPECT_EQ(h.run(c.args), 2) << testing::PrintToString(c.args);
    EXPECT_TRUE(h.err.text.starts_with("quillctl: " + c.msg + "\nusage: "));
    EXPECT_EQ(h.out.text, "");
    EXPECT_EQ(h.dials, 0);
  }
}

// In --json mode ask() emits the raw result itself, so "[1, 2]" keeps its space.
TEST(CallCommand, PrintsTheResultInJsonModeToo) {
  clitest::harness h;
  h.replies = {"{\"result\":[1, 2],\"ok\":true}\n"};
  EXPECT_EQ(h.run({"--json", "call", "x"}), 0);
  EXPECT_EQ(h.out.text, "[1, 2]\n");
}

}  // namespace
