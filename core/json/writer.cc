// Encoding values as compact JSON on one line.
#include <charconv>
#include <cmath>

#include "core/json/json.h"
#include "core/text/text.h"

namespace json {

void writeString(std::string& out, std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0, run = 0;  // s[run, i) is copied unchanged
  auto flush = [&] { out.append(s.data() + run, i - run); };
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\' && c != '<' &&
        c != '>' && c != '&') {
      i++;
      continue;
    }
    if (c >= 0x80) {
      text::rune r = text::decode(s, i);
      if (r.valid && r.cp != 0x2028 && r.cp != 0x2029) {
        i += r.len;
        continue;
      }
      flush();
      if (r.valid)
        out += r.cp == 0x2028 ? "\\u2028" : "\\u2029";
      else
        out += "\xEF\xBF\xBD";
      i += r.len;
      run = i;
      continue;
    }
    flush();
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
    run = ++i;
  }
  flush();
  out += '"';
}

void writeDouble(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char buf[64];
  double mag = std::fabs(d);
  bool plain = mag == 0 || (mag >= 1e-6 && mag < 1e21);
  auto res = std::to_chars(buf, buf + sizeof buf, d,
                           plain ? std::chars_format::fixed
                                 : std::chars_format::scientific);
  std::string_view s(buf, res.ptr - buf);
  if (plain) {
    out += s;
    return;
  }
  // to_chars pads the exponent to two digits ("1.5e-07"); the short form
  // drops the padding.
  std::size_t e = s.find('e');
  out += s.substr(0, e + 2);
  std::string_view digits = s.substr(e + 2);
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  out += digits;
}

namespace {
struct writer {
  std::string& out;
  void operator()(std::nullptr_t) { out += "null"; }
  void operator()(bool b) { out += b ? "true" : "false"; }
  void operator()(std::int64_t i) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, i);
    out.append(buf, res.ptr);
  }
  void operator()(double d) { writeDouble(out, d); }
  void operator()(const std::string& s) { writeString(out, s); }
  void operator()(const Array& a) {
    out += '[';
    for (std::size_t i = 0; i < a.size(); i++) {
      if (i) out += ',';
      std::visit(*this, a[i].v);
    }
    out += ']';
  }
  void operator()(const Object& o) {
    out += '{';
    bool first = true;
    for (const auto& [name, value] : o) {
      if (!first) out += ',';
      first = false;
      writeString(out, name);
      out += ':';
      std::visit(*this, value.v);
    }
    out += '}';
  }
};
}  // namespace

void write(std::string& out, const Value& v) { std::visit(writer{out}, v.v); }

std::string write(const Value& v) {
  std::string out;
  write(out, v);
  return out;
}

}  // namespace json
