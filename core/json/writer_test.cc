/*
 * Checks the writer: string escaping, the shortest-digit layout of doubles, objects written with
 * sorted members, and Encoded text copied into the output unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json/json.h"

namespace {

TEST(WriteString, Escapes) {
  struct {
    std::string in, want;
  } cases[] = {
      {"plain", R"("plain")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"<a href=x>&", R"("\u003ca href=x\u003e\u0026")"},
      {"\xE2\x80\xA8|\xE2\x80\xA9", R"("\u2028|\u2029")"},
      {"\x7f caf\xC3\xA9 \xF0\x9F\x98\x80", "\"\x7f caf\xC3\xA9 \xF0\x9F\x98\x80\""},
      {"a\xffz", "\"a\xEF\xBF\xBDz\""},                              // invalid byte
      {"\xC3(", "\"\xEF\xBF\xBD(\""},                                // truncated sequence
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogate, byte by byte
      {"/", R"("/")"},
  };
  for (const auto& c : cases) {
    std::string out;
    json::writeString(out, c.in);
    EXPECT_EQ(out, c.want) << c.in;
  }
}

// Worked example: 1e20 gives digits "1" with exponent 20, so n is 21. k ≤ n ≤ 21 holds, and the
// output is "1" followed by 20 zeros. For 9.99e-7, n is -6, which fails -6 < n, so it takes the
// exponent form. 9007199254740993 cannot be stored exactly and reads as ...992.
TEST(WriteDouble, ShortestWithExponentRule) {
  struct {
    double in;
    std::string want;
  } cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {2.5, "2.5"},
      {1, "1"},
      {-17, "-17"},
      {0.1, "0.1"},
      {1e-6, "0.000001"},
      {9.99e-7, "9.99e-7"},
      {1.5e-7, "1.5e-7"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {-2.5e-10, "-2.5e-10"},
      {9007199254740993.0, "9007199254740992"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      // The fewest significant digits, then zeros, below 1e21.
      {123456789012345678901.0, "123456789012345680000"},
      {-123456789012345678901.0, "-123456789012345680000"},
      {1e20 + 65536, "100000000000000070000"},
      {999999999999999900000.0, "999999999999999900000"},
      {1e-7, "1e-7"},
      {0.000001234, "0.000001234"},
      {123.456, "123.456"},
      {1.5e21, "1.5e+21"},
      {4.35, "4.35"},
      {0.1 + 0.2, "0.30000000000000004"},
  };
  for (const auto& c : cases) {
    std::string out;
    json::writeDouble(out, c.in);
    EXPECT_EQ(out, c.want) << c.in;
  }
}

// Members sort by bytes, so upper-case "Z" comes before "a".
TEST(Write, ObjectsSortMembersByBytes) {
  json::Object o{{"to", json::Array{"dev-1"}},
                 {"text", "hi"},
                 {"Z", nullptr},
                 {"a", json::Object{}},
                 {"limit", 50},
                 {"ok", false},
                 {"n", 2.5}};
  EXPECT_EQ(json::write(o),
            R"({"Z":null,"a":{},"limit":50,"n":2.5,"ok":false,"text":"hi","to":["dev-1"]})");
  EXPECT_EQ(json::write(json::Array{}), "[]");
  // A 64-bit integer past 2^53 is written exactly through writeInteger, without passing through a
  // double.
  EXPECT_EQ(json::write(json::Value(std::int64_t{-9007199254740993})), "-9007199254740993");
}

// The "<" inside Encoded text is not escaped: its text is appended as it is.
TEST(Write, EncodedTextStandsAsItIs) {
  json::Object o{{"b", json::Encoded{R"([{"x":1},"<"])"}}, {"a", json::Encoded{"null"}}};
  EXPECT_EQ(json::write(o), R"({"a":null,"b":[{"x":1},"<"]})");
  // Equal only to the same text, not to the tree it stands for.
  EXPECT_NE(json::Value(json::Encoded{"null"}), json::Value(nullptr));
  EXPECT_EQ(json::Value(json::Encoded{"1"}), json::Value(json::Encoded{"1"}));
}

}  // namespace
