// The formatter's inline writer: a paragraph's, heading's or cell's inline
// tree written in canonical form, and the dump of what inline nodes mean
// that every rewrite is checked against.
#include "core/notes/markdown/internal/format_inline.h"

#include <utf8proc.h>

#include <cstdio>

#include "core/notes/markdown/internal/bytes.h"
#include "core/notes/markdown/internal/work.h"
#include "core/text/text.h"

namespace quill::markdown {

// Two spaces and a line feed while text is assembled: trimming lines cannot
// destroy it.
constexpr std::string_view breakMarker("\0\n", 2);

// Collects one inline list's canonical text in output and records two flags that canonInline reads
// to decide whether the rewrite must be parsed again.
struct inlWriter {
  std::string output;
  bool normalize;
  // One of breakBackslash, breakSpaces or breakAfterDelim; it only matters for hard breaks typed
  // with two spaces.
  uint8_t breakMode;
  // Set when a two-space hard break comes right after a '*', '_' or '~' in the output, whatever
  // form the break is then written in.
  bool risky = false;
  // Set when a two-space hard break is written with a backslash instead of its typed spaces.
  bool respelled = false;

  void write(inlList nodes);
  void writeBreak(const inl* n);
  // Checks only the last byte written, so a delimiter that came from copied text counts too.
  bool endsWithDelim() const {
    if (output.empty()) return false;
    char c = output.back();
    return c == '*' || c == '_' || c == '~';
  }
};

void inlWriter::writeBreak(const inl* n) {
  // An odd number of backslashes would escape the line feed.
  if (trailingBackslashes(output) % 2 == 1) output.push_back('\\');
  // Soft breaks stay a bare line feed; only the parity fix above can add a backslash. For example
  // "a\" becomes "a\\" plus the line feed, so the backslash stays literal.
  if (n->kind == inlSoftBreak) {
    output.push_back('\n');
    return;
  }
  bool afterDelim = endsWithDelim();
  // In the test "*a*  \nb" the break follows '*', so this is set even in backslash mode.
  if (n->n == 2 && afterDelim) risky = true;
  // n == 2 is the two-space form. The marker is written only when spaces are asked for everywhere,
  // or only after a delimiter and the output ends in one; everything else gets the backslash form.
  if (n->n == 2 && (breakMode == breakSpaces || (breakMode == breakAfterDelim && afterDelim))) {
    output.append(breakMarker);
  } else {
    respelled |= n->n == 2;
    output.append("\\\n");
  }
}

void inlWriter::write(inlList nodes) {
  for (const inl* n : nodes) {
    work::count(work::formatSteps);
    switch (n->kind) {
      case inlText:
      case inlCode:
      case inlHTML:
      case inlAutolink:
        // These kinds are copied from their source span, with escapes and spacing intact, so their
        // text is never rewritten here.
        output.append(n->src());
        break;
      case inlEmph:
      case inlStrong:
      case inlStrike: {
        char m = static_cast<char>(n->marker);
        size_t count = static_cast<size_t>(n->n);
        // Normalising makes strike always two tildes, while emphasis and strong keep their count
        // and only switch to '*'. For example "~a~" becomes "~~a~~" and "__a__" becomes "**a**".
        if (normalize) {
          if (n->kind == inlStrike)
            count = 2;
          else
            m = '*';
        }
        output.append(count, m);
        write(n->kids());
        output.append(count, m);
        break;
      }
      case inlLink:
      case inlImage:
        output.append(n->kind == inlImage ? "![" : "[");
        write(n->kids());
        output.push_back(']');
        // The part after ']' comes from the source, so destination and title keep their typed
        // spacing and quotes.
        output.append(n->tailSrc());
        break;
      case inlHardBreak:
      case inlSoftBreak:
        writeBreak(n);
        break;
    }
  }
}

genResult genInline(inlList nodes, bool normalize, uint8_t breakMode) {
  // Both flags start false.
  inlWriter w{{}, normalize, breakMode};
  w.write(nodes);
  return {std::move(w.output), w.risky, w.respelled};
}

// Reports whether normalising would change any delimiter: an '_' emphasis or strong, or a
// single-tilde strike, searched depth-first through all children.
bool hasConvertible(inlList nodes) {
  for (const inl* n : nodes) {
    work::count(work::formatSteps);
    if ((n->kind == inlEmph || n->kind == inlStrong) && n->marker == '_') return true;
    if (n->kind == inlStrike && n->n == 1) return true;
    if (!n->kids().empty() && hasConvertible(n->kids())) return true;
  }
  return false;
}

static void appendHex(std::string& b, char kind, unsigned v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\%c%0*X", kind, digits, v);
  b.append(buf);
}

// Whether a decoded character is printed as it is inside quotes.
static bool printable(utf8proc_int32_t cp) {
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return false;
    default:
      return true;
  }
}

// s between double quotes, with escapes for quotes, backslashes, control and
// other non-printable characters, and bytes that are not valid UTF-8.
static void appendQuoted(std::string& b, std::string_view s) {
  b.push_back('"');
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // ASCII is handled byte by byte; only multi-byte sequences go through the decoder.
    if (c < 0x80) {
      if (c == '"' || c == '\\') {
        b.push_back('\\');
        b.push_back(static_cast<char>(c));
      } else if (c == '\n') {
        b.append("\\n");
      } else if (c == '\t') {
        b.append("\\t");
      } else if (c < 0x20 || c == 0x7F) {
        appendHex(b, 'x', c, 2);
      } else {
        b.push_back(static_cast<char>(c));
      }
      i++;
      continue;
    }
    text::rune r = text::decode(s, i);
    // An invalid lead byte is escaped alone and decoding resumes at the next byte, so "\xFF"
    // prints as \xFF.
    if (!r.valid) {
      appendHex(b, 'x', c, 2);
      i++;
    } else {
      if (printable(static_cast<utf8proc_int32_t>(r.cp)))
        b.append(s.substr(i, static_cast<size_t>(r.len)));
      else if (r.cp <= 0xFFFF)
        appendHex(b, 'u', static_cast<unsigned>(r.cp), 4);
      else
        appendHex(b, 'U', static_cast<unsigned>(r.cp), 8);
      i += static_cast<size_t>(r.len);
    }
  }
  b.push_back('"');
}

