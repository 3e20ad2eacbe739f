// The two escaped forms of a text: the quoted form messages use for the
// user's words, and the safe form for text that others chose, with the set
// of characters the safe form escapes.
#include <utf8proc.h>

#include <cstdio>

#include "core/text/text.h"

namespace text {

namespace {

bool isPrintable(char32_t cp) {
  if (cp == ' ') return true;
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD:
    case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM:
    case UTF8PROC_CATEGORY_SC:
    case UTF8PROC_CATEGORY_SK:
    case UTF8PROC_CATEGORY_SO:
      return true;
    default:
      return false;
  }
}

void appendHex(std::string& out, const char* form, unsigned v) {
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, form, v);
  out.append(buf, n);
}

// The escape that stands for `r`: \a \b \f \n \r \t \v; \xNN for any other
// C0 character, DEL and an invalid byte; \uNNNN or \UNNNNNNNN otherwise.
void appendEscape(std::string& out, rune r) {
  if (r.valid) {
    switch (r.cp) {
      case '\a':
        out += "\\a";
        return;
      case '\b':
        out += "\\b";
        return;
      case '\f':
        out += "\\f";
        return;
      case '\n':
        out += "\\n";
        return;
      case '\r':
        out += "\\r";
        return;
      case '\t':
        out += "\\t";
        return;
      case '\v':
        out += "\\v";
        return;
    }
  }
  if (!r.valid || r.cp < 0x20 || r.cp == 0x7F)
    appendHex(out, "\\x%02x", r.cp);
  else if (r.cp <= 0xFFFF)
    appendHex(out, "\\u%04x", r.cp);
  else
    appendHex(out, "\\U%08x", r.cp);
}

}  // namespace

bool rewritesScreen(char32_t cp) {
  // C0 (tab and line feed included), DEL and C1: what a terminal may take
  // as commands.
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return true;
  switch (cp) {
    // The bidirectional controls: embeddings, overrides and isolates that
    // reorder the rest of the line, and the marks that steer it.
    case 0x061C:  // ARABIC LETTER MARK
    case 0x200E:  // LEFT-TO-RIGHT MARK
    case 0x200F:  // RIGHT-TO-LEFT MARK
    case 0x2028:  // LINE SEPARATOR: some terminals and editors break the line
    case 0x2029:  // PARAGRAPH SEPARATOR: likewise
      return true;
    default:
      return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
  }
}

std::string quote(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    rune r = decode(s, i);
    i += r.len;
    if (r.valid && (r.cp == '"' || r.cp == '\\')) {
      out += '\\';
      out += static_cast<char>(r.cp);
    } else if (r.valid && isPrintable(r.cp)) {
      appendUTF8(out, r.cp);
    } else {
      appendEscape(out, r);
    }
  }
  out += '"';
  return out;
}

std::string safe(std::string_view s, layout l) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    rune r = decode(s, i);
    bool keep = r.valid && !rewritesScreen(r.cp);
    // A text shown whole keeps its lines and tabs: they move the cursor on
    // but cannot rewrite what is on the screen. A carriage return can, so
    // only the one that ends a line with its line feed stays.
    if (l == layout::block && r.valid)
      keep = keep || r.cp == '\n' || r.cp == '\t' ||
             (r.cp == '\r' && i + 1 < s.size() && s[i + 1] == '\n');
    if (keep)
      out.append(s.substr(i, r.len));
    else
      appendEscape(out, r);
    i += r.len;
  }
  return out;
}

}  // namespace text
