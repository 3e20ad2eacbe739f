// The clipboard items other devices sent to this one, as `inbox.list` and
// `inbox.get` report them, and the one-line preview `inbox list` shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json/json.h"

namespace cli {

struct inboxItem {
  std::string EventID;  // the argument of `inbox show`
  std::string FromName;
  std::string Text;
  bool Sensitive = false;  // such text is never printed for people
  std::string State;
  std::int64_t ReceivedAt = 0;  // seconds since 1970-01-01 00:00 UTC
};

// The members of one inbox record, for json::decode and json::list.
json::Fields inboxFields(inboxItem& it);

// `s` on one line: runs of white space become single blanks, leading and
// trailing ones go. When more than `n` characters remain (an invalid byte
// counting as one), the first n-1 are kept and "…" added: n in all.
std::string oneLine(std::string_view s, std::size_t n);

}  // namespace cli
