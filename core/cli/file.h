// File transfers as `transfers.list` reports them, and the short byte counts
// that `transfers` and the progress line of `file send --wait` print.
#pragma once

#include <cstdint>
#include <string>

#include "core/json/json.h"

namespace cli {

struct transferInfo {
  std::string ID;  // the argument of file accept, reject and cancel
  std::string PeerName;
  std::string Direction;  // "in" for a file coming here; anything else goes out
  std::string Name;
  std::int64_t Size = 0;
  // "done"; "rejected", "cancelled"; "failed", "expired"; any other state
  // means the transfer has not ended yet.
  std::string State;
  std::int64_t Offset = 0;  // bytes transferred so far
  std::string Error;        // such as "HASH_MISMATCH"; empty unless it ended badly
  std::string Path;         // as the service records it; printed nowhere
};

// The members of one transfer record, for json::decode and json::list.
json::Fields transferFields(transferInfo& t);

// A byte count in short form: "512B" below 1024 (negative counts included),
// else the count in K, M or G (powers of 1024) with one decimal, correctly
// rounded with ties to even: 1280 is "1.2K", 1792 is "1.8K".
std::string human(std::int64_t bytes);

}  // namespace cli
