/*
 * Tests the shared reporters: exitFor's mapping from error codes to exit statuses, callError's
 * text form, both forms of fail, and emit. Each case runs an app over a clitest::harness and
 * compares the captured standard output and error text byte for byte.
 */
#include <gtest/gtest.h>

#include "core/cli/fake.h"

namespace {

// Matching is exact and case-sensitive: a lower-case code, a trailing space, the empty code and
// any unlisted code all give 1.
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
    // Text mode keeps <, & and the quotes as they are, after the quillctl prefix.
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
    // A plainError goes to standard error with status 1 even in JSON mode.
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
  // The raw text is written unchanged, spaces included, and an empty one still yields a line feed.
  EXPECT_TRUE(a.emit("{\"x\": 1}"));
  EXPECT_TRUE(a.emit(""));
  EXPECT_EQ(h.out.text, "{\"x\": 1}\n\n");
}

}  // namespace
