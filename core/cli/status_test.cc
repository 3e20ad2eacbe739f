/*
 * Report tests for `status` and `doctor`, which share runCases: each case gets one canned reply
 * and checks the exit status and standard output, with standard error left empty. Further tests
 * cover doctor's raw JSON output and how both commands report a failed reply.
 */
#include <gtest/gtest.h>

#include "core/cli/fake.h"

namespace {

using clitest::ok;

// One command run: its reply, the expected exit status and the expected standard output.
struct reportCase {
  std::string name;
  std::string result;
  int status;
  std::string out;
};

// Runs `command` once per case in a fresh harness, so replies and captured output never carry over
// between cases.
void runCases(const char* command, std::span<const reportCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clitest::harness h;
    h.replies = {ok(c.result)};
    // The extra words show that both commands ignore what follows their name.
    EXPECT_EQ(h.run({command, "extra", "words"}), c.status);
    EXPECT_EQ(h.out.text, c.out);
    // Doctor's WARN and FAIL lines go to standard output too, so standard error stays empty in
    // every case.
    EXPECT_EQ(h.err.text, "");
  }
}

// A false `listen` hides the addresses, and fields of the wrong type print as empty.
TEST(Status, Report) {
  const reportCase cases[] = {
      {"two addresses, devices",
       R"({"device_id":"me1","device_name":"desk","platform":"windows","capture":"on",)"
       R"("listen":true,"listening_addrs":["100.64.0.1","fd7a::1"],"listening_port":41641,)"
       R"("peers":[{"name":"laptop","state":"connected","outbox_pending":2},)"
       R"({"name":"Téléphone de Zoë et co","state":"revoked","outbox_pending":0}]})",
       0,
       "device:    desk (windows) me1\n"
       "listening: 100.64.0.1,fd7a::1:41641\n"
       "sync:      on\n"
       "devices:   2\n"
       "  laptop             connected   queued 2\n"
       "  Téléphone de Zoë et co revoked     queued 0\n"},
      {"dials out whatever the addresses",
       R"({"listen":false,"listening_addrs":["100.64.0.1"],"capture":"ON"})", 0,
       "device:     () \n"
       "listening: no (this device dials out)\n"
       "sync:      off\n"
       "devices:   0\n"},
      {"no tailnet address", R"({"listen":true,"capture":true})", 0,
       "device:     () \n"
       "listening: no tailnet address found\n"
       "sync:      off\n"
       "devices:   0\n"},
      {"wrong types leave fields empty",
       R"({"device_name":5,"platform":"linux","listen":"yes","peers":{"a":1}})", 0,
       "device:     (linux) \n"
       "listening: no (this device dials out)\n"
       "sync:      off\n"
       "devices:   0\n"},
  };
  runCases("status", cases);
}

// Warnings leave the status at 0. Any FAIL line makes it 6, as an empty reply does through its "no
// paired devices" line.
TEST(Doctor, Checks) {
  const reportCase cases[] = {
      {"all well",
       R"({"core":"0.9.1","listen":true,"listening_addrs":["100.64.0.1","fd7a::1"],)"
       R"("peers":[{"name":"a","state":"connected"},{"name":"b","state":"connected"},)"
       R"({"name":"c","state":"connected"}],"events_dropped":0})",
       0,
       "core 0.9.1\n"
       "ok     listening on 100.64.0.1, fd7a::1\n"
       "ok     3 paired device(s)\n"
       "ok     a is connected\n"
       "ok     b is connected\n"
       "ok     c is connected\n"},
      {"offline device warns",
       R"({"core":"1","listen":false,"peers":[{"name":"a","state":"offline","outbox_pending":4}],)"
       R"("events_dropped":12})",
       0,
       "core 1\n"
       "ok     1 paired device(s)\n"
       "WARN   a is offline (queued 4)\n"
       "WARN   12 events were dropped because the app was not reading them\n"},
      {"revoked and unpaired devices fail",
       R"({"core":"1","peers":[{"name":"a","state":"connected"},{"name":"b","state":"revoked"},)"
       R"({"name":"c","state":"unpaired"}]})",
       6,
       "core 1\n"
       "ok     3 paired device(s)\n"
       "ok     a is connected\n"
       "FAIL   b: revoked (pair again)\n"
       "FAIL   c: unpaired (pair again)\n"},
      {"no devices, no address", R"({"core":"1","listen":true,"listening_addrs":[]})", 6,
       "core 1\n"
       "FAIL   no Tailscale address found; is Tailscale running and logged in?\n"
       "FAIL   no paired devices\n"},
      {"empty result", "{}", 6, "core \nFAIL   no paired devices\n"},
  };
  runCases("doctor", cases);
}

TEST(Doctor, JSONPrintsRawResult) {
  clitest::harness h;
  h.replies = {ok(R"({"core":"1","peers":[]})")};
  // `--json` goes before the command. Doctor then prints the reply's result as it came, and the
  // request is diagnostics.get with empty params.
  EXPECT_EQ(h.run({"--json", "doctor"}), 0);
  EXPECT_EQ(h.out.text, "{\"core\":\"1\",\"peers\":[]}\n");
  EXPECT_EQ(h.requests[0], R"({"id":"1","method":"diagnostics.get","params":{}})"
                           "\n");
}

TEST(StatusDoctor, ErrorsPrintNoReport) {
  for (const char* command : {"status", "doctor"}) {
    SCOPED_TRACE(command);
    clitest::harness h;
    h.replies = {clitest::failed("NO_TAILNET", "no tailnet")};
    // A failed reply is expected to give status 6 for both commands, with no part of the report
    // printed.
    EXPECT_EQ(h.run({command}), 6);
    EXPECT_EQ(h.out.text, "");
    EXPECT_EQ(h.err.text, "quillctl: no tailnet\n");
  }
}

}  // namespace