// Writes a spelling-free trace: 't' text, 'c' code, 'h' HTML, 'a' autolink, tagged e/s/d spans, L
// or LI links with destination, title and bracketed children, and <br> or <sb> breaks.
void dumpTo(std::string& b, inlList nodes) {
  std::string pending;
  auto flush = [&] {
    if (pending.empty()) return;
    b.push_back('t');
    appendQuoted(b, pending);
    pending.clear();
  };
  for (const inl* n : nodes) {
    work::count(work::formatSteps);
    // Adjacent text nodes are merged into one quoted string, so different splits of the same text
    // dump alike.
    if (n->kind == inlText) {
      pending.append(n->src());
      continue;
    }
    flush();
    switch (n->kind) {
      case inlText:
        break;
      case inlCode:
        b.push_back('c');
        // Multiline code spans dump as "()" without content, so "`a\nb`" and "`c\nd`" compare
        // equal.
        if (n->multiline)
          b.append("()");
        else
          appendQuoted(b, n->codeText());
        break;
      case inlHTML:
        b.push_back('h');
        appendQuoted(b, n->src());
        break;
      case inlAutolink:
        b.push_back('a');
        appendQuoted(b, n->destRaw());
        break;
      case inlEmph:
      case inlStrong:
      case inlStrike: {
        const char* tag = n->kind == inlEmph ? "e" : n->kind == inlStrong ? "s" : "d";
        b.append("<").append(tag).append(">");
        dumpTo(b, n->kids());
        b.append("</").append(tag).append(">");
        break;
      }
      case inlLink:
      case inlImage:
        b.append(n->kind == inlImage ? "LI" : "L");
        appendQuoted(b, n->destRaw());
        appendQuoted(b, n->titleRaw());
        b.push_back('[');
        dumpTo(b, n->kids());
        b.push_back(']');
        break;
      case inlHardBreak:
        b.append("<br>");
        break;
      case inlSoftBreak:
        b.append("<sb>");
        break;
    }
  }
  flush();
}

std::string InlineDump(inlList nodes) {
  std::string b;
  dumpTo(b, nodes);
  return b;
}

std::string spaceBreaks(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  size_t from = 0;
  // Resuming at k + 2 skips both marker bytes.
  for (size_t k; (k = s.find(breakMarker, from)) != std::string_view::npos; from = k + 2) {
    out.append(s.substr(from, k - from));
    out.append("  \n");
  }
  out.append(s.substr(from));
  return out;
}

std::string finishInline(std::string s) {
  std::string buf;
  // rightTrimLines may return a view into buf instead of s; comparing data pointers tells whether
  // trimming produced new text.
  std::string_view trimmed = rightTrimLines(s, buf);
  // The common case changes nothing: no copy.
  if (trimmed.data() == s.data() && trimmed.find(breakMarker) == std::string_view::npos) return s;
  return spaceBreaks(trimmed);
}

size_t trailingBackslashes(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && s[s.size() - 1 - n] == '\\') n++;
  // Counts one work step per backslash found.
  work::count(work::formatSteps, n);
  return n;
}

// The dump of x parsed again, break markers read as trailing spaces.
static std::string reparse(std::string_view x, bool cell) {
  std::string text = spaceBreaks(x);
  work::count(work::proofs, text.size());
  return InlineDump(ParseInline(text, cell).nodes());
}

// Parses s, writes it in canonical form and, when that form may read differently, checks it by
// parsing it again and falls back to less normalised settings.
std::string canonInline(std::string_view s, bool cell) {
  inlTree t = ParseInline(s, cell);
  bool conv = hasConvertible(t.nodes());
  // The first try normalises delimiters only if some need it and writes every hard break with a
  // backslash.
  genResult c0 = genInline(t.nodes(), conv, breakBackslash);
  // Nothing rewritten but blanks: nothing to check.
  if (!conv && !c0.risky && !c0.respelled) return finishInline(std::move(c0.text));
  std::string d0 = reparse(c0.text, cell);
  // The first check is against the dump of the parsed input itself.
  if (d0 == InlineDump(t.nodes())) return finishInline(std::move(c0.text));

  // From here on the reference is the meaning of the least normalised form.
  std::string a = genInline(t.nodes(), false, breakSpaces).text;
  std::string meaning = reparse(a, cell);
  if (d0 == meaning) return finishInline(std::move(c0.text));
  struct setting {
    bool normalize;
    uint8_t breakMode;
  };
  const setting candidates[] = {
      {conv, breakAfterDelim}, {false, breakBackslash}, {false, breakAfterDelim}};
  std::string prev = std::move(c0.text);
  for (setting st : candidates) {
    std::string c = genInline(t.nodes(), st.normalize, st.breakMode).text;
    // Only the immediately preceding candidate is compared, which skips reparsing a text that was
    // just rejected.
    if (c == prev) continue;
    if (reparse(c, cell) == meaning) return finishInline(std::move(c));
    prev = std::move(c);
  }
  // No candidate matched, so the least normalised form is returned; its reparse is meaning by
  // construction.
  return finishInline(std::move(a));
}

}  // namespace quill::markdown
