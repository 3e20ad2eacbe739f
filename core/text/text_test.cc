#include "core/text/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Quote, Table) {
  struct {
    std::string in, want;
  } cases[] = {
      {"stats", R"("stats")"},
      {"a\tb", R"("a\tb")"},
      {"say \"hi\" \\o/", R"("say \"hi\" \\o/")"},
      {"\a\b\f\n\r\v", R"("\a\b\f\n\r\v")"},
      {std::string("\x01\x1f\x7f", 3), R"("\x01\x1f\x7f")"},
      {std::string("nul\0", 4), R"("nul\x00")"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"\xff\xC3", R"("\xff\xc3")"},            // invalid bytes
      {"\xC0\xAF", R"("\xc0\xaf")"},            // overlong "/"
      {"\xED\xA0\x80", R"("\xed\xa0\x80")"},    // encoded surrogate
      {"\xC2\xA0", R"("\u00a0")"},              // no-break space: not printable
      {"\xE2\x80\xA8", R"("\u2028")"},          // line separator
      {"\xC2\xAD", R"("\u00ad")"},              // soft hyphen (format)
      {"\xF3\xA0\x80\x81", R"("\U000e0001")"},  // language tag (format)
      {"\xCC\x81", "\"\xCC\x81\""},             // combining mark stands
  };
  for (const auto& c : cases) EXPECT_EQ(text::quote(c.in), c.want) << c.in;
}

TEST(Safe, Table) {
  struct {
    std::string in, line, block;
  } cases[] = {
      {"plain caf\xC3\xA9 \"q\" \\", "plain caf\xC3\xA9 \"q\" \\", "plain caf\xC3\xA9 \"q\" \\"},
      {"\x1b]0;t\x07", R"(\x1b]0;t\a)", R"(\x1b]0;t\a)"},
      {"\xC2\x9B"
       "1m",
       R"(\u009b1m)", R"(\u009b1m)"},  // C1 CSI
      {"\x9B"
       "1m",
       R"(\x9b1m)", R"(\x9b1m)"},              // a lone byte
      {"a\x7f", R"(a\x7f)", R"(a\x7f)"},       // DEL
      {"\xC2\x85", R"(\u0085)", R"(\u0085)"},  // NEL
      {std::string("\0\x01", 2), R"(\x00\x01)", R"(\x00\x01)"},
      {"a\tb\nc", R"(a\tb\nc)", "a\tb\nc"},
      {"a\r\nb\rc", R"(a\r\nb\rc)", "a\r\nb\\rc"},  // only CR LF stays
      {"end\r", R"(end\r)", R"(end\r)"},
      {"\xC2\xA0", "\xC2\xA0", "\xC2\xA0"},  // no-break space: not a control
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::safe(c.in), c.line) << text::quote(c.in);
    EXPECT_EQ(text::safe(c.in, text::layout::block), c.block) << text::quote(c.in);
  }
}

