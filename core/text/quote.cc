// The quoted form of a text, as messages show user input.
#include <utf8proc.h>

#include <cstdio>

#include "core/text/text.h"

namespace text {

static bool printable(char32_t cp) {
  if (cp == ' ') return true;
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT: case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC: case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND: case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO: case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD: case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE: case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF: case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM: case UTF8PROC_CATEGORY_SC:
    case UTF8PROC_CATEGORY_SK: case UTF8PROC_CATEGORY_SO:
      return true;
    default:
      return false;
  }
}

// The longest result, \U with eight digits, is 10 bytes, so the 16-byte buffer fits; n from
// snprintf is the formatted length.
static void appendHex(std::string& out, const char* form, unsigned v) {
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, form, v);
  out.append(buf, n);
}

std::string quote(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    rune r = decode(s, i);
    i += r.len;
    // An invalid rune carries the byte as cp and len 1, so each bad byte gets its own \x escape.
    if (!r.valid) {
      appendHex(out, "\\x%02x", r.cp);
      continue;
    }
    switch (r.cp) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\a': out += "\\a"; continue;
      case '\b': out += "\\b"; continue;
      case '\f': out += "\\f"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\v': out += "\\v"; continue;
    }
    if (r.cp < 0x20 || r.cp == 0x7F)
      appendHex(out, "\\x%02x", r.cp);
    else if (printable(r.cp))
      appendUTF8(out, r.cp);
    else if (r.cp <= 0xFFFF)
      appendHex(out, "\\u%04x", r.cp);
    else
      appendHex(out, "\\U%08x", r.cp);
  }
  out += '"';
  return out;
}

}  // namespace text
