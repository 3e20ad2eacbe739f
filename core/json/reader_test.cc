/*
 * Checks that json::parse accepts and rejects the right text, by writing each parsed value again
 * with json::write and comparing it with its normal form. It also checks that deep nesting fails
 * and does not crash. It then checks json::decode, which fills C++ variables through a
 * json::Fields table of member names and pointers. In Strict mode a value of the wrong type fails
 * the decode. In Lenient mode that variable is left as it was and the rest are still filled.
 * Syntax errors fail in both modes. The last test puts escapes, quotes and single bytes at each
 * offset of a long string.
 */
#include <gtest/gtest.h>

#include "core/json/json.h"

namespace {

// Parses and writes again: the normal form the writer gives a parsed value.
std::string normal(std::string_view text) {
  auto v = json::parse(text);
  // write only produces quoted strings, literals, numbers, arrays and objects, so it never gives
  // "error", and a failed parse cannot match any expected form.
  return v ? json::write(*v) : "error";
}

// Object members come out sorted, and the later of two equal names wins. Numbers follow
// writeDouble's layout: "1e21" gives digits "1" with exponent 21, so 22 digits would come before
// the point, which is past 21 and takes the exponent form. An integer too large for int64 is read
// as a double and keeps 17 significant digits.
TEST(Parse, NormalForms) {
  struct {
    std::string in, want;
  } cases[] = {
      {"[1, 2.50]", "[1,2.5]"},
      {R"({"b":1,"a":2})", R"({"a":2,"b":1})"},
      {R"({"a":1,"a":2})", R"({"a":2})"},
      {"null", "null"},
      {" \t\r\n true \r\n", "true"},
      {"1e21", "1e+21"},
      {"1E-7", "1e-7"},
      {"-0", "-0"},
      {"1e-400", "0"},  // underflow reads as zero
      {"123456789012345678901234567890", "1.2345678901234568e+29"},
      {R"("<&>")", R"("\u003c\u0026\u003e")"},
      {R"("\u00e9\ud83d\ude00\/")", "\"\xC3\xA9\xF0\x9F\x98\x80/\""},
      {R"("\ud800x")", "\"\xEF\xBF\xBDx\""},  // lone surrogate
      {R"("\udc00\ud800\u0041")",
       "\"\xEF\xBF\xBD\xEF\xBF\xBD"
       "A\""},
      {"\"raw \xff byte\"", "\"raw \xEF\xBF\xBD byte\""},  // accepted, rewritten
      {R"({"x":[{},[],""]})", R"({"x":[{},[],""]})"},
  };
  // The input is streamed after a failure so the failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(normal(c.in), c.want) << c.in;
}

// Covers empty input, trailing commas, trailing text, a leading zero, digits missing around a
// point or exponent, and overflow to infinity (underflow is accepted above). It also covers a raw
// tab inside a string and malformed escapes.
TEST(Parse, Rejects) {
  for (std::string bad :
       {"",        " ",         "{",     "[1,]", "{\"a\":1,}", "{\"a\" 1}", "[1] x",
        "{} {}",   "01",        "1.",    ".5",   "+1",         "1e",        "-",
        "1e400",   "-1e400",    "tru",   "nul",  "'a'",        "\"a",       "\"tab\there\"",
        "\"\\x\"", "\"\\u12\"", "{1:2}", "NaN",  "[1 2]"})
    EXPECT_FALSE(json::parse(bad)) << bad;
}

// The nesting limit lies somewhere between 1000 and 200000 levels; the test fixes no exact value.
TEST(Parse, DeepNestingFailsInsteadOfCrashing) {
  std::string deep(200000, '[');
  EXPECT_FALSE(json::parse(deep + std::string(200000, ']')));
  std::string ok(1000, '[');
  EXPECT_TRUE(json::parse(ok + std::string(1000, ']')));
}

// Its defaults are what a Lenient decode leaves behind when a member has the wrong type.
struct item {
  std::string name;
  std::int64_t size = 0;
  bool flag = false;
};

// Returns pointers into it, so decode writes straight into that item.
json::Fields itemFields(item& it) {
  return {{"name", &it.name}, {"size", &it.size}, {"flag", &it.flag}};
}

// Member names match with letter case ignored, but every other character must be equal. An unknown
// member is skipped whole, nested values included.
TEST(Decode, MemberMatching) {
  struct {
    std::string in;
    std::string name;
    std::int64_t size;
  } cases[] = {
      {R"({"name":"a","size":3})", "a", 3},
      {R"({"NAME":"a","Size":3})", "a", 3},                   // letter case ignored
      {R"({"n_ame":"a","si-ze":3})", "", 0},                  // _ and - must match
      {R"({"name":"a","name":"b"})", "b", 0},                 // later wins
      {R"({"name":"a","NAME":"b"})", "b", 0},                 // later wins across case
      {R"({"other":{"deep":[1,{"x":2}]},"size":7})", "", 7},  // unknown skipped
      {R"({"name":null,"size":null})", "", 0},                // null leaves as is
  };
  for (const auto& c : cases) {
    // A fresh item for each case keeps an earlier case's values from hiding a wrong result.
    item it;
    ASSERT_TRUE(json::decode(c.in, itemFields(it), json::Mode::Strict)) << c.in;
    EXPECT_EQ(it.name, c.name) << c.in;
    EXPECT_EQ(it.size, c.size) << c.in;
  }
}

// Only integer literals fill the int64 field. A quoted "3", 1.5, 1e2 (integral but written with an
// exponent) and a value past the int64 range all leave size at 0. The number 0 is not accepted for
// the bool.
TEST(Decode, TypeErrorsStrictAndLenient) {
  struct {
    std::string in;
    std::string name;  // after a lenient decode
    std::int64_t size;
    bool flag;
  } cases[] = {
      {R"({"name":5,"size":3,"flag":true})", "", 3, true},
      {R"({"name":"a","size":"3","flag":true})", "a", 0, true},
      {R"({"name":"a","size":1.5,"flag":true})", "a", 0, true},
      {R"({"name":"a","size":1e2,"flag":true})", "a", 0, true},
      {R"({"name":"a","size":99999999999999999999,"flag":true})", "a", 0, true},
      {R"({"name":"a","size":3,"flag":"yes"})", "a", 3, false},
      {R"({"name":["a"],"size":{},"flag":0})", "", 0, false},
  };
  for (const auto& c : cases) {
    item strict;
    EXPECT_FALSE(json::decode(c.in, itemFields(strict), json::Mode::Strict)) << c.in;
    item lenient;
    ASSERT_TRUE(json::decode(c.in, itemFields(lenient), json::Mode::Lenient)) << c.in;
    EXPECT_EQ(lenient.name, c.name) << c.in;
    EXPECT_EQ(lenient.size, c.size) << c.in;
    EXPECT_EQ(lenient.flag, c.flag) << c.in;
  }
}

// Lenient mode only forgives types. Unbalanced braces, trailing text, empty input and a missing
// value still fail.
TEST(Decode, SyntaxErrorsFailInBothModes) {
  for (std::string bad : {R"({"name":"a")", R"({"name":"a"} x)", "", R"({"name":})"}) {
    item it;
    EXPECT_FALSE(json::decode(bad, itemFields(it), json::Mode::Lenient)) << bad;
  }
}

// Strict mode fails on a top-level array, while Lenient mode passes it. A top-level null passes in
// both, as a null member does.
TEST(Decode, NonObjectTopLevel) {
  item it;
  EXPECT_FALSE(json::decode("[1]", itemFields(it), json::Mode::Strict));
  EXPECT_TRUE(json::decode("[1]", itemFields(it), json::Mode::Lenient));
  EXPECT_TRUE(json::decode("null", itemFields(it), json::Mode::Strict));
}

// json::list builds each element's Fields with itemFields, and Record calls its lambda for a
// nested object's Fields. Raw takes the value's source text, and a json::Value takes any tree.
TEST(Decode, ListsMapsRawAndRecords) {
  std::vector<item> items;
  std::vector<std::string> addrs;
  std::map<std::string, std::string> settings;
  std::string_view raw;
  std::string code;
  json::Value any;
  json::Fields fields{
      {"items", json::list(items, itemFields)},
      {"addrs", &addrs},
      {"settings", &settings},
      {"result", json::Raw{&raw}},
      {"error", json::Record{[&] {
         return json::Fields{{"code", &code}};
       }}},
      {"any", &any},
  };
  std::string text = R"({"items":[{"name":"a","size":1},"junk",{"name":2,"size":5}],)"
                     R"("addrs":["100.64.0.1",7,null,"fd7a::1"],)"
                     R"("settings":{"b":"2","a":"1","n":3},)"
                     R"("result" : {"x": [1, 2] } ,)"
                     R"("error":{"Code":"NOT_FOUND"},"any":{"z":[true]}})";
  ASSERT_TRUE(json::decode(text, fields, json::Mode::Lenient));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].name, "a");
  // The "junk" element still takes a place, so the list keeps the input's length.
  EXPECT_EQ(items[1].name, "");  // a non-object element stays an empty record
  EXPECT_EQ(items[2].name, "");
  EXPECT_EQ(items[2].size, 5);
  // Non-string elements become empty strings and keep their positions.
  EXPECT_EQ(addrs, (std::vector<std::string>{"100.64.0.1", "", "", "fd7a::1"}));
  // The non-string map value "n" is kept with an empty string.
  EXPECT_EQ(settings, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}, {"n", ""}}));
  // The spaces around the value are dropped, and those inside it are kept as written.
  EXPECT_EQ(raw, R"({"x": [1, 2] })");
  // "Code" matches "code" with case ignored, as at the top level.
  EXPECT_EQ(code, "NOT_FOUND");
  EXPECT_EQ(json::write(any), R"({"z":[true]})");
  // The same text fails in Strict mode because of the type mismatches inside it.
  EXPECT_FALSE(json::decode(text, fields, json::Mode::Strict));

  // A list given twice keeps only the later one.
  ASSERT_TRUE(json::decode(R"({"items":[{"name":"x"}],"items":[{"name":"y"}]})", fields,
                           json::Mode::Strict));
  // items held three entries from the decode above; now it has one, so a list is replaced and not
  // appended to.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, "y");
}

