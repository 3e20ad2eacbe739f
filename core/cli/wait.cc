/*
 * Judges polls and runs the wait loop: waitTransfers asks transfers.list and hands the list to
 * classifyPoll. It prints the reports, then draws the progress line and sleeps, until the verdict
 * settles, time runs out or Ctrl-C is seen.
 */
#include "core/cli/wait.h"

#include <map>

#include "core/cli/interrupt.h"
#include "core/cli/progress.h"
#include "core/text/text.h"

namespace cli {

namespace {

constexpr std::int64_t pollEvery = 500'000'000;                   // ns
// 25 h is 90,000 s, or 9×10^13 ns, well inside int64.
constexpr std::int64_t waitAtMost = 25LL * 3600 * 1'000'000'000;  // ns

}  // namespace

pollVerdict classifyPoll(std::span<const std::string> ids, const std::vector<transferInfo>& list) {
  // Keyed by views into `list`, so a repeated id keeps its later entry.
  std::map<std::string_view, const transferInfo*> byID;
  for (const transferInfo& t : list) byID[t.ID] = &t;

  pollVerdict v;
  for (const std::string& id : ids) {
    auto found = byID.find(id);
    // An id not yet listed keeps the wait going but is not drawn.
    if (found == byID.end()) {
      v.settled = false;
      continue;
    }
    const transferInfo& t = *found->second;
    if (t.State == "done") continue;
    if (t.State == "rejected" || t.State == "cancelled") {
      v.reports.push_back(messageLine(text::safe(t.Name) + " was " + t.State));
      v.outcome = goneStatus;
    } else if (t.State == "failed" || t.State == "expired") {
      v.reports.push_back(
          messageLine(text::safe(t.Name) + " " + t.State + " " + text::safe(t.Error)));
      // A hash mismatch always overwrites, as rejected or cancelled does above; a plain failure
      // only fills an outcome that is still 0.
      if (t.Error == "HASH_MISMATCH")
        v.outcome = hashMismatchStatus;
      else if (v.outcome == okStatus)
        v.outcome = failedStatus;
    } else {
      v.settled = false;
      v.running.push_back(&t);
    }
  }
  return v;
}

int waitTransfers(app& a, const std::vector<std::string>& ids) {
  const std::int64_t deadline = a.env.Now() + waitAtMost;
  progressLine bar(a);
  interruptWatch interrupt;
  for (;;) {
    if (a.env.Now() >= deadline) return failedStatus;
    std::vector<transferInfo> list;
    auto answer = a.request("transfers.list", json::Object{{"limit", 200}},
                            {{"transfers", json::list(list, transferFields)}});
    if (!answer) return answer.error();
    pollVerdict v = classifyPoll(ids, list);
    for (const std::string& line : v.reports) a.err(line);
    if (v.settled) return v.outcome;
    bar.draw(v.running);
    a.env.Sleep(pollEvery);
    // Checked after the pause, so no poll follows an interrupt.
    if (interrupt.interrupted()) {
      a.err(messageLine(
          "interrupted; the transfers go on in the service (quillctl transfers shows them)"));
      return interruptedStatus;
    }
  }
}

}  // namespace cli
