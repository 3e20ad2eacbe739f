// The JSON reader and writer on arbitrary bytes.
//   * Generic parse: a value that parses is written, and what the writer
//     wrote parses again; for input in valid UTF-8 it reads back equal and
//     writing it again gives the same text.
//   * Decoding into records: whatever decodes in strict mode decodes in
//     lenient mode to the same fields; any object the generic parser accepts
//     decodes leniently; every raw value captured is one whole JSON value,
//     captured again unchanged when it stands alone as the member's value.
//     (It need not parse generically: the generic reader refuses numbers
//     beyond the double range, which a raw capture passes through as sent.)
//   * The string writer, given the input bytes as a string: valid UTF-8 out,
//     no control bytes or "<", ">", "&" left bare, and the string reads back
//     as the input when the input is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json.h"
#include "core/text/text.h"
#include "fuzz/check.h"

namespace {

struct errorRec {
  std::string code, message;
  bool operator==(const errorRec&) const = default;
};

// One field of every kind the reader can decode into.
struct record {
  std::string s;
  std::int64_t i = 0;
  double d = 0;
  bool b = false;
  std::vector<std::string> strings;
  std::map<std::string, std::string> names;
  json::Value any;
  std::string_view raw;
  errorRec error;
  std::vector<errorRec> errors;

  bool operator==(const record&) const = default;
};

json::Fields errorFields(errorRec& e) { return {{"code", &e.code}, {"message", &e.message}}; }

json::Fields fields(record& r) {
  return {{"s", &r.s},
          {"i", &r.i},
          {"d", &r.d},
          {"ok", &r.b},
          {"strings", &r.strings},
          {"names", &r.names},
          {"any", &r.any},
          {"result", json::Raw{&r.raw}},
          {"error", json::Record{[&r] { return errorFields(r.error); }}},
          {"errors", json::list(r.errors, errorFields)}};
}

void checkGeneric(std::string_view text) {
  auto v = json::parse(text);
  if (!v) return;
  std::string w = json::write(*v);
  auto back = json::parse(w);
  fuzz::check(back.has_value(), "written JSON does not parse");
  if (text::validUTF8(text)) {
    fuzz::check(*back == *v, "JSON round trip changed the value");
    fuzz::check(json::write(*back) == w, "JSON writer not stable");
  }
}

void checkDecode(std::string_view text) {
  record strict, lenient;
  auto st = json::decode(text, fields(strict), json::Mode::Strict);
  auto le = json::decode(text, fields(lenient), json::Mode::Lenient);
  if (st) {
    fuzz::check(le.has_value(), "strict decoding succeeded, lenient failed");
    fuzz::check(strict == lenient, "strict and lenient decoding differ");
  }
  auto v = json::parse(text);
  if (v && std::holds_alternative<json::Object>(v->v))
    fuzz::check(le.has_value(), "lenient decoding refused an object");
  if (le && !lenient.raw.empty()) {
    std::string alone = "{\"result\":" + std::string(lenient.raw) + "}";
    std::string_view again;
    auto re = json::decode(alone, {{"result", json::Raw{&again}}}, json::Mode::Strict);
    fuzz::check(re && again == lenient.raw, "raw value is not one whole JSON value");
  }
}

void checkString(std::string_view bytes) {
  std::string w;
  json::writeString(w, bytes);
  fuzz::check(text::validUTF8(w), "writer output not valid UTF-8");
  for (char c : w)
    fuzz::check(static_cast<unsigned char>(c) >= 0x20 && c != '<' && c != '>' && c != '&',
                "bare byte in writer output");
  auto back = json::parse(w);
  fuzz::check(back && std::holds_alternative<std::string>(back->v),
              "written string does not parse");
  if (text::validUTF8(bytes))
    fuzz::check(std::get<std::string>(back->v) == bytes, "string round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  checkGeneric(text);
  checkDecode(text);
  checkString(text);
  return 0;
}
