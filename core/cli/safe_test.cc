// Text that the service or another device chose, through every text-mode
// formatter: whatever it holds, nothing reaches the terminal as a command.
#include <gtest/gtest.h>

#include <string>

#include "core/cli/fake.h"
#include "core/text/text.h"

namespace {

using clitest::ok;

// Texts that a terminal would take as commands if printed raw.
const std::string hostile[] = {
    "\x1b]0;owned\x07",    // sets the window title
    "\x1b[2J\x1b[Hclean",  // clears the screen
    "\xc2\x9b"
    "31mred",  // C1 CSI
    "\x9b"
    "31mred",  // a lone byte: CSI on an 8-bit terminal
    "del\x7f"
    "ete",                                     // DEL
    std::string("\r\x1b\x07\b\v\f\x01\0", 8),  // nothing but control characters
    "two\nlines\r\nthree\rover\ttab",
    // Characters that reorder what follows them on the line, or break it
    // where no line feed is.
    "report\u202Efdp.exe",                                                // reads as report-exe.pdf
    "\u2067\u05E9\u05DC\u05D5\u05DD\u2069 \u2066id\u2069 \u2068x\u2069",  // isolates
    "\u202Aa\u202C\u202Bb\u202C\u202Dc\u202C",  // embeddings and the other override
    "\u200Fname\u200E\u061C",                   // marks
    "one\u2028two\u2029three",                  // line and paragraph separators
};

// `s` as the inside of a JSON string: C0 characters escaped, everything
// else (DEL, C1, invalid bytes) raw, as a service may send it.
std::string inJSON(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Why `s` would not be safe on a terminal: a control character other than
// the line feed (and, in a text shown whole, the tab and CR LF), a
// bidirectional control, a line or paragraph separator, or a byte that is
// not UTF-8. Empty when it is safe.
std::string unsafe(std::string_view s, bool block) {
  for (std::size_t i = 0; i < s.size();) {
    text::rune r = text::decode(s, i);
    bool kept =
        r.cp == '\n' || (block && (r.cp == '\t' || (r.cp == '\r' && s.substr(i, 2) == "\r\n")));
    if (!r.valid) return "invalid byte at " + std::to_string(i);
    if ((r.cp < 0x20 || (r.cp >= 0x7F && r.cp < 0xA0)) && !kept)
      return "control character at " + std::to_string(i);
    if (r.cp == 0x061C || r.cp == 0x200E || r.cp == 0x200F || (r.cp >= 0x202A && r.cp <= 0x202E) ||
        (r.cp >= 0x2066 && r.cp <= 0x2069))
      return "bidirectional control at " + std::to_string(i);
    if (r.cp == 0x2028 || r.cp == 0x2029) return "separator at " + std::to_string(i);
    i += r.len;
  }
  return "";
}

// How the text must appear in the output; `none` for `call`, whose output
// is the JSON value rather than the text.
enum class shown { line, block, preview, none };

struct formatter {
  std::string what;
  std::vector<std::string> words;
  // The service's replies for the hostile text as a JSON string's inside.
  std::vector<std::string> (*replies)(const std::string& h);
  shown form;
};

std::string peer(const std::string& h) {
  return R"({"device_id":"d1","name":")" + h + R"(","platform":")" + h + R"(","state":")" + h +
         R"(","outbox_pending":1})";
}

std::string transfer(const std::string& h, const std::string& state) {
  return R"({"transfer_id":")" + h + R"(","peer_name":")" + h + R"(","name":")" + h +
         R"(","state":")" + state + R"(","error":")" + h + R"(","size":10})";
}

