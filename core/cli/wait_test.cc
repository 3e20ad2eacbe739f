/*
 * Tests the wait logic: classifyPoll on a table of single polls, the escaped form of its reports,
 * and whole `file send --wait` runs that check the progress line is erased however the wait ends.
 */
#include "core/cli/wait.h"

#include <gtest/gtest.h>

#include "core/cli/fake.h"

namespace {

// A transfer named after its id, such as t1.txt, so reports can be matched by id.
cli::transferInfo transfer(std::string id, std::string state, std::string error = "") {
  cli::transferInfo t;
  t.ID = id;
  t.Name = id + ".txt";
  t.State = std::move(state);
  t.Error = std::move(error);
  return t;
}

// One poll's answer for the offered ids t1 and t2 (in that order).
TEST(ClassifyPoll, Table) {
  struct {
    std::string name;
    std::vector<cli::transferInfo> list;
    bool settled;
    int outcome;
    std::vector<std::string> reports;
    std::vector<std::string> running;  // ids
  } cases[] = {
      {"both done", {transfer("t2", "done"), transfer("t1", "done")}, true, 0, {}, {}},
      {"one still sending",
       {transfer("t1", "done"), transfer("t2", "sending")},
       false,
       0,
       {},
       {"t2"}},
      {"any state not known to end is running",
       {transfer("t1", "offered"), transfer("t2", "Done")},
       false,
       0,
       {},
       {"t1", "t2"}},
      // Not drawn, but waited for.
      {"an id missing from the answer", {transfer("t1", "done")}, false, 0, {}, {}},
      {"rejected, then a hash mismatch: the later wins",
       {transfer("t1", "rejected"), transfer("t2", "failed", "HASH_MISMATCH")},
       true,
       5,
       {"quillctl: t1.txt was rejected\n", "quillctl: t2.txt failed HASH_MISMATCH\n"},
       {}},
      {"a hash mismatch, then cancelled: the later wins",
       {transfer("t1", "failed", "HASH_MISMATCH"), transfer("t2", "cancelled")},
       true,
       7,
       {"quillctl: t1.txt failed HASH_MISMATCH\n", "quillctl: t2.txt was cancelled\n"},
       {}},
      {"a plain failure overrides neither",
       {transfer("t1", "rejected"), transfer("t2", "failed", "DISK_FULL")},
       true,
       7,
       {"quillctl: t1.txt was rejected\n", "quillctl: t2.txt failed DISK_FULL\n"},
       {}},
      {"expired with no error, beside a running one",
       {transfer("t1", "expired"), transfer("t2", "sending")},
       false,
       1,
       {"quillctl: t1.txt expired \n"},
       {"t2"}},
      {"the later entry of a repeated id counts",
       {transfer("t1", "sending"), transfer("t2", "done"), transfer("t1", "rejected")},
       true,
       7,
       {"quillctl: t1.txt was rejected\n"},
       {}},
      {"transfers not offered are not looked at",
       {transfer("t1", "done"), transfer("t2", "done"), transfer("t3", "failed", "X")},
       true,
       0,
       {},
       {}},
  };
  // The offered ids, in offer order. The order of the list entries does not matter, as the "both
  // done" case shows.
  const std::vector<std::string> ids{"t1", "t2"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cli::pollVerdict v = cli::classifyPoll(ids, c.list);
    EXPECT_EQ(v.settled, c.settled);
    EXPECT_EQ(v.outcome, c.outcome);
    EXPECT_EQ(v.reports, c.reports);
    std::vector<std::string> running;
    // Running transfers are compared by id, in offer order.
    for (const cli::transferInfo* t : v.running) running.push_back(t->ID);
    EXPECT_EQ(running, c.running);
  }
}

// Names and errors are shown in their safe form.
TEST(ClassifyPoll, ReportsAreSafe) {
  cli::transferInfo t = transfer("t1", "failed", "E\x1b[2J");
  t.Name = "a\u202etxt.exe";
  cli::pollVerdict v = cli::classifyPoll(std::vector<std::string>{"t1"}, {t});
  EXPECT_EQ(v.reports, std::vector<std::string>{"quillctl: a\\u202etxt.exe failed E\\x1b[2J\n"});
}

// The progress line is erased before any message and when the wait ends,
// however it ends: what stays on the terminal is what a pipe would get.
TEST(WaitTransfers, ProgressLineErasedOnEveryWayOut) {
  using clitest::ok;
  // t2 has no offset, so it shows 0B and 0%; t1, at 1 of 4 bytes, shows 25%.
  const std::string sending =
      ok(R"({"transfers":[{"transfer_id":"t1","name":"a","state":"sending","size":4,"offset":1},)"
         R"({"transfer_id":"t2","name":"b","state":"sending","size":4}]})");
  const std::string line = "a 1B/4B 25%  b 0B/4B 0%";
  // Erasing returns to the start, overwrites the line with as many spaces, and returns again.
  const std::string erase = "\r" + std::string(line.size(), ' ') + "\r";
  struct {
    std::string name;
    std::vector<std::string> polls;
    int status;
    std::string err;
  } cases[] = {
      {"the poll fails",
       {sending},
       3,
       line + erase + "quillctl: the connection to Quillmere was lost\n"},
      {"both end",
       {sending, ok(R"({"transfers":[{"transfer_id":"t1","state":"done"},)"
                    R"({"transfer_id":"t2","state":"done"}]})")},
       0,
       line + erase},
      {"one ends badly while the other runs, then it ends",
       {sending,
        ok(R"({"transfers":[{"transfer_id":"t1","name":"a","state":"rejected"},)"
           R"({"transfer_id":"t2","name":"b","state":"sending","size":4,"offset":2}]})"),
        ok(R"({"transfers":[{"transfer_id":"t1","name":"a","state":"rejected"},)"
           R"({"transfer_id":"t2","state":"done"}]})")},
       7,
       line + erase + "quillctl: a was rejected\n" + "b 2B/4B 50%" + "\r" + std::string(11, ' ') +
           "\r" + "quillctl: a was rejected\n"},
  };
  // The same file offered twice gives two transfers, t1 and t2, from the two offer replies.
  const clitest::scratchFile file("x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clitest::harness h;
    // Reports an 80-column terminal so the line is drawn.
    h.err.columns = 80;
    // Replies come in request order: the peer list, two offers, then one per poll.
    h.replies = {ok(R"({"peers":[{"device_id":"d1","state":"connected"}]})"),
                 ok(R"({"transfer_id":"t1"})"), ok(R"({"transfer_id":"t2"})")};
    // When the polls run out, the next request finds no reply, which the first case expects to end
    // with status 3 and the lost-connection message.
    for (const std::string& p : c.polls) h.replies.push_back(p);
    EXPECT_EQ(h.run({"file", "send", "--wait", file.path, file.path}), c.status);
    // In the last case the rejection is printed again on each poll after it, and the line redrawn
    // for b alone is 11 columns, erased by 11 spaces.
    EXPECT_EQ(h.err.text, c.err);
  }
}

}  // namespace