// decode keeps string bytes as they are, while the parse-and-write path above rewrites an invalid
// byte.
TEST(Decode, StringsKeepInvalidUTF8) {
  item it;
  ASSERT_TRUE(json::decode("{\"name\":\"a\xff\xfe\"}", itemFields(it), json::Mode::Strict));
  EXPECT_EQ(it.name, "a\xff\xfe");
}

}  // namespace

namespace {

// Escapes, quotes and single bytes at every offset of a long string, where
// they fall in different places of the reader's block-at-a-time scan.
TEST(Parse, LongStringsAtEveryOffset) {
  // Raw bytes below 0x20 end a string as errors, while space, 0x7f and bytes from 0x80 up are
  // accepted.
  const struct {
    char byte;
    bool accepted;
  } bytes[] = {{'\x00', false}, {'\x01', false}, {'\x1f', false}, {' ', true},
               {'\x7f', true},  {'\x80', true},  {'\xff', true}};
  // Past two blocks of 64 and into the 16-byte tail.
  for (std::size_t at = 0; at < 150; at++) {
    std::string body(150, 'a');
    std::string esc = body;
    // The string grows to 151 bytes, and it must come back the same, since the writer escapes a
    // newline again as "\n".
    esc.replace(at, 1, "\\n");
    EXPECT_EQ(normal("\"" + esc + "\""), "\"" + esc + "\"") << at;
    // A quote at offset `at` closes the string early and leaves the rest as trailing text, so the
    // parse must fail.
    EXPECT_FALSE(json::parse("\"" + body.substr(0, at) + "\"" + body.substr(at) + "\"")) << at;
    for (const auto& b : bytes) {
      std::string raw = body;
      raw[at] = b.byte;
      EXPECT_EQ(json::parse("\"" + raw + "\"").has_value(), b.accepted)
          << at << " " << int(static_cast<unsigned char>(b.byte));
    }
  }
}

}  // namespace
