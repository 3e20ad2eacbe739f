// The `inbox list` and `inbox show` commands.
#include "core/cli/inbox.h"

#include <charconv>
#include <ctime>

#include "core/cli/app.h"
#include "core/text/text.h"

namespace cli {

json::Fields inboxFields(inboxItem& it) {
  return {{"event_id", &it.EventID},   {"from_name", &it.FromName},
          {"text", &it.Text},          {"sensitive", &it.Sensitive},
          {"state", &it.State},        {"received_at", &it.ReceivedAt}};
}

std::string oneLine(std::string_view s, std::size_t n) {
  std::string joined;
  bool gap = false;
  for (std::size_t i = 0; i < s.size();) {
    text::rune r = text::decode(s, i);
    if (r.valid && text::isWhiteSpace(r.cp)) {
      gap = true;
    } else {
      if (gap && !joined.empty()) joined += ' ';
      gap = false;
      joined.append(s.substr(i, r.len));
    }
    i += r.len;
  }
  if (text::countChars(joined) <= n) return joined;
  std::size_t end = 0;
  for (std::size_t k = 0; k + 1 < n; k++) end += text::decode(joined, end).len;
  joined.resize(end);
  return joined + "\u2026";
}

namespace {

// "MM-DD HH:MM" in the local time zone.
std::string localTime(std::int64_t secs) {
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  char buf[32];
  if (!localtime_r(&t, &tm) || !std::strftime(buf, sizeof buf, "%m-%d %H:%M", &tm))
    return "--/-- --:--";
  return buf;
}

// A decimal integer with an optional sign, within the signed 64-bit range.
bool parseLimit(std::string_view s, std::int64_t& v) {
  if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

int app::inbox(std::span<const std::string> args) {
  if (!args.empty() && args[0] == "show") {
    if (args.size() != 2) return usage("inbox show EVENT_ID");
    auto raw = call("inbox.get", json::Object{{"event_id", args[1]}});
    if (!raw) return fail(raw.error());
    if (emit(*raw)) return 0;
    inboxItem it;
    (void)json::decode(*raw, inboxFields(it), json::Mode::Lenient);
    if (it.Sensitive) {
      err("this item looks sensitive; its text is only shown in the Quillmere window\n");
      return 0;
    }
    out(it.Text);
    if (!it.Text.ends_with('\n')) out("\n");
    return 0;
  }
  if (!args.empty() && args[0] != "list")
    return usage("inbox: unknown subcommand " + args[0]);

  std::int64_t limit = 20;
  for (std::size_t i = 1; i < args.size(); i += 2) {
    if (args[i] != "--limit" || i + 1 == args.size())
      return usage("inbox list: unexpected " + args[i]);
    if (!parseLimit(args[i + 1], limit) || limit < 1)
      return usage("--limit must be a positive number");
  }

  auto raw = call("inbox.list", json::Object{{"limit", limit}});
  if (!raw) return fail(raw.error());
  if (emit(*raw)) return 0;
  std::vector<inboxItem> items;
  (void)json::decode(*raw, {{"items", json::list(items, inboxFields)}},
                     json::Mode::Lenient);
  if (items.empty()) {
    out("inbox is empty\n");
    return 0;
  }
  for (const inboxItem& it : items)
    out(localTime(it.ReceivedAt) + "  " + text::padRight(it.FromName, 12) + " " +
        text::padRight(it.State, 9) + " " +
        (it.Sensitive ? "(sensitive, hidden)" : oneLine(it.Text, 60)) + "  " +
        it.EventID + "\n");
  return 0;
}

}  // namespace cli
