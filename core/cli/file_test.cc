/*
 * Tests the file command: argument dispatch, and file send run from a scratch current directory
 * holding regular files, a directory and symlinks. The fake service scripts a peers listing, one
 * offer reply per path, then transfers.list results for --wait. Each check pins the exact request
 * lines, the status, and what reached each stream. Path cleaning is checked to be lexical against
 * the current directory, with the echoed path left as typed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/cli/fake.h"

namespace {

namespace fs = std::filesystem;
using clitest::ok;

// A single connected peer, so resolution without --to picks d1 and costs exactly one request.
const std::string onePeer =
    ok(R"({"peers":[{"device_id":"d1","name":"laptop","state":"connected"}]})");

// The expected offer line: path first, then "to" as one device id string. Here "to" is not a list
// as in clip send.
std::string offerRequest(int id, const std::string& path) {
  return R"({"id":")" + std::to_string(id) + R"(","method":"file.offer","params":{"path":")" +
         path +
         R"(","to":"d1"}})"
         "\n";
}

// Wraps comma-separated transfer records in a transfers.list result; an empty string gives an
// empty list.
std::string transfers(const std::string& list) { return ok(R"({"transfers":[)" + list + "]}"); }

// One transfer record without direction or peer name. Offset and size default to 0, so only the
// progress test sets them.
std::string transfer(const std::string& id, const std::string& name, const std::string& state,
                     const std::string& error = "", int offset = 0, int size = 0) {
  return R"({"transfer_id":")" + id + R"(","name":")" + name + R"(","state":")" + state +
         R"(","error":")" + error + R"(","offset":)" + std::to_string(offset) + R"(,"size":)" +
         std::to_string(size) + "}";
}

// Accept, reject and cancel acknowledge with the subcommand plus "ed", hence "canceled" with one
// l. Usage errors must exit 2 without dialing.
TEST(File, Dispatch) {
  struct {
    std::vector<std::string> args;
    int status;
    std::string text;  // the acknowledgement, or the usage message
    std::string request;
  } cases[] = {
      {{"file", "accept", "t1"},
       0,
       "accepted",
       R"({"id":"1","method":"file.accept","params":{"transfer_id":"t1"}})"},
      {{"file", "reject", "t1"},
       0,
       "rejected",
       R"({"id":"1","method":"file.reject","params":{"transfer_id":"t1"}})"},
      {{"file", "cancel", "t1"},
       0,
       "canceled",
       R"({"id":"1","method":"file.cancel","params":{"transfer_id":"t1"}})"},
      {{"file"}, 2, "file: expected send, accept, reject or cancel", ""},
      {{"file", "accept"}, 2, "file accept ID", ""},
      {{"file", "accept", "t1", "Downloads", "x"},
       2,
       "file accept: unexpected Downloads (the file goes to the download folder set in Quillmere)",
       ""},
      {{"file", "reject"}, 2, "file reject ID", ""},
      {{"file", "cancel", "a", "b"}, 2, "file cancel ID", ""},
      {{"file", "move"}, 2, "file: unknown subcommand move", ""},
      {{"file", "send"}, 2, "file send needs at least one path", ""},
      {{"file", "send", "--wait"}, 2, "file send needs at least one path", ""},
      {{"file", "send", "--to", "lap"}, 2, "file send needs at least one path", ""},
      {{"file", "send", "a", "--to"}, 2, "--to needs a value", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    clitest::harness h;
    // Scripted for every case, but the usage cases never dial, so it goes unread there.
    h.replies = {ok("null")};
    EXPECT_EQ(h.run(c.args), c.status);
    if (c.status == 0) {
      EXPECT_EQ(h.requests, std::vector<std::string>{c.request + "\n"});
      EXPECT_EQ(h.out.text, c.text + "\n");
    } else {
      EXPECT_TRUE(h.err.text.starts_with("quillctl: " + c.text + "\nusage: ")) << h.err.text;
      EXPECT_EQ(h.dials, 0);
    }
  }
}

// A scratch directory that becomes the current directory for one test.
class FileSend : public ::testing::Test {
 protected:
  // The current directory is process-wide; TearDown restores it before removing the scratch
  // directory, so later tests start where they began.
  void SetUp() override {
    char tmpl[] = "/tmp/quillctl-file-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(dir_);
    std::ofstream("a.txt") << "alpha";
    std::ofstream("with space.txt") << "b";
    std::ofstream("\u00e9t\u00e9.txt") << "c";
    fs::create_directory("sub");
    // Both are symlinks: one to a regular file, which is accepted and offered under the link's own
    // path, and one to a directory, which is refused.
    fs::create_symlink("a.txt", "link-to-file");
    fs::create_symlink("sub", "link-to-dir");
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  std::string dir_;
  fs::path old_;
};

TEST_F(FileSend, OffersAbsoluteCleanPathsEchoedAsTyped) {
  clitest::harness h;
  h.replies = {onePeer,
               ok(R"({"transfer_id":"t1"})"),
               ok(R"({"transfer_id":"t2"})"),
               ok(R"({"transfer_id":"t3"})"),
               ok(R"({"transfer_id":"t4"})"),
               ok(R"({"transfer_id":"t5"})")};
  // --to lap stands between paths: options may appear anywhere, and every other word is a path.
  EXPECT_EQ(h.run({"file", "send", "a.txt", "--to", "lap", "./sub/../with space.txt",
                   dir_ + "//\u00e9t\u00e9.txt", "link-to-file", "link-to-dir/../a.txt"}),
            0);
  // Request 1 is the peers listing, and the offers follow as ids 2 to 6. "./sub/../with space.txt"
  // cleans to dir_/with space.txt, and the doubled separator collapses. The last path cleans to
  // dir_/a.txt without following link-to-dir.
  EXPECT_EQ(h.requests, (std::vector<std::string>{
                            R"({"id":"1","method":"peers.list","params":{}})"
                            "\n",
                            offerRequest(2, dir_ + "/a.txt"),
                            offerRequest(3, dir_ + "/with space.txt"),
                            offerRequest(4, dir_ + "/\u00e9t\u00e9.txt"),
                            offerRequest(5, dir_ + "/link-to-file"),
                            // Cleaning is lexical: ".." drops the link's name, not its target's.
                            offerRequest(6, dir_ + "/a.txt"),
                        }));
  // Each acknowledgement echoes the path as typed, not the absolute form sent.
  EXPECT_EQ(h.out.text,
            "offered a.txt as t1\n"
            "offered ./sub/../with space.txt as t2\n"
            "offered " +
                dir_ +
                "//\u00e9t\u00e9.txt as t3\n"
                "offered link-to-file as t4\n"
                "offered link-to-dir/../a.txt as t5\n");
  EXPECT_EQ(h.err.text, "");
}

TEST_F(FileSend, StopsAtThePathThatIsNoFile) {
  // A directory, a link to one, a missing file, a hyphenated word taken as a path, a device file
  // and the empty word. Each exits 2 without a usage line.
  for (std::string bad : {"sub", "link-to-dir", "missing.txt", "-rf", "/dev/null", ""}) {
    SCOPED_TRACE(bad);
    clitest::harness h;
    h.replies = {onePeer, ok(R"({"transfer_id":"t1"})"), ok(R"({"transfer_id":"t2"})")};
    EXPECT_EQ(h.run({"file", "send", "a.txt", bad, "with space.txt"}), 2);
    // Checks run one path at a time, so a.txt was already offered and is not withdrawn; the third
    // path is never reached.
    EXPECT_EQ(h.requests.size(), 2u);  // peers.list and the first offer only
    EXPECT_EQ(h.out.text, "offered a.txt as t1\n");
    EXPECT_EQ(h.err.text, "quillctl: " + bad + " is not a readable file\n");
  }
}

TEST_F(FileSend, OfferErrorStopsTheRest) {
  // The file was there when looked at and gone when the service opened it.
  clitest::harness h;
  h.replies = {onePeer, clitest::failed("NOT_FOUND", "a.txt: no such file"),
               ok(R"({"transfer_id":"t2"})")};
  // A service error on the first offer exits 7 with the service's message, and no later path is
  // offered.
  EXPECT_EQ(h.run({"file", "send", "a.txt", "with space.txt"}), 7);
  EXPECT_EQ(h.requests.size(), 2u);
  EXPECT_EQ(h.out.text, "");
  EXPECT_EQ(h.err.text, "quillctl: a.txt: no such file\n");
}

// An offer answered without a transfer id cannot be waited for or answered:
// the reply is unreadable, later paths are not offered, nothing is waited for.
TEST_F(FileSend, OfferWithoutAnIdIsAnUnreadableReply) {
  // A missing id, an empty id, a non-string id and a null result must each be handled the same
  // way.
  for (std::string reply : {R"({})", R"({"transfer_id":""})", R"({"transfer_id":7})", "null"}) {
    SCOPED_TRACE(reply);
    for (bool json : {false, true}) {
      clitest::harness h;
      h.replies = {onePeer, ok(R"({"transfer_id":"t1"})"), ok(reply),
                   ok(R"({"transfer_id":"t3"})")};
      std::vector<std::string> words{"file", "send", "--wait", "a.txt", "with space.txt", "a.txt"};
      if (json) words.insert(words.begin(), "--json");
      EXPECT_EQ(h.run(words), 1);
      // The third path is not offered, and --wait issues no transfers.list and no sleep; the
      // status is 1.
      EXPECT_EQ(h.requests.size(), 3u);  // peers.list and two offers; no listing
      EXPECT_TRUE(h.sleeps.empty());
      if (json) {
        // In JSON mode the first raw result is echoed, and the failure is printed to standard
        // output as an INTERNAL error object, leaving standard error empty.
        EXPECT_EQ(h.out.text,
                  "{\"transfer_id\":\"t1\"}\n"
                  R"({"error":{"code":"INTERNAL","message":"unreadable reply"},"ok":false})"
                  "\n");
        EXPECT_EQ(h.err.text, "");
      } else {
        EXPECT_EQ(h.out.text, "offered a.txt as t1\n");
        EXPECT_EQ(h.err.text, "quillctl: unreadable reply\n");
      }
    }
  }
}

// Two paired devices and no --to stop the command with status 2 before missing.txt is ever
// examined.
TEST_F(FileSend, ResolutionBeforeAnyPath) {
  clitest::harness h;
  h.replies = {ok(
      R"({"peers":[{"device_id":"d1","state":"connected"},{"device_id":"d2","state":"offline"}]})")};
  EXPECT_EQ(h.run({"file", "send", "missing.txt"}), 2);
  EXPECT_EQ(h.err.text, "quillctl: several devices are paired; choose one with --to\n");
}

TEST_F(FileSend, JSONPrintsEachOfferResult) {
  clitest::harness h;
  h.replies = {onePeer, ok(R"({"transfer_id": "t1"})")};
  EXPECT_EQ(h.run({"--json", "file", "send", "a.txt"}), 0);
  // The raw result text is printed as received, spacing included.
  EXPECT_EQ(h.out.text, "{\"transfer_id\": \"t1\"}\n");
}

// The wait, over two offered files: t1 and t2.
struct waitCase {
  std::string name;
  std::vector<std::string> polls;  // transfers.list results, in order
  int status;
  std::string err;
};

// The status depends on listing order. A later rejection, cancellation or hash mismatch replaces
// an earlier one's status, while a failure with another error code leaves the earlier status. An
// ended-badly transfer is reported on every poll until the others end. For a repeated id, the
// later entry counts.
TEST_F(FileSend, WaitOutcomes) {
  const waitCase cases[] = {
      {"both done after a while",
       {transfers(transfer("t1", "a.txt", "offered") + "," + transfer("t2", "b", "sending")),
        transfers(transfer("t1", "a.txt", "done") + "," + transfer("t2", "b", "sending")),
        transfers(transfer("t2", "b", "done") + "," + transfer("t1", "a.txt", "done"))},
       0,
       ""},
      {"rejected then hash mismatch: the later wins",
       {transfers(transfer("t1", "a.txt", "rejected") + "," +
                  transfer("t2", "b", "failed", "HASH_MISMATCH"))},
       5,
       "quillctl: a.txt was rejected\nquillctl: b failed HASH_MISMATCH\n"},
      {"hash mismatch then cancelled: the later wins",
       {transfers(transfer("t1", "a.txt", "failed", "HASH_MISMATCH") + "," +
                  transfer("t2", "b", "cancelled"))},
       7,
       "quillctl: a.txt failed HASH_MISMATCH\nquillctl: b was cancelled\n"},
      {"plain failure does not override",
       {transfers(transfer("t1", "a.txt", "rejected") + "," +
                  transfer("t2", "b", "failed", "DISK_FULL"))},
       7,
       "quillctl: a.txt was rejected\nquillctl: b failed DISK_FULL\n"},
      {"expired with no error",
       {transfers(transfer("t1", "a.txt", "expired") + "," + transfer("t2", "b", "done"))},
       1,
       "quillctl: a.txt expired \n"},
      {"bad end reported again each poll while another runs",
       {transfers(transfer("t1", "a.txt", "rejected") + "," + transfer("t2", "b", "sending")),
        transfers(transfer("t1", "a.txt", "rejected") + "," + transfer("t2", "b", "done"))},
       7,
       "quillctl: a.txt was rejected\nquillctl: a.txt was rejected\n"},
      {"later entry of a repeated id wins",
       {transfers(transfer("t1", "a.txt", "sending") + "," + transfer("t2", "b", "done") + "," +
                  transfer("t1", "a.txt", "done"))},
       0,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clitest::harness h;
    h.replies = {onePeer, ok(R"({"transfer_id":"t1"})"), ok(R"({"transfer_id":"t2"})")};
    for (const std::string& p : c.polls) h.replies.push_back(p);
    EXPECT_EQ(h.run({"file", "send", "--wait", "a.txt", "with space.txt"}), c.status);
    // One transfers.list per poll with limit 200, after peers.list and two offers, so 3 fixed
    // requests plus one per poll.
    EXPECT_EQ(h.requests.size(), 3 + c.polls.size());
    EXPECT_EQ(h.requests.back(), R"({"id":")" + std::to_string(3 + c.polls.size()) +
                                     R"(","method":"transfers.list","params":{"limit":200}})"
                                     "\n");
    // Half a second, 500'000'000 ns, between polls and none after the last: three polls give two
    // sleeps.
    EXPECT_EQ(h.sleeps, std::vector<std::int64_t>(c.polls.size() - 1, 500'000'000));
    EXPECT_EQ(h.err.text, c.err);
  }
}

TEST_F(FileSend, WaitGivesUpAfter25Hours) {
  clitest::harness h;
  h.replies = {onePeer, ok(R"({"transfer_id":"t1"})")};
  // An id that never shows up: one poll per half second for 25 hours.
  const std::size_t polls = 25 * 3600 * 2;
  for (std::size_t i = 0; i < polls; i++) h.replies.push_back(transfers(""));
  EXPECT_EQ(h.run({"file", "send", "a.txt", "--wait"}), 1);
  EXPECT_EQ(h.requests.size(), 2 + polls);
  EXPECT_EQ(h.sleeps.size(), polls);
  EXPECT_EQ(h.err.text, "");
}

TEST_F(FileSend, WaitPollErrorEndsIt) {
  clitest::harness h;
  h.replies = {onePeer, ok(R"({"transfer_id":"t1"})")};
  // No listing reply is scripted, so the connection ends at the first poll: status 3. The earlier
  // acknowledgement stays on standard output.
  EXPECT_EQ(h.run({"file", "send", "a.txt", "--wait"}), 3);
  EXPECT_EQ(h.out.text, "offered a.txt as t1\n");
  EXPECT_EQ(h.err.text, "quillctl: the connection to Quillmere was lost\n");
}

TEST_F(FileSend, ProgressLineOnATerminal) {
  const std::vector<std::string> polls = {
      transfers(transfer("t1", "a\\u001b[2J.txt", "sending", "", 768, 1536)),
      transfers(transfer("t1", "a\\u001b[2J.txt", "sending", "", 1536 * 3, 1536 * 4)),
      transfers(transfer("t1", "a\\u001b[2J.txt", "failed", "HASH_MISMATCH", 1536, 1536)),
  };
  clitest::harness h;
  // Nonzero columns make standard error look like a terminal, which enables the progress line.
  h.err.columns = 80;
  h.replies = {onePeer, ok(R"({"transfer_id":"t1"})")};
  for (const std::string& p : polls) h.replies.push_back(p);
  EXPECT_EQ(h.run({"file", "send", "--wait", "a.txt"}), 5);
  EXPECT_EQ(h.out.text, "offered a.txt as t1\n");
  // The other device's escape sequence is shown, never sent to the terminal.
  const std::string first = "a\\x1b[2J.txt 768B/1.5K 50%";
  const std::string second = "a\\x1b[2J.txt 4.5K/6.0K 75%";
  // Each progress line is erased with a carriage return, spaces of its own length and another
  // carriage return before anything else is written. The ended poll draws no line, and a hash
  // mismatch exits 5.
  EXPECT_EQ(h.err.text, first + "\r" + std::string(first.size(), ' ') + "\r" + second + "\r" +
                            std::string(second.size(), ' ') + "\r" +
                            "quillctl: a\\x1b[2J.txt failed HASH_MISMATCH\n");

  // A narrow terminal: the line is cut so that it never wraps.
  clitest::harness narrow;
  narrow.err.columns = 10;
  narrow.replies = {onePeer, ok(R"({"transfer_id":"t1"})"), polls[0],
                    transfers(transfer("t1", "a", "done"))};
  EXPECT_EQ(narrow.run({"file", "send", "--wait", "a.txt"}), 0);
  // At 10 columns the line is cut to 9 characters, one short of the width. The done poll draws
  // nothing and leaves status 0.
  EXPECT_EQ(narrow.err.text, first.substr(0, 9) + "\r" + std::string(9, ' ') + "\r");

  // JSON mode keeps standard error free of it.
  clitest::harness json;
  json.err.columns = 80;
  json.replies = {onePeer, ok(R"({"transfer_id":"t1"})"), polls[0],
                  transfers(transfer("t1", "a", "done"))};
  // JSON mode draws no progress line even on a terminal, leaving standard error empty.
  EXPECT_EQ(json.run({"--json", "file", "send", "--wait", "a.txt"}), 0);
  EXPECT_EQ(json.err.text, "");
}

}  // namespace
