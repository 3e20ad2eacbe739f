/*
 * Checks the `transfers` table against a fixed reply, and the empty list in text and JSON mode.
 */
#include <gtest/gtest.h>

#include "core/cli/fake.h"

namespace {

using clitest::ok;

TEST(Transfers, Table) {
  clitest::harness h;
  h.replies = {
      ok(R"({"transfers":[)"
         R"({"transfer_id":"t1","peer_name":"laptop","direction":"in","name":"notes.md",)"
         R"("size":1536,"state":"receiving","offset":768,"error":"","path":"C:\\x"},)"
         R"({"transfer_id":"t2","peer_name":"Téléphone de Zoë","direction":"out","name":"big.iso",)"
         R"("size":5368709120,"state":"failed","offset":1048576,"error":"HASH_MISMATCH"},)"
         R"({"transfer_id":"t3","direction":"IN","size":"x","state":7}]})")};
  EXPECT_EQ(h.run({"transfers", "list"}), 0);
  EXPECT_EQ(h.requests[0], R"({"id":"1","method":"transfers.list","params":{"limit":50}})"
                           "\n");
  // t3 has wrong types: its size counts as 0 and its state and peer as empty, and "IN" is not
  // "in", so it draws ->.
  EXPECT_EQ(h.out.text,
            "t1 <- laptop       receiving    768B/1.5K notes.md\n"
            "t2 -> Téléphone de Zoë failed       1.0M/5.0G big.iso HASH_MISMATCH\n"
            "t3 ->                           0B/0B \n");
}

TEST(Transfers, Empty) {
  for (bool json : {false, true}) {
    clitest::harness h;
    h.replies = {ok(R"({"transfers": []})")};
    // JSON mode prints the reply as it came, spacing included, instead of "no transfers".
    EXPECT_EQ(json ? h.run({"--json", "transfers", "anything"}) : h.run({"transfers"}), 0);
    EXPECT_EQ(h.out.text, json ? "{\"transfers\": []}\n" : "no transfers\n");
  }
}

}  // namespace
