// Waiting for offered files (`file send --wait`): classifyPoll says what one
// answer of `transfers.list` means for the offered transfers, without
// printing anything; waitTransfers polls until they have all ended.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/cli/app.h"
#include "core/cli/records.h"

namespace cli {

// What one poll says about the offered transfers.
struct pollVerdict {
  // Whether every offered transfer has ended; an id missing from the answer
  // has not.
  bool settled = true;
  // The status once settled: 0 when every transfer is done; 7 for one
  // rejected or cancelled and 5 for one failed with a hash mismatch, the
  // later in offer order winning between those two; otherwise 1 for one
  // that failed or expired.
  int outcome = 0;
  // A "quillctl: " line for each transfer that ended badly, in offer order.
  std::vector<std::string> reports;
  // The transfers that are still running, for the progress line; they
  // point into the answer's list.
  std::vector<const transferInfo*> running;
};

// The verdict on `ids` (in offer order) from one poll's list of transfers.
// When an id occurs twice in the list, the later entry counts.
pollVerdict classifyPoll(std::span<const std::string> ids, const std::vector<transferInfo>& list);

// Polls the service every half second until every offered transfer has
// ended, or for at most 25 hours. Only the last poll decides the status:
// its outcome, or 1 when time runs out. A transfer that ended badly is
// reported on standard error in each poll while others still run. Ctrl-C
// ends the wait (status 130) but not the transfers.
int waitTransfers(app& a, const std::vector<std::string>& ids);

}  // namespace cli
