// The JSON reader and writer of the control channel.
//
// Writer: compact output on one line; object members in ascending byte order
// of their names (objects are std::map); in strings, the quote and backslash
// escaped, \b \t \n \f \r, \u00XX for other controls, "<" ">" "&" as \u003c
// \u003e \u0026, U+2028/U+2029 as \u2028/\u2029, and each byte that is not
// part of valid UTF-8 replaced by U+FFFD (its UTF-8 bytes). Integers are
// written in decimal; doubles in the shortest form that reads back the same,
// plain decimal for 0 and for magnitudes in [1e-6, 1e21), else exponent form
// with a sign and no leading zero ("1e+21", "1.5e-7").
//
// Reader: exactly one value, optionally surrounded by space, tab, CR or LF.
// Strings may hold bytes that are not valid UTF-8 (kept as they are); a lone
// surrogate escape decodes to U+FFFD. Numbers are doubles; one beyond the
// double range is an error.
//
// Two ways to read:
//
//   * parse() builds a generic Value (the parameters of `quillctl call`).
//     A member given twice keeps its later value.
//
//   * decode() fills a record straight from the text through a list of
//     Fields, without building a tree. A member is matched to a field by its
//     exact name or, failing that, by a comparison that ignores letter case
//     (simple case folding; "_" and "-" must match). Members that match no
//     field are skipped; a member given twice is decoded twice, so the later
//     value wins. null leaves a field as it is. A value of the wrong JSON type
//     (a string for a bool field, a fraction for an integer field) is a type
//     error: Mode::Strict reports the first one after decoding the rest,
//     Mode::Lenient ignores it and leaves that field (or list element) empty.
//     Syntax errors fail in both modes.
//
// A handler decoding a result leniently:
//
//   struct peerInfo { std::string DeviceID, Name; std::int64_t Pending = 0; };
//   json::Fields peerFields(peerInfo& p) {
//     return {{"device_id", &p.DeviceID}, {"name", &p.Name},
//             {"outbox_pending", &p.Pending}};
//   }
//   std::vector<peerInfo> peers;
//   json::decode(raw, {{"peers", json::list(peers, peerFields)}},
//                json::Mode::Lenient);
//
// and building the parameters it sends:
//
//   json::Object params{{"text", text}, {"to", json::Array{id}}};
//   std::string line = json::write(params);
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace json {

// A reader failure; `text` says what and where, for logs and tests.
struct Error {
  std::string text;
};

struct Value;
using Array = std::vector<Value>;
using Object = std::map<std::string, Value>;  // members in byte order of names

// A value already written as JSON text by the rules above, written again as
// it stands: for the parts of a reply that hold thousands of small objects,
// which cost a program far less to write straight to text than to build as
// trees first. parse() never makes one, and it equals only the same text.
struct Encoded {
  std::string text;
  bool operator==(const Encoded&) const = default;
};

// A generic JSON value. Parsed numbers are always doubles; integers are for
// values that the program builds itself (a limit, a count).
struct Value {
  std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, Array, Object, Encoded> v;

  Value() : v(nullptr) {}
  Value(std::nullptr_t) : v(nullptr) {}
  Value(bool b) : v(b) {}
  Value(int i) : v(std::int64_t{i}) {}
  Value(std::int64_t i) : v(i) {}
  Value(double d) : v(d) {}
  Value(const char* s) : v(std::string(s)) {}
  Value(std::string_view s) : v(std::string(s)) {}
  Value(std::string s) : v(std::move(s)) {}
  Value(Array a) : v(std::move(a)) {}
  Value(Object o) : v(std::move(o)) {}
  Value(Encoded e) : v(std::move(e)) {}

  bool operator==(const Value&) const = default;
};

// Writing. The encoding never fails.
void write(std::string& out, const Value& v);
std::string write(const Value& v);
// Appends `s` as a JSON string with the escapes above.
void writeString(std::string& out, std::string_view s);
// Appends `i` in decimal.
void writeInteger(std::string& out, std::int64_t i);

// Appends `d` in the double form above (a non-finite value, which no parse
// produces, is written as null).
void writeDouble(std::string& out, double d);

// Parses `text` as one complete JSON value.
std::expected<Value, Error> parse(std::string_view text);

// Decoding into records.

enum class Mode { Strict, Lenient };

struct Field;
using Fields = std::vector<Field>;

// A nested object decoded through its own fields (for instance the `error`
// member of a reply).
struct Record {
  std::function<Fields()> fields;
};

// An array of objects: `reset` empties the caller's list, then for every
// element `next` appends a fresh record to it and returns its fields. Build it
// with list().
struct Each {
  std::function<void()> reset;
  std::function<Fields()> next;
};

// The raw text of a value, exactly as its bytes stand in the input, from its
// first to its last character. The view points into the decoded text.
struct Raw {
  std::string_view* out;
};

// What a field decodes into; the JSON type that fits each target is:
//   std::string*                         string
//   std::int64_t*                        number written as an integer in range
//   double*                              number
//   bool*                                true or false
//   std::vector<std::string>*            array of strings
//   std::map<std::string, std::string>*  object of strings
//   Value*                               anything
//   Raw                                  anything (validated, not converted)
//   Record                               object
//   Each                                 array of objects
using Target = std::variant<std::string*, std::int64_t*, double*, bool*, std::vector<std::string>*,
                            std::map<std::string, std::string>*, Value*, Raw, Record, Each>;

struct Field {
  std::string_view name;
  Target target;
};

// A Field target for a list of records: `fields(element)` names the members of
// one element.
template <class T, class F>
Each list(std::vector<T>& out, F fields) {
  return Each{[&out] { out.clear(); },
              [&out, fields] { return Fields(fields(out.emplace_back())); }};
}

// Decodes `text`, which must hold one object, into `fields`.
std::expected<void, Error> decode(std::string_view text, const Fields& fields, Mode mode);

}  // namespace json
