/*
 * Tests PEER resolution as clip send and file send reach it, and the peers listing, against a
 * harness that replays canned replies and records requests, output, error text, dials and closes.
 * device and devices build peers.list results from fixed templates. Each case runs in a fresh
 * harness, so request ids start at "1".
 */
#include <gtest/gtest.h>

#include "core/cli/fake.h"

namespace {

using clitest::ok;

// The arguments go into the JSON unescaped, so they must hold no quote or backslash; platform and
// outbox_pending are fixed.
std::string device(const std::string& id, const std::string& name, const std::string& state) {
  return R"({"device_id":")" + id + R"(","name":")" + name + R"(","platform":"windows","state":")" +
         state + R"(","outbox_pending":0})";
}

std::string devices(std::initializer_list<std::string> list) {
  std::string s = R"({"peers":[)";
  // The string ends in '[' only before the first record, so every later record is preceded by a
  // comma.
  for (const std::string& d : list) s += (s.back() == '[' ? "" : ",") + d;
  return s + "]}";
}

// Resolution is reached through clip send, which sends the resolved id on.
struct resolveCase {
  std::string name;
  std::string peers;
  std::string query;
  int status;
  // On failure this holds the whole expected error text, not just the message.
  std::string sentTo;  // the id sent with clip.send, or the message
};

// "lap" is a prefix of both laptop and Laptop-Work, hence status 2. "phone" equals one name but is
// also a prefix of "Phone 2", so a whole-name match gets no preference. "abc" is a prefix of x1's
// name but is the id of the third device, and the id wins. A revoked device can be reached only by
// its id. In the message, the query is quoted with its line end and quote escaped.
TEST(ResolvePeer, Table) {
  std::string two =
      devices({device("d1", "laptop", "connected"), device("d2", "Laptop-Work", "connected")});
  const resolveCase cases[] = {
      {"ambiguous prefix", two, "lap", 2,
       "quillctl: \"lap\" matches several devices; use the device id\n"},
      {"prefix ignores case", two, "LAPTOP-W", 0, "d2"},
      {"whole name is only a prefix",
       devices({device("p1", "Phone", "connected"), device("p2", "Phone 2", "connected")}), "phone",
       2, "quillctl: \"phone\" matches several devices; use the device id\n"},
      {"revoked device by exact id", devices({device("r1", "old", "revoked")}), "r1", 0, "r1"},
      {"revoked device by name", devices({device("r1", "old", "revoked")}), "ol", 4,
       "quillctl: no paired device matches \"ol\"\n"},
      {"id beats earlier name match",
       devices({device("x1", "abc-laptop", "connected"), device("x2", "desk", "connected"),
                device("abc", "tablet", "connected")}),
       "abc", 0, "abc"},
      {"id is case-sensitive", devices({device("AbC", "tablet", "connected")}), "abc", 4,
       "quillctl: no paired device matches \"abc\"\n"},
      {"non-ASCII name lower-cased", devices({device("u1", "ÉCRAN", "connected")}), "écr", 0, "u1"},
      {"query quoted in message", devices({}), "a\n\"b", 4,
       "quillctl: no paired device matches \"a\\n\\\"b\"\n"},
      {"result without peers", "[1,2]", "x", 4, "quillctl: no paired device matches \"x\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clitest::harness h;
    // The clip.send reply is used only when resolution succeeds.
    h.replies = {ok(c.peers), ok(R"({"sent":[{"name":"n"}]})")};
    EXPECT_EQ(h.run({"clip", "send", "--to", c.query, "--text", "hi"}), c.status);
    if (c.status == 0) {
      ASSERT_EQ(h.requests.size(), 2u);
      EXPECT_EQ(h.requests[1], R"({"id":"2","method":"clip.send","params":{"text":"hi","to":[")" +
                                   c.sentTo + "\"]}}\n");
    } else {
      // A failed resolution sends nothing after peers.list.
      EXPECT_EQ(h.requests.size(), 1u);
      EXPECT_EQ(h.err.text, c.sentTo);
    }
  }
}

