// Reading JSON text: into a generic Value, or straight into a record's
// fields. One scanner serves both; the record path skips what it does not
// need without building anything, so a large `result` costs one pass.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/json/json.h"
#include "core/text/text.h"

namespace json {

namespace {

// Nesting deeper than this is refused rather than recursed into.
constexpr int maxDepth = 1000;

// The end of the run of string bytes from `i` that need no attention: no
// quote, no backslash, no control character. A large result is mostly such
// bytes, so they are looked at 64 at a time, then 16, where the processor
// allows.
std::size_t plainRun(std::string_view s, std::size_t i) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'),
                lastControl = _mm_set1_epi8(0x1F);
  // The bytes of 16 that need attention, as set bytes.
  auto hits = [&](std::size_t at) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at));
    // Unsigned bytes have no compare but a minimum: v <= 0x1F when min(v, 0x1F) == v.
    __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, lastControl), v);
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                        control);
  };
  // One test for four blocks; the block that hit is found below.
  for (; i + 64 <= s.size(); i += 64) {
    __m128i any =
        _mm_or_si128(_mm_or_si128(hits(i), hits(i + 16)), _mm_or_si128(hits(i + 32), hits(i + 48)));
    if (_mm_movemask_epi8(any)) break;
  }
  for (; i + 16 <= s.size(); i += 16) {
    if (int mask = _mm_movemask_epi8(hits(i)))
      return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\' || c < 0x20) break;
    i++;
  }
  return i;
}

struct scanner {
  explicit scanner(std::string_view text) : s(text) {}

  std::string_view s;
  std::size_t pos = 0;
  int depth = 0;
  std::string err;      // the first syntax error; decoding stops at it
  std::string typeErr;  // the first type error; decoding goes on

  bool fail(const char* what) {
    if (err.empty()) err = std::string(what) + " at offset " + std::to_string(pos);
    return false;
  }
  void typeError(const char* what) {
    if (typeErr.empty())
      typeErr = std::string("cannot decode ") + what + " at offset " + std::to_string(pos);
  }

  void space() {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\n' || s[pos] == '\r'))
      pos++;
  }
  char peek() { return pos < s.size() ? s[pos] : '\0'; }
  bool eat(char c) {
    space();
    if (peek() != c) return false;
    pos++;
    return true;
  }
  bool literal(std::string_view word) {
    if (s.substr(pos, word.size()) != word) return fail("invalid literal");
    pos += word.size();
    return true;
  }

  bool enter() {
    if (++depth > maxDepth) return fail("nesting too deep");
    return true;
  }

  // Strings.

  bool hex4(unsigned& v) {
    if (pos + 4 > s.size()) return fail("short \\u escape");
    v = 0;
    for (int k = 0; k < 4; k++) {
      char c = s[pos++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= c - '0';
      else if (c >= 'a' && c <= 'f')
        v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        v |= c - 'A' + 10;
      else
        return fail("invalid \\u escape");
    }
    return true;
  }

  // Reads a string whose opening quote is at pos; with `out` null it only
  // validates.
  bool string(std::string* out) {
    pos++;
    if (out) out->clear();
    for (;;) {
      std::size_t run = pos;
      pos = plainRun(s, pos);
      if (out) out->append(s.data() + run, pos - run);
      if (pos >= s.size()) return fail("unterminated string");
      char c = s[pos];
      if (c == '"') {
        pos++;
        return true;
      }
      if (c != '\\') return fail("control character in string");
      if (++pos >= s.size()) return fail("unterminated string");
      char e = s[pos++];
      char plain;
      switch (e) {
        case '"':
          plain = '"';
          break;
        case '\\':
          plain = '\\';
          break;
        case '/':
          plain = '/';
          break;
        case 'b':
          plain = '\b';
          break;
        case 'f':
          plain = '\f';
          break;
        case 'n':
          plain = '\n';
          break;
        case 'r':
          plain = '\r';
          break;
        case 't':
          plain = '\t';
          break;
        case 'u': {
          unsigned cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00 && s.substr(pos, 2) == "\\u") {
            std::size_t back = pos;
            pos += 2;
            unsigned lo = 0;
            if (!hex4(lo)) return false;
            if (lo >= 0xDC00 && lo < 0xE000)
              cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            else
              pos = back;  // the second escape stands on its own
          }
          if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
          if (out) text::appendUTF8(*out, cp);
          continue;
        }
        default:
          return fail("invalid escape");
      }
      if (out) *out += plain;
    }
  }

