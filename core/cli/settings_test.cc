/*
 * Table tests for `settings get`: each case fakes one reply, then checks the exit status, the
 * exact request line and standard output. The error tests check usage failures and a failed reply.
 */
#include <gtest/gtest.h>

#include "core/cli/fake.h"

namespace {

using clitest::ok;

TEST(Settings, Get) {
  struct {
    std::string name;
    std::vector<std::string> args;
    std::string params;
    std::string result;
    std::string out;
  } cases[] = {
      {"all, sorted by bytes",
       {"settings", "get"},
       "{}",
       R"({"settings":{"alpha":"1","Zeta":"a = b","_x":"","Beta":"two words","\u00e9":"e"}})",
       "Beta = two words\nZeta = a = b\n_x = \nalpha = 1\n\u00e9 = e\n"},
      {"one key, extra words ignored",
       {"settings", "get", "a", "b"},
       R"({"key":"a"})",
       R"({"key":"a","value":"x y"})",
       "x y\n"},
      {"the reply decides: a key",
       {"settings", "get"},
       "{}",
       R"({"key":"a","value":"v","settings":{"b":"c"}})",
       "v\n"},
      {"the reply decides: a list",
       {"settings", "get", "a"},
       R"({"key":"a"})",
       R"({"settings":{"b":"c"}})",
       "b = c\n"},
      {"nothing", {"settings", "get"}, "{}", "{}", ""},
      {"wrong types", {"settings", "get"}, "{}", R"({"key":1,"settings":[1]})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clitest::harness h;
    h.replies = {ok(c.result)};
    // Every case exits 0, even when the reply's fields have the wrong types and nothing is
    // printed.
    EXPECT_EQ(h.run(c.args), 0);
    EXPECT_EQ(h.requests[0], R"({"id":"1","method":"settings.get","params":)" + c.params + "}\n");
    EXPECT_EQ(h.out.text, c.out);
  }
}

TEST(Settings, Errors) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"settings"}, {"settings", "set", "x", "y"}}) {
    clitest::harness h;
    // A missing or wrong subcommand is a usage error: status 2, the message then the usage text,
    // and no connection is dialled.
    EXPECT_EQ(h.run(args), 2);
    EXPECT_TRUE(h.err.text.starts_with("quillctl: settings: expected 'get [KEY]'\nusage: "));
    EXPECT_EQ(h.dials, 0);
  }
  clitest::harness h;
  h.replies = {clitest::failed("NOT_FOUND", "no such setting")};
  // A failed reply is expected to give status 7, with its message on standard error and nothing on
  // standard output.
  EXPECT_EQ(h.run({"settings", "get", "nope"}), 7);
  EXPECT_EQ(h.out.text, "");
  EXPECT_EQ(h.err.text, "quillctl: no such setting\n");
}

}  // namespace