// The empty query, reached through file send without --to.
TEST(ResolvePeer, EmptyQuery) {
  // An unpaired device is not revoked, so it is still a candidate, which makes two.
  const resolveCase cases[] = {
      {"one connected, one revoked",
       devices({device("d1", "a", "connected"), device("d2", "b", "revoked")}), "", 0, "d1"},
      {"one connected, one unpaired",
       devices({device("d1", "a", "connected"), device("d2", "b", "unpaired")}), "", 2,
       "quillctl: several devices are paired; choose one with --to\n"},
      {"only revoked", devices({device("d2", "b", "revoked")}), "", 4,
       "quillctl: no paired device\n"},
      {"none", devices({}), "", 4, "quillctl: no paired device\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clitest::harness h;
    h.replies = {ok(c.peers), ok(R"({"transfer_id":"t1"})")};
    // The path does not exist: resolution must fail before it is looked at.
    int status = h.run({"file", "send", "/nonexistent/file"});
    // Success shows up as the unreadable-file fault with status 2, because the path is checked
    // only after a peer has been chosen.
    if (c.status == 0) {
      EXPECT_EQ(status, 2);
      EXPECT_EQ(h.err.text, "quillctl: /nonexistent/file is not a readable file\n");
    } else {
      EXPECT_EQ(status, c.status);
      EXPECT_EQ(h.err.text, c.sentTo);
    }
    EXPECT_EQ(h.requests.size(), 1u);
  }
}

// The second name has 23 characters and 1234 has four digits, both over their column widths of 20
// and 3, so padRight adds nothing and only the separating blanks remain. The connection is closed
// exactly once.
TEST(Peers, Table) {
  clitest::harness h;
  h.replies = {ok(
      R"({"peers":[)"
      R"({"device_id":"d1","name":"laptop","platform":"windows","state":"connected","outbox_pending":3},)"
      R"({"device_id":"d2","name":"Écran du salon de Marie","platform":"android","state":"offline","outbox_pending":1234}]})")};
  EXPECT_EQ(h.run({"peers"}), 0);
  EXPECT_EQ(h.requests[0], R"({"id":"1","method":"peers.list","params":{}})"
                           "\n");
  EXPECT_EQ(h.out.text,
            "laptop               windows  connected   queued 3   d1\n"
            "Écran du salon de Marie android  offline     queued 1234 d2\n");
  EXPECT_EQ(h.closes, 1);
}

// device_id 7 and platform null decode as empty strings and outbox_pending "x" as 0; the words
// after list are ignored.
TEST(Peers, WrongTypesLeaveFieldsEmpty) {
  clitest::harness h;
  h.replies = {ok(
      R"({"peers":[{"device_id":7,"name":"a","platform":null,"state":"connected","outbox_pending":"x"}]})")};
  EXPECT_EQ(h.run({"peers", "list", "extra", "words"}), 0);
  EXPECT_EQ(h.out.text, "a                             connected   queued 0   \n");
}

TEST(Peers, EmptyList) {
  // An object without peers, null and a bare string all count as an empty list.
  for (const char* result : {R"({"peers":[]})", "{}", "null", R"("x")"}) {
    SCOPED_TRACE(result);
    clitest::harness h;
    h.replies = {ok(result)};
    EXPECT_EQ(h.run({"peers"}), 0);
    EXPECT_EQ(h.out.text, "no paired devices\n");
  }
}

TEST(Peers, JSONPrintsRawResult) {
  clitest::harness h;
  // With --json the result is printed byte for byte, including the blank after the colon.
  h.replies = {ok(R"({"peers": []})")};
  EXPECT_EQ(h.run({"--json", "peers"}), 0);
  EXPECT_EQ(h.out.text, "{\"peers\": []}\n");
}

TEST(Peers, Errors) {
  clitest::harness down;
  // With no service to dial, the status is 3.
  down.serverDown = true;
  EXPECT_EQ(down.run({"peers"}), 3);
  EXPECT_EQ(down.err.text,
            "quillctl: Quillmere is not running (or the control channel is unavailable)\n");

  clitest::harness h;
  EXPECT_EQ(h.run({"peers", "ls"}), 2);
  EXPECT_TRUE(h.err.text.starts_with("quillctl: peers: unknown subcommand ls\nusage:"));
  // The unknown subcommand is refused before any connection is dialled.
  EXPECT_EQ(h.dials, 0);
}

}  // namespace
