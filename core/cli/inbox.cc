// The `inbox list` and `inbox show` commands.
#include <charconv>
#include <ctime>

#include "core/cli/commands.h"
#include "core/cli/options.h"
#include "core/cli/records.h"
#include "core/text/text.h"

namespace cli {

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

int inbox(app& a, words args) {
  if (!args.empty() && args[0] == "show") {
    if (args.size() != 2) return a.usage("inbox show EVENT_ID");
    inboxItem it;
    auto answer = a.ask("inbox.get", json::Object{{"event_id", args[1]}}, inboxFields(it));
    if (!answer) return answer.error();
    if (it.Sensitive) {
      a.err("this item looks sensitive; its text is only shown in the Quillmere window\n");
      return okStatus;
    }
    // The user asked to see this text: its lines and tabs are content.
    a.out(text::safe(it.Text, text::layout::block));
    if (!it.Text.ends_with('\n')) a.out("\n");
    return okStatus;
  }
  if (!args.empty() && args[0] != "list") return a.usage("inbox: unknown subcommand " + args[0]);

  static constexpr option options[] = {{"--limit", true}};
  std::int64_t limit = 20;
  // The words after "list" (none for a bare `inbox`).
  optionScanner scan(args.subspan(args.empty() ? 0 : 1), options);
  while (auto w = scan.next()) {
    if (!w->opt || !w->value) return a.usage("inbox list: unexpected " + w->word);
    if (!parseLimit(*w->value, limit) || limit < 1)
      return a.usage("--limit must be a positive number");
  }

  std::vector<inboxItem> items;
  auto answer = a.ask("inbox.list", json::Object{{"limit", limit}},
                      {{"items", json::list(items, inboxFields)}});
  if (!answer) return answer.error();
  if (items.empty()) {
    a.out("inbox is empty\n");
    return okStatus;
  }
  for (const inboxItem& it : items)
    a.out(localTime(it.ReceivedAt) + "  " + text::padRight(text::safe(it.FromName), 12) + " " +
          text::padRight(text::safe(it.State), 9) + " " +
          (it.Sensitive ? "(sensitive, hidden)" : text::oneLine(it.Text, 60)) + "  " +
          text::safe(it.EventID) + "\n");
  return okStatus;
}

}  // namespace

extern const command inboxCommand{"inbox", "  inbox list [--limit N] | inbox show ID\n", inbox};

}  // namespace cli