// The characters that reorder a line or break it where no line feed is, in
// both layouts and in the midst of a name, as the quoted form writes them.
TEST(Safe, ReorderingCharactersEscaped) {
  struct {
    std::string ch, escape;
  } cases[] = {
      {"\u202a", R"(\u202a)"},  // LEFT-TO-RIGHT EMBEDDING
      {"\u202b", R"(\u202b)"},  // RIGHT-TO-LEFT EMBEDDING
      {"\u202c", R"(\u202c)"},  // POP DIRECTIONAL FORMATTING
      {"\u202d", R"(\u202d)"},  // LEFT-TO-RIGHT OVERRIDE
      {"\u202e", R"(\u202e)"},  // RIGHT-TO-LEFT OVERRIDE
      {"\u2066", R"(\u2066)"},  // LEFT-TO-RIGHT ISOLATE
      {"\u2067", R"(\u2067)"},  // RIGHT-TO-LEFT ISOLATE
      {"\u2068", R"(\u2068)"},  // FIRST STRONG ISOLATE
      {"\u2069", R"(\u2069)"},  // POP DIRECTIONAL ISOLATE
      {"\u200e", R"(\u200e)"},  // LEFT-TO-RIGHT MARK
      {"\u200f", R"(\u200f)"},  // RIGHT-TO-LEFT MARK
      {"\u061c", R"(\u061c)"},  // ARABIC LETTER MARK
      {"\u2028", R"(\u2028)"},  // LINE SEPARATOR
      {"\u2029", R"(\u2029)"},  // PARAGRAPH SEPARATOR
  };
  for (const auto& c : cases) {
    std::string name = "report" + c.ch + "fdp.exe";
    std::string want = "report" + c.escape + "fdp.exe";
    EXPECT_EQ(text::safe(name), want) << c.escape;
    EXPECT_EQ(text::safe(name, text::layout::block), want) << c.escape;
    EXPECT_EQ(text::quote(c.ch), "\"" + c.escape + "\"") << c.escape;
    EXPECT_TRUE(text::rewritesScreen(text::decode(c.ch, 0).cp)) << c.escape;
  }
  // The neighbours of the ranges stay.
  for (char32_t cp : {0x061B, 0x061D, 0x200B, 0x2010, 0x2027, 0x202F, 0x2065, 0x206A})
    EXPECT_FALSE(text::rewritesScreen(cp)) << std::hex << static_cast<unsigned>(cp);
}

// What real names are made of stands as typed: joiners, variation
// selectors, combining marks, emoji sequences, right-to-left scripts.
TEST(Safe, WhatNamesAreMadeOfStays) {
  const std::string names[] = {
      "\U0001F469\u200D\U0001F4BB Dana",             // woman technologist (ZWJ)
      "\U0001F468\u200D\U0001F469\u200D\U0001F467",  // family (two ZWJ)
      "\u2764\uFE0F \u2764\uFE0E",                   // emoji and text presentation
      "\U0001F44D\U0001F3FD",                        // skin tone modifier
      "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F",  // tag sequence
      "\U0001F1EB\U0001F1F7",                               // regional indicators
      "\u0645\u062D\u0645\u062F",                           // Arabic
      "\u0645\u064F\u062D\u064E\u0645\u0651\u064E\u062F",   // with its vowel marks
      "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",  // Hebrew, two words
      "\u0645\u06CC\u200C\u062E\u0648\u0627\u0645",         // Persian with ZWNJ
      "\u0915\u094D\u200D\u0937",                           // Devanagari half form (ZWJ)
      "Zoe\u0308 Jose\u0301",                               // combining marks
      "\u8449\U000E0100",                                   // ideographic variation selector
  };
  for (const std::string& n : names) {
    EXPECT_EQ(text::safe(n), n) << text::quote(n);
    EXPECT_EQ(text::safe(n, text::layout::block), n) << text::quote(n);
  }
}

TEST(Chars, CountAndPad) {
  EXPECT_EQ(text::countChars(""), 0u);
  EXPECT_EQ(text::countChars("h\xC3\xA9llo"), 5u);
  EXPECT_EQ(text::countChars("\xF0\x9F\x98\x80"), 1u);
  EXPECT_EQ(text::countChars("\xff\xfe"
                             "a"),
            3u);                                // each invalid byte is one
  EXPECT_EQ(text::countChars("\xE2\x82"), 2u);  // truncated sequence
  EXPECT_EQ(text::padRight("\xC3\xA9t\xC3\xA9", 5), "\xC3\xA9t\xC3\xA9  ");
  EXPECT_EQ(text::padRight("longer than width", 4), "longer than width");
}

TEST(Join, Separators) {
  EXPECT_EQ(text::join({}, ", "), "");
  EXPECT_EQ(text::join({"a"}, ", "), "a");
  EXPECT_EQ(text::join({"", "b", ""}, ","), ",b,");
}