TEST(Hostile, EveryTextModeFormatter) {
  const std::string onePeer = ok(R"({"peers":[{"device_id":"d1","state":"connected"}]})");
  const formatter formatters[] = {
      {"peers",
       {"peers"},
       [](const std::string& h) { return std::vector{ok(R"({"peers":[)" + peer(h) + "]}")}; },
       shown::line},
      {"status",
       {"status"},
       [](const std::string& h) {
         return std::vector{ok(R"({"device_id":")" + h + R"(","device_name":")" + h +
                               R"(","platform":")" + h + R"(","listen":true,"listening_addrs":[")" +
                               h + R"("],"peers":[)" + peer(h) + "]}")};
       },
       shown::line},
      {"doctor",
       {"doctor"},
       [](const std::string& h) {
         return std::vector{ok(R"({"core":")" + h + R"(","listen":true,"listening_addrs":[")" + h +
                               R"("],"peers":[)" + peer(h) + "]}")};
       },
       shown::line},
      {"transfers",
       {"transfers"},
       [](const std::string& h) {
         return std::vector{ok(R"({"transfers":[)" + transfer(h, h) + "]}")};
       },
       shown::line},
      {"inbox list",
       {"inbox"},
       [](const std::string& h) {
         return std::vector{ok(R"({"items":[{"event_id":")" + h + R"(","from_name":")" + h +
                               R"(","state":")" + h + R"(","text":")" + h + R"("}]})")};
       },
       shown::line},
      {"inbox list preview",
       {"inbox"},
       [](const std::string& h) {
         return std::vector{ok(R"({"items":[{"text":")" + h + R"("}]})")};
       },
       shown::preview},
      {"inbox show",
       {"inbox", "show", "e1"},
       [](const std::string& h) { return std::vector{ok(R"({"text":")" + h + R"("})")}; },
       shown::block},
      {"clip send",
       {"clip", "send", "--text", "hi"},
       [](const std::string& h) {
         return std::vector{ok(R"({"sent":[{"name":")" + h + R"("}]})")};
       },
       shown::line},
      {"settings get KEY",
       {"settings", "get", "k"},
       [](const std::string& h) {
         return std::vector{ok(R"({"key":"k","value":")" + h + R"("})")};
       },
       shown::line},
      {"settings get",
       {"settings", "get"},
       [](const std::string& h) {
         return std::vector{ok(R"({"settings":{")" + h + R"(":")" + h + R"("}})")};
       },
       shown::line},
      {"a service message",
       {"status"},
       [](const std::string& h) { return std::vector{clitest::failed("NOT_FOUND", h)}; },
       shown::line},
      {"call",
       {"call", "m"},
       [](const std::string& h) { return std::vector{ok(R"({"n":")" + h + R"("})")}; },
       shown::none},
  };
  for (const std::string& h : hostile) {
    for (const formatter& f : formatters) {
      clitest::harness run;
      run.replies = f.replies(inJSON(h));
      run.run(f.words);
      std::string all = run.out.text + run.err.text;
      std::string label = f.what + " with " + text::quote(h);
      EXPECT_EQ(unsafe(all, f.form == shown::block), "") << label << ": " << text::quote(all);
      if (f.form == shown::none) continue;
      std::string want = f.form == shown::line    ? text::safe(h)
                         : f.form == shown::block ? text::safe(h, text::layout::block)
                                                  : text::oneLine(h, 60);
      EXPECT_NE(all.find(want), std::string::npos) << label << ": " << text::quote(all);
    }
  }
}

// file send: the transfer id of the offer, then the name and error of a
// transfer that ended badly, on standard error.
TEST(Hostile, FileSendAndItsWait) {
  const clitest::scratchFile file("x");
  for (const std::string& h : hostile) {
    for (std::string state : {"failed", "rejected"}) {
      clitest::harness run;
      run.replies = {ok(R"({"peers":[{"device_id":"d1","state":"connected"}]})"),
                     ok(R"({"transfer_id":")" + inJSON(h) + R"("})"),
                     ok(R"({"transfers":[)" + transfer(inJSON(h), state) + "]}")};
      run.run({"file", "send", "--wait", file.path});
      std::string label = state + " " + text::quote(h);
      EXPECT_EQ(unsafe(run.out.text + run.err.text, false), "") << label;
      EXPECT_EQ(run.out.text, "offered " + file.path + " as " + text::safe(h) + "\n") << label;
      EXPECT_TRUE(run.err.text.starts_with("quillctl: " + text::safe(h) + " "))
          << label << ": " << text::quote(run.err.text);
    }
  }
}

// Tables still line up: widths count the characters of the safe form.
TEST(Safe, WidthsCountTheShownCharacters) {
  clitest::harness run;
  run.replies = {ok(R"({"peers":[{"device_id":"d1","name":"a\u001bb","platform":"p",)"
                    R"("state":"s","outbox_pending":0}]})")};
  EXPECT_EQ(run.run({"peers"}), 0);
  EXPECT_EQ(run.out.text, "a\\x1bb               p        s           queued 0   d1\n");
}