  // Numbers: returns the literal, and whether it is written as an integer.
  bool number(std::string_view& lit, bool& integer) {
    std::size_t start = pos;
    auto digits = [&] {
      std::size_t from = pos;
      while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') pos++;
      return pos > from;
    };
    if (peek() == '-') pos++;
    if (peek() == '0') {
      pos++;
    } else if (!digits()) {
      return fail("invalid number");
    }
    integer = true;
    if (peek() == '.') {
      pos++;
      integer = false;
      if (!digits()) return fail("invalid number");
    }
    if (peek() == 'e' || peek() == 'E') {
      pos++;
      integer = false;
      if (peek() == '+' || peek() == '-') pos++;
      if (!digits()) return fail("invalid number");
    }
    lit = s.substr(start, pos - start);
    return true;
  }

  // A double for a valid literal; false when it lies beyond the double range.
  static bool toDouble(std::string_view lit, double& d) {
    auto res = std::from_chars(lit.data(), lit.data() + lit.size(), d);
    if (res.ec == std::errc()) return true;
    // Out of range: an underflow reads as zero (or a subnormal), an overflow
    // is refused.
    std::string copy(lit);
    d = std::strtod(copy.c_str(), nullptr);
    return d != HUGE_VAL && d != -HUGE_VAL;
  }

  // Generic values.

  bool value(Value& v) {
    space();
    switch (peek()) {
      case '{': {
        Object o;
        std::string name;
        if (!members(&name, [&] { return value(o[name]); })) return false;
        v = std::move(o);
        return true;
      }
      case '[': {
        Array a;
        if (!elements([&] { return value(a.emplace_back()); })) return false;
        v = std::move(a);
        return true;
      }
      case '"': {
        std::string str;
        if (!string(&str)) return false;
        v = std::move(str);
        return true;
      }
      case 't':
        v = true;
        return literal("true");
      case 'f':
        v = false;
        return literal("false");
      case 'n':
        v = nullptr;
        return literal("null");
      default: {
        std::string_view lit;
        bool integer;
        if (!number(lit, integer)) return false;
        double d;
        if (!toDouble(lit, d)) return fail("number beyond the double range");
        v = d;
        return true;
      }
    }
  }

  // Validates one value without building it.
  bool skip() {
    space();
    switch (peek()) {
      case '{':
        return members(nullptr, [&] { return skip(); });
      case '[':
        return elements([&] { return skip(); });
      case '"':
        return string(nullptr);
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default: {
        std::string_view lit;
        bool integer;
        return number(lit, integer);
      }
    }
  }

  // Records.

  // The JSON type of the value at pos: one of { [ " t f n, or '0' for numbers.
  char kind() {
    space();
    char c = peek();
    if (c == '-' || (c >= '0' && c <= '9')) return '0';
    if (c == 't') return 'f';  // both booleans
    return c;
  }

  // Skips a value that does not fit its target.
  bool mismatch(const char* what) {
    typeError(what);
    return skip();
  }

  bool object(const Fields& fields) {
    if (kind() == 'n') return literal("null");
    if (kind() != '{') return mismatch("non-object into a record");
    std::string name;
    return members(&name, [&] {
      const Field* match = nullptr;
      for (const Field& f : fields)
        if (f.name == name) {
          match = &f;
          break;
        }
      if (!match)
        for (const Field& f : fields)
          if (text::equalFold(f.name, name)) {
            match = &f;
            break;
          }
      return match ? into(match->target) : skip();
    });
  }