TEST(UTF8, Validity) {
  struct {
    std::string in;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xBF\xBF", false},      // surrogate
      {"\xC3", false},              // truncated
      {"\x80", false},              // stray continuation
  };
  for (const auto& c : cases) EXPECT_EQ(text::validUTF8(c.in), c.valid) << c.in;
}

// Each end of each range of lengths, where an off-by-one in the lead byte or
// the second byte's bounds would take an invalid form or refuse a valid one.
TEST(UTF8, DecodeAtTheEdges) {
  const struct {
    std::string in;
    size_t at;
    char32_t cp;  // the byte value where invalid
    int len;
    bool valid;
  } cases[] = {
      {"\x7F", 0, 0x7F, 1, true},
      {"\xC1\xBF", 0, 0xC1, 1, false},  // overlong U+007F
      {"\xC2\x80", 0, 0x80, 2, true},
      {"\xDF\xBF", 0, 0x7FF, 2, true},
      {"\xE0\x9F\xBF", 0, 0xE0, 1, false},  // overlong U+07FF
      {"\xE0\xA0\x80", 0, 0x800, 3, true},
      {"\xED\x9F\xBF", 0, 0xD7FF, 3, true},
      {"\xED\xA0\x80", 0, 0xED, 1, false},  // U+D800, a surrogate
      {"\xEE\x80\x80", 0, 0xE000, 3, true},
      {"\xEF\xBF\xBF", 0, 0xFFFF, 3, true},
      {"\xF0\x8F\xBF\xBF", 0, 0xF0, 1, false},  // overlong U+FFFF
      {"\xF0\x90\x80\x80", 0, 0x10000, 4, true},
      {"\xF4\x8F\xBF\xBF", 0, 0x10FFFF, 4, true},
      {"\xF4\x90\x80\x80", 0, 0xF4, 1, false},  // U+110000
      {"\xF5\x80\x80\x80", 0, 0xF5, 1, false},
      {"\xE2\x28\xA1", 0, 0xE2, 1, false},      // second byte no continuation
      {"\xF0\x9F\x98\x28", 0, 0xF0, 1, false},  // last byte no continuation
      {"\x80", 0, 0x80, 1, false},
      {"a\xE2\x82\xAC", 1, 0x20AC, 3, true},
      {"a\xE2\x82", 1, 0xE2, 1, false},  // cut short by the end of the text
      {"\xF0\x9F\x98", 0, 0xF0, 1, false},
  };
  for (const auto& c : cases) {
    text::rune r = text::decode(c.in, c.at);
    EXPECT_EQ(r.cp, c.cp) << text::quote(c.in);
    EXPECT_EQ(r.len, c.len) << text::quote(c.in);
    EXPECT_EQ(r.valid, c.valid) << text::quote(c.in);
  }
}

TEST(WhiteSpace, FixedSet) {
  for (unsigned cp : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A,
                      0x2028, 0x2029, 0x202F, 0x205F, 0x3000})
    EXPECT_TRUE(text::isWhiteSpace(cp)) << std::hex << cp;
  for (unsigned cp : {0x00, 0x1C, 0x180E, 0x200B, 0x200C, 0xFEFF, 0x61})
    EXPECT_FALSE(text::isWhiteSpace(cp)) << std::hex << cp;
}

TEST(Case, LowerAndFold) {
  EXPECT_EQ(text::toLower("LapTop \xC3\x89T\xC3\x89 \xCE\xA3\xff"),
            "laptop \xC3\xA9t\xC3\xA9 \xCF\x83\xff");
  struct {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"ok", "OK", true},
      {"result", "ReSuLt", true},
      {"ok", "o_k", false},
      {"re-sult", "result", false},
      {"k", "\xE2\x84\xAA", true},     // Kelvin sign
      {"s", "\xC5\xBF", true},         // long s
      {"\xCF\x82", "\xCE\xA3", true},  // final sigma, capital sigma
      {"ok", "oka", false},
      {"\xff", "\xff", true},
      {"\xff", "\xfe", false},
  };
  for (const auto& c : cases) EXPECT_EQ(text::equalFold(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

}  // namespace