// A file name that would read as another extension, and the device name of
// the report, with the override escaped in every column; widths count the
// escape.
TEST(Safe, ReorderingNamesInTables) {
  clitest::harness peers;
  peers.replies = {ok(R"({"peers":[{"device_id":"d\u202e1","name":"ab\u202ecd","platform":"p",)"
                      R"("state":"s","outbox_pending":0}]})")};
  EXPECT_EQ(peers.run({"peers"}), 0);
  EXPECT_EQ(peers.out.text, "ab\\u202ecd           p        s           queued 0   d\\u202e1\n");

  clitest::harness transfers;
  transfers.replies = {ok(R"({"transfers":[{"transfer_id":"t1","peer_name":"\u2067x\u2069",)"
                          R"("direction":"in","name":"report\u202efdp.exe","state":"sending",)"
                          R"("offset":0,"size":10}]})")};
  EXPECT_EQ(transfers.run({"transfers"}), 0);
  EXPECT_EQ(transfers.out.text, "t1 <- \\u2067x\\u2069 sending      0B/10B report\\u202efdp.exe\n");
}

// The progress line of `file send --wait` shows a reordering file name
// escaped, and erases exactly the characters it drew.
TEST(Safe, ReorderingNameInTheProgressLine) {
  const clitest::scratchFile file("x");
  clitest::harness run;
  run.err.columns = 80;
  run.replies = {ok(R"({"peers":[{"device_id":"d1","state":"connected"}]})"),
                 ok(R"({"transfer_id":"t1"})"),
                 ok(R"({"transfers":[{"transfer_id":"t1","name":"a\u202etxt.exe",)"
                    R"("state":"sending","offset":5,"size":10}]})"),
                 ok(R"({"transfers":[{"transfer_id":"t1","state":"done"}]})")};
  EXPECT_EQ(run.run({"file", "send", "--wait", file.path}), 0);
  const std::string line = "a\\u202etxt.exe 5B/10B 50%";
  EXPECT_EQ(run.err.text, line + "\r" + std::string(line.size(), ' ') + "\r");
}

// Names made of joiners, variation selectors, combining marks and
// right-to-left letters are printed as typed, and padded by their count of
// characters.
TEST(Safe, NamesStayAsTypedAndPadded) {
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";        // 5 characters
  const std::string arabic = "\u0645\u064F\u062D\u064E\u0645\u0651\u064E\u062F";  // 8
  const std::string hebrew = "\u05E9\u05DC\u05D5\u05DD";                          // 4
  clitest::harness run;
  run.replies = {ok(R"({"peers":[)"
                    R"({"device_id":"d1","name":")" +
                    family +
                    R"(","platform":"\u2764\ufe0f",)"
                    R"("state":"connected"},)"
                    R"({"device_id":"d2","name":")" +
                    arabic +
                    R"(","platform":"p",)"
                    R"("state":")" +
                    hebrew + R"("}]})")};
  EXPECT_EQ(run.run({"peers"}), 0);
  EXPECT_EQ(run.out.text, family + std::string(15, ' ') + " \u2764\uFE0F" + std::string(6, ' ') +
                              " connected   queued 0   d1\n" + arabic + std::string(12, ' ') +
                              " p        " + hebrew + std::string(7, ' ') + " queued 0   d2\n");
}

// --json lines are the service's bytes, control characters and all.
TEST(Safe, JsonModeUnchanged) {
  const std::string result = "{\"n\":\"\xc2\x9b\x7f\\u001b\"}";
  for (std::vector<std::string> words : {std::vector<std::string>{"--json", "peers"},
                                         {"--json", "call", "m"},
                                         {"--json", "inbox", "show", "e1"}}) {
    clitest::harness run;
    run.replies = {ok(result)};
    EXPECT_EQ(run.run(words), 0);
    EXPECT_EQ(run.out.text, result + "\n") << testing::PrintToString(words);
  }
}

// `call` in text mode shows the same JSON value without control characters.
TEST(Safe, CallShowsTheSameValue) {
  clitest::harness run;
  run.replies = {"{\"ok\":true,\"result\":[1,\t\"\xc2\x9b\x7f\xff\"]}\n"};
  EXPECT_EQ(run.run({"call", "m"}), 0);
  EXPECT_EQ(run.out.text, "[1, \"\\u009b\\u007f\xEF\xBF\xBD\"]\n");
}

}  // namespace