  bool into(const Target& t) {
    char k = kind();
    if (k == 'n' && !std::holds_alternative<Raw>(t) && !std::holds_alternative<Value*>(t))
      return literal("null");
    return std::visit([&](auto& target) { return fill(target, k); }, t);
  }

  bool fill(std::string* out, char k) {
    if (k != '"') return mismatch("non-string into a text");
    return string(out);
  }
  bool fill(std::int64_t* out, char k) {
    if (k != '0') return mismatch("non-number into an integer");
    std::string_view lit;
    bool integer;
    if (!number(lit, integer)) return false;
    std::int64_t i;
    auto res = std::from_chars(lit.data(), lit.data() + lit.size(), i);
    if (!integer || res.ec != std::errc()) {
      typeError("number into an integer");
      return true;
    }
    *out = i;
    return true;
  }
  bool fill(double* out, char k) {
    if (k != '0') return mismatch("non-number into a double");
    std::string_view lit;
    bool integer;
    if (!number(lit, integer)) return false;
    if (!toDouble(lit, *out)) typeError("number beyond the double range");
    return true;
  }
  bool fill(bool* out, char k) {
    if (k != 'f') return mismatch("non-boolean into a boolean");
    *out = peek() == 't';
    return literal(*out ? "true" : "false");
  }
  bool fill(std::vector<std::string>* out, char k) {
    if (k != '[') return mismatch("non-array into a list");
    out->clear();
    return elements([&] {
      std::string& item = out->emplace_back();
      char ik = kind();
      return ik == 'n' ? literal("null") : fill(&item, ik);
    });
  }
  bool fill(std::map<std::string, std::string>* out, char k) {
    if (k != '{') return mismatch("non-object into a map");
    std::string name;
    return members(&name, [&] {
      std::string& item = (*out)[name];
      item.clear();
      char ik = kind();
      return ik == 'n' ? literal("null") : fill(&item, ik);
    });
  }
  bool fill(Value* out, char) { return value(*out); }
  bool fill(const Raw& raw, char) {
    std::size_t start = pos;
    if (!skip()) return false;
    *raw.out = s.substr(start, pos - start);
    return true;
  }
  bool fill(const Record& rec, char) { return object(rec.fields()); }
  bool fill(const Each& each, char k) {
    if (k != '[') return mismatch("non-array into a list");
    each.reset();
    return elements([&] { return object(each.next()); });
  }

  // Walks the members of the object at pos, reading each value with `one`
  // after putting the member's name in `name` (dropped when null).
  template <class F>
  bool members(std::string* name, F one) {
    if (!enter()) return false;
    pos++;
    if (!eat('}')) {
      do {
        space();
        if (peek() != '"') return fail("expected member name");
        if (!string(name)) return false;
        if (!eat(':')) return fail("expected ':'");
        if (!one()) return false;
      } while (eat(','));
      if (!eat('}')) return fail("expected ',' or '}'");
    }
    depth--;
    return true;
  }

  // Walks the elements of the array at pos, reading each with `one`.
  template <class F>
  bool elements(F one) {
    if (!enter()) return false;
    pos++;
    if (!eat(']')) {
      do {
        if (!one()) return false;
      } while (eat(','));
      if (!eat(']')) return fail("expected ',' or ']'");
    }
    depth--;
    return true;
  }

  bool end() {
    space();
    if (pos != s.size()) return fail("text after the value");
    return true;
  }
};

}  // namespace

std::expected<Value, Error> parse(std::string_view text) {
  scanner sc(text);
  Value v;
  if (!sc.value(v) || !sc.end()) return std::unexpected(Error{sc.err});
  return v;
}

std::expected<void, Error> decode(std::string_view text, const Fields& fields, Mode mode) {
  scanner sc(text);
  if (!sc.object(fields) || !sc.end()) return std::unexpected(Error{sc.err});
  if (mode == Mode::Strict && !sc.typeErr.empty()) return std::unexpected(Error{sc.typeErr});
  return {};
}

}  // namespace json
