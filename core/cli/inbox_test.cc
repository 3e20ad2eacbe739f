/*
 * Tests the inbox commands and the text::oneLine preview through a harness that replays canned
 * service replies and records each request, the output and error text, and how often a connection
 * was dialled. Each table case runs in a fresh harness, so request ids start at "1" every time.
 * The list fixture pins the local time zone so that printed times are fixed, and it puts the
 * caller's TZ back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/cli/fake.h"
#include "core/text/text.h"

namespace {

using clitest::ok;

// Sets TZ (or unsets it, given null) and has the C library read it again.
void setZone(const char* tz) {
#ifdef _WIN32
  // An empty value removes TZ here, which stands for the unset case.
  _putenv_s("TZ", tz ? tz : "");
  _tzset();
#else
  if (tz)
    setenv("TZ", tz, 1);
  else
    unsetenv("TZ");
  tzset();
#endif
}

// The width of 60 is the one inbox list uses. Sixty x's plus "y" make 61 characters, so 59 are
// kept and "…" is added, 60 in all. The 59 x's followed by " \n z" collapse to 61 characters and
// are cut the same way.
TEST(OneLine, Preview) {
  std::string sixty(60, 'x');
  struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"a\n\n  b", "a b"},
      {" \t lead and trail \r\n", "lead and trail"},
      {"no\u00a0break\u2003em", "no break em"},
      {sixty, sixty},
      {sixty + "y", std::string(59, 'x') + "\u2026"},
      {std::string(59, 'x') + " \n z", std::string(59, 'x') + "\u2026"},
      // Invalid bytes are escaped (4 characters each), and no escape is cut.
      {std::string(70, '\xff'),
       [] {
         // Fourteen escapes make 56 characters. A fifteenth would reach 60 and leave no room for
         // "…", so the cut falls between whole escapes.
         std::string s;
         for (int i = 0; i < 14; i++) s += "\\xff";
         return s + "\u2026";
       }()},
      {"a\x1b[2J", "a\\x1b[2J"},
      {std::string(30, ' ') + "\u00e9" + std::string(65, 'e'),
       "\u00e9" + std::string(58, 'e') + "\u2026"},
      {"", ""},
  };
  // The é case counts width in characters, not bytes: the leading blanks go, then é and 58 e's
  // plus "…" make 60.
  for (const auto& c : cases) EXPECT_EQ(text::oneLine(c.in, 60), c.out) << c.in;
}

class InboxList : public ::testing::Test {
 protected:
  // A zone five and a half hours east of UTC, with no summer time.
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // An optional keeps an unset TZ apart from an empty one, so TearDown restores exactly what was
    // there.
    saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    // In the POSIX form the offset is what is added to local time to reach UTC, hence the minus
    // sign for a zone east of UTC.
    setZone("XST-5:30");
  }
  void TearDown() override { setZone(saved_ ? saved_->c_str() : nullptr); }
  std::optional<std::string> saved_;
};

// e2's name has 16 characters, more than its 12-column width, so padRight leaves it whole and the
// row runs wider. received_at 0 prints as 01-01 05:30. e3's members are all of the wrong type or
// missing, so its name, state and text stay empty and its time is 0. That leaves blanks across 2 +
// 12 + 1 + 9 + 1 + 2 columns before the id.
TEST_F(InboxList, Table) {
  clitest::harness h;
  // 1709845500 is 2024-03-07 21:05 UTC; 02:35 on the 8th in the zone above.
  h.replies = {ok(
      R"({"items":[{"event_id":"e1","from_name":"laptop","text":"hello\nworld","sensitive":false,)"
      R"("state":"new","received_at":1709845500},)"
      R"({"event_id":"e2","from_name":"Téléphone de Zoë","text":"hunter2","sensitive":true,)"
      R"("state":"delivered","received_at":0},)"
      R"({"event_id":"e3","from_name":3,"text":["x"],"sensitive":"yes"}]})")};
  EXPECT_EQ(h.run({"inbox"}), 0);
  // A bare inbox is inbox list with the default limit of 20.
  EXPECT_EQ(h.requests[0], R"({"id":"1","method":"inbox.list","params":{"limit":20}})"
                           "\n");
  EXPECT_EQ(h.out.text,
            "03-08 02:35  laptop       new       hello world  e1\n"
            "01-01 05:30  Téléphone de Zoë delivered (sensitive, hidden)  e2\n"
            "01-01 05:30" +
                std::string(2 + 12 + 1 + 9 + 1 + 2, ' ') + "e3\n");
}

// Status 2 marks a usage fault. "+5" loses its plus before parsing; "+-5" keeps it, and from_chars
// refuses a leading plus. 9223372036854775807, the largest signed 64-bit value, passes, and one
// more overflows. With a repeated --limit, the last value is the one used.
TEST(Inbox, Limit) {
  struct {
    std::vector<std::string> args;
    int status;
    std::string sent;  // the limit sent, or the usage message
  } cases[] = {
      {{"inbox", "list", "--limit", "+5"}, 0, "5"},
      {{"inbox", "list", "--limit", "3", "--limit", "9"}, 0, "9"},
      {{"inbox", "list", "--limit", "9223372036854775807"}, 0, "9223372036854775807"},
      {{"inbox", "list", "--limit", "0"}, 2, "--limit must be a positive number"},
      {{"inbox", "list", "--limit", "-3"}, 2, "--limit must be a positive number"},
      {{"inbox", "list", "--limit", "ten"}, 2, "--limit must be a positive number"},
      {{"inbox", "list", "--limit", "+-5"}, 2, "--limit must be a positive number"},
      {{"inbox", "list", "--limit", ""}, 2, "--limit must be a positive number"},
      {{"inbox", "list", "--limit", "9223372036854775808"}, 2, "--limit must be a positive number"},
      {{"inbox", "list", "--limit"}, 2, "inbox list: unexpected --limit"},
      {{"inbox", "list", "-n", "3"}, 2, "inbox list: unexpected -n"},
      {{"inbox", "list", "--limit=3"}, 2, "inbox list: unexpected --limit=3"},
      // The words are judged in their order: the first fault is reported.
      {{"inbox", "list", "--limit", "0", "--bogus"}, 2, "--limit must be a positive number"},
      {{"inbox", "list", "--bogus", "--limit", "0"}, 2, "inbox list: unexpected --bogus"},
      {{"inbox", "remove"}, 2, "inbox: unknown subcommand remove"},
      {{"inbox", "show"}, 2, "inbox show EVENT_ID"},
      {{"inbox", "show", "a", "b"}, 2, "inbox show EVENT_ID"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    clitest::harness h;
    h.replies = {ok(R"({"items":[]})")};
    EXPECT_EQ(h.run(c.args), c.status);
    if (c.status == 0) {
      EXPECT_EQ(h.requests[0],
                R"({"id":"1","method":"inbox.list","params":{"limit":)" + c.sent + "}}\n");
      EXPECT_EQ(h.out.text, "inbox is empty\n");
    } else {
      // Argument faults are reported before the service is dialled.
      EXPECT_TRUE(h.err.text.starts_with("quillctl: " + c.sent + "\nusage: "));
      EXPECT_EQ(h.dials, 0);
    }
  }
}

// Text without a final line end gets one, so even empty text prints a single "\n". Sensitive text
// puts nothing on standard output, only the note on standard error, and the command still
// succeeds.
TEST(Inbox, Show) {
  struct {
    std::string name;
    std::string result;
    std::string out, err;
  } cases[] = {
      {"adds a line end", R"({"text":"one\ntwo","sensitive":false})", "one\ntwo\n", ""},
      {"keeps its line end", R"({"text":"one\n"})", "one\n", ""},
      {"empty text", R"({"text":""})", "\n", ""},
      {"sensitive", R"({"text":"hunter2","sensitive":true})", "",
       "this item looks sensitive; its text is only shown in the Quillmere window\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clitest::harness h;
    h.replies = {ok(c.result)};
    EXPECT_EQ(h.run({"inbox", "show", "e1"}), 0);
    EXPECT_EQ(h.requests[0], R"({"id":"1","method":"inbox.get","params":{"event_id":"e1"}})"
                             "\n");
    EXPECT_EQ(h.out.text, c.out);
    EXPECT_EQ(h.err.text, c.err);
  }
}

// With --json the raw result is printed as received, sensitive text included, and nothing goes to
// standard error. A NOT_FOUND error gives status 7 and prints the service's message.
TEST(Inbox, JSONAndErrors) {
  clitest::harness json;
  json.replies = {ok(R"({"text":"hunter2","sensitive":true})")};
  EXPECT_EQ(json.run({"--json", "inbox", "show", "e1"}), 0);
  EXPECT_EQ(json.out.text, "{\"text\":\"hunter2\",\"sensitive\":true}\n");
  EXPECT_EQ(json.err.text, "");

  clitest::harness missing;
  missing.replies = {clitest::failed("NOT_FOUND", "no such item")};
  EXPECT_EQ(missing.run({"inbox", "show", "e9"}), 7);
  EXPECT_EQ(missing.err.text, "quillctl: no such item\n");
}

}  // namespace
