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
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&') {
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
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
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

void writeInteger(std::string& out, std::int64_t i) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, i);
  out.append(buf, res.ptr);
}

void writeDouble(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  // The shortest digits that read back as `d`, laid out as ECMAScript's
  // Number::toString does: the decimal point moved into the digits, or
  // zeros after them, while the magnitude is 1e-6 or more and below 1e21;
  // one digit before the point and an exponent otherwise. Fixed notation
  // from to_chars would not do: for large integers it prints every digit of
  // the double (123456789012345683968) instead of the shortest form
  // (123456789012345680000).
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view s(buf, res.ptr - buf);
  if (s[0] == '-') {
    out += '-';
    s.remove_prefix(1);
  }
  std::size_t e = s.find('e');
  std::string digits(s.substr(0, e));
  if (digits.size() > 1) digits.erase(1, 1);  // the point after the first digit
  int exp = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exp);
  int k = static_cast<int>(digits.size());
  int n = exp + 1;  // digits before the decimal point
  if (d == 0) {
    out += '0';
  } else if (k <= n && n <= 21) {
    out += digits;
    out.append(n - k, '0');
  } else if (0 < n && n <= 21) {
    out.append(digits, 0, n);
    out += '.';
    out.append(digits, n);
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(-n, '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exp < 0 ? "e-" : "e+";
    out += std::to_string(exp < 0 ? -exp : exp);
  }
}

namespace {
struct writer {
  std::string& out;
  void operator()(std::nullptr_t) { out += "null"; }
  void operator()(bool b) { out += b ? "true" : "false"; }
  void operator()(std::int64_t i) { writeInteger(out, i); }
  void operator()(double d) { writeDouble(out, d); }
  void operator()(const Encoded& e) { out += e.text; }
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
