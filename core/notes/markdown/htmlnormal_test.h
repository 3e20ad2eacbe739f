// HTML compared as CommonMark's own test runner compares
// it (its normalize.py): tags read by a tolerant tag scanner, attribute
// names lowercased and sorted, values unescaped and escaped again, runs of
// white space one space outside <pre>, white space around block tags
// dropped, self-closing tags written as open tags, references decoded
// except for < > & and ". Also the examples' file format.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quill::markdown::testing {

// The six ASCII white space bytes; no byte of a multibyte UTF-8 sequence is among them, so a
// decoded U+00A0 survives the collapsing in data.
inline bool isSpaceByte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Encodes cp in one to four bytes, chosen by its range; for example 0xE9 gives 0xC3 then 0xA9.
// Callers pass at most 0x10FFFF, which reference ensures.
inline void appendUTF8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | cp >> 6));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | cp >> 12));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | cp >> 18));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

// A reference at s[i] ("&name;" or "&#...;"): its length and the character
// it stands for (empty when the name is not one the runner knows).
inline size_t reference(std::string_view s, size_t i, std::string& ch) {
  // Only these names are decoded; any other well-formed name still counts as a reference, but with
  // ch empty, and callers then keep it as typed.
  static const std::map<std::string, uint32_t> names = {
      {"amp", '&'},   {"lt", '<'},     {"gt", '>'},       {"quot", '"'},     {"nbsp", 0xA0},
      {"copy", 0xA9}, {"AElig", 0xC6}, {"Dcaron", 0x10E}, {"frac34", 0xBE},  {"ouml", 0xF6},
      {"auml", 0xE4}, {"Auml", 0xC4},  {"eacute", 0xE9},  {"hellip", 0x2026}};
  size_t j = i + 1;
  if (j < s.size() && s[j] == '#') {
    j++;
    // "&#x" or "&#X" switches to hexadecimal digits.
    bool hex = j < s.size() && (s[j] == 'x' || s[j] == 'X');
    if (hex) j++;
    size_t digits = j;
    uint32_t cp = 0;
    while (j < s.size() &&
           (hex ? std::isxdigit((unsigned char)s[j]) : std::isdigit((unsigned char)s[j]))) {
      char d = s[j];
      // For hex letters, or-ing 0x20 lowercases them, so 'B' and 'b' both give 11.
      uint32_t digit = d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
      // Clamped at 0x110000 so that a long digit run cannot overflow; the clamp lies out of range
      // and becomes U+FFFD below, as "&#99999999;" does.
      cp = std::min<uint32_t>(0x110000, cp * (hex ? 16 : 10) + digit);
      j++;
    }
    // At least one digit and a closing ';' are needed; 0 tells the caller there is no reference
    // here.
    if (j == digits || j >= s.size() || s[j] != ';') return 0;
    // NUL, values beyond Unicode and surrogates all become U+FFFD.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    ch.clear();
    appendUTF8(ch, cp);
    // The length counts the '&' and the ';'. For "&#x41;" this is 6.
    return j + 1 - i;
  }
  size_t start = j;
  while (j < s.size() && std::isalnum((unsigned char)s[j])) j++;
  // A named reference needs at least one letter or digit and then ';'.
  if (j == start || j >= s.size() || s[j] != ';') return 0;
  auto it = names.find(std::string(s.substr(start, j - start)));
  ch.clear();
  if (it != names.end()) appendUTF8(ch, it->second);
  // An unknown name returns its full length with ch left empty.
  return j + 1 - i;
}

// Text with its references decoded; < > & " kept as references.
inline std::string decodeText(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    std::string ch;
    size_t len = s[i] == '&' ? reference(s, i, ch) : 0;
    if (!len) {
      out.push_back(s[i]);
      continue;
    }
    // Unknown names stay as typed. The four markup characters are escaped again, so "&#60;" gives
    // "&lt;" and decoding cannot create markup.
    if (ch.empty())
      out.append(s.substr(i, len));
    else if (ch == "<")
      out.append("&lt;");
    else if (ch == ">")
      out.append("&gt;");
    else if (ch == "&")
      out.append("&amp;");
    else if (ch == "\"")
      out.append("&quot;");
    else
      out.append(ch);
    // len - 1, since the loop's own increment moves past the last byte.
    i += len - 1;
  }
  return out;
}

// An attribute value as the runner writes it: unescaped, then escaped.
inline std::string attrValue(std::string_view v) {
  // First pass: known references are decoded. An unknown one keeps its '&', which the second pass
  // escapes, so "&foo;" comes out as "&amp;foo;".
  std::string plain;
  for (size_t i = 0; i < v.size(); i++) {
    std::string ch;
    size_t len = v[i] == '&' ? reference(v, i, ch) : 0;
    if (len && !ch.empty()) {
      plain.append(ch);
      i += len - 1;
    } else {
      plain.push_back(v[i]);
    }
  }
  // Second pass: five characters are escaped, the apostrophe as "&#x27;". Thus "&lt;" becomes "<"
  // and then "&lt;" again, and a bare '"' comes out as "&quot;".
  std::string out;
  for (char c : plain) {
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      case '\'':
        out.append("&#x27;");
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// The compare is exact and case-sensitive; callers pass names that are already lowercased.
inline bool isBlockTag(std::string_view t) {
  static const char* const tags[] = {
      "article",  "header", "aside",    "hgroup",   "blockquote", "hr",         "iframe",
      "body",     "li",     "map",      "button",   "object",     "canvas",     "ol",
      "caption",  "output", "col",      "p",        "colgroup",   "pre",        "dd",
      "progress", "div",    "section",  "dl",       "table",      "td",         "dt",
      "tbody",    "embed",  "textarea", "fieldset", "tfoot",      "figcaption", "th",
      "figure",   "thead",  "footer",   "tr",       "form",       "ul",         "h1",
      "h2",       "h3",     "h4",       "h5",       "h6",         "video",      "script",
      "style"};
  for (const char* b : tags)
    if (t == b) return true;
  return false;
}

// run appends to out_ and never clears it, so each normalizer serves one input; normalizeHTML
// makes a fresh one per call.
class normalizer {
 public:
  std::string run(std::string_view html) {
    size_t i = 0;
    while (i < html.size()) {
      // A CDATA section is copied as it stands, through "]]>" or to the end of the input.
      if (html.substr(i).starts_with("<![CDATA[")) {
        size_t end = html.find("]]>", i);
        end = end == std::string_view::npos ? html.size() : end + 3;
        out_.append(html.substr(i, end - i));
        i = end;
      } else if (html[i] == '<') {
        size_t end = html.find('>', i);
        // A '<' with no later '>' goes out as data, '<' included.
        if (end == std::string_view::npos) {
          data(html.substr(i));
          break;
        }
        markup(html.substr(i, end + 1 - i));
        i = end + 1;
      } else {
        // Text runs up to the next '<' or to the end.
        size_t end = std::min(html.find('<', i), html.size());
        text(html.substr(i, end - i));
        i = end;
      }
    }
    return out_;
  }

 private:
  std::string out_;
  // The kind of the last token written ("starttag", "endtag", "data", "ref", "comment", "decl" or
  // "pi"). data reads it to decide which white space to drop.
  std::string last_ = "starttag";
  std::string lastTag_;
  // Set by <pre> and cleared by the first </pre>; nesting is not counted.
  bool inPre_ = false;

  static std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::tolower((unsigned char)c));
    return r;
  }
  // Run before a block tag is written, so "<p>a </p>" comes out as "<p>a</p>".
  void rstrip() {
    while (!out_.empty() && isSpaceByte(out_.back())) out_.pop_back();
  }

  // Text between tags: references go out one by one, as the runner's
  // parser reports them apart from the data around them.
  void text(std::string_view s) {
    // The start of the text not yet written out.
    size_t from = 0;
    for (size_t i = 0; i < s.size(); i++) {
      if (s[i] != '&') continue;
      std::string ch;
      size_t len = reference(s, i, ch);
      // An '&' that starts no reference stays part of the surrounding data.
      if (!len) continue;
      if (i > from) data(s.substr(from, i - from));
      out_.append(decodeText(s.substr(i, len)));
      // Data that follows a reference is not treated as data after a tag.
      last_ = "ref";
      i += len - 1;
      from = i + 1;
    }
    if (from < s.size()) data(s.substr(from));
  }

  void data(std::string_view s) {
    std::string d(s);
    bool afterTag = last_ == "endtag" || last_ == "starttag";
    bool afterBlock = afterTag && isBlockTag(lastTag_);
    // After <br>, whether open or self-closing, leading line feeds are dropped, so "<br />\nb"
    // gives "<br>b".
    if (afterTag && lastTag_ == "br")
      d.erase(
          0, d.find_first_not_of('\n') == std::string::npos ? d.size() : d.find_first_not_of('\n'));
    if (!inPre_) {
      std::string c;
      for (char ch : d) {
        if (isSpaceByte(ch)) {
          if (c.empty() || c.back() != ' ') c.push_back(' ');
        } else {
          c.push_back(ch);
        }
      }
      // Only runs collapse: "a \t b" gives "a b".
      d = c;
    }
    // After a block tag, leading white space goes. Trailing white space goes too when the tag was
    // an end tag or self-closing, so "</p>\n" leaves no text.
    if (afterBlock && !inPre_) {
      size_t a = 0;
      while (a < d.size() && isSpaceByte(d[a])) a++;
      d.erase(0, a);
      if (last_ == "endtag")
        while (!d.empty() && isSpaceByte(d.back())) d.pop_back();
    }
    out_.append(d);
    last_ = "data";
  }

  void markup(std::string_view t) {
    // Comments, declarations and processing instructions are copied verbatim. "<!--" is tested
    // before "<!" so that a comment is not taken for a declaration.
    if (t.starts_with("<!--")) {
      out_.append(t);
      last_ = "comment";
      return;
    }
    if (t.starts_with("<!")) {
      out_.append(t);
      last_ = "decl";
      return;
    }
    if (t.starts_with("<?")) {
      out_.append(t);
      last_ = "pi";
      return;
    }
    bool end = t.starts_with("</");
    size_t i = end ? 2 : 1;
    // A '<' not followed by a letter, as in "< b>" or "</>", is passed to text with both brackets.
    if (i >= t.size() || !std::isalpha((unsigned char)t[i])) {
      text(t);
      return;
    }
    size_t n = i;
    while (n < t.size() && !isSpaceByte(t[n]) && t[n] != '/' && t[n] != '>') n++;
    std::string tag = lower(t.substr(i, n - i));
    if (end) {
      // White space before </pre> is kept, since only other block end tags strip it. An end tag's
      // attributes are dropped.
      if (tag == "pre")
        inPre_ = false;
      else if (isBlockTag(tag))
        rstrip();
      out_.append("</").append(tag).append(">");
      lastTag_ = tag;
      last_ = "endtag";
      return;
    }
    // A bare attribute is written without "=", unlike an empty value, which gives name="".
    std::vector<std::pair<std::string, std::string>> attrs;  // value "\x01": none
    size_t p = n;
    bool selfClosing = false;
    while (p < t.size()) {
      while (p < t.size() && isSpaceByte(t[p])) p++;
      if (p >= t.size() || t[p] == '>') break;
      // A '/' counts only directly before '>'; any other slash is skipped.
      if (t[p] == '/') {
        selfClosing = p + 1 < t.size() && t[p + 1] == '>';
        p++;
        continue;
      }
      size_t a = p;
      while (p < t.size() && !isSpaceByte(t[p]) && t[p] != '=' && t[p] != '>' &&
             !(t[p] == '/' && p + 1 < t.size() && t[p + 1] == '>'))
        p++;
      std::string name = lower(t.substr(a, p - a));
      size_t q = p;
      while (q < t.size() && isSpaceByte(t[q])) q++;
      if (q < t.size() && t[q] == '=') {
        q++;
        while (q < t.size() && isSpaceByte(t[q])) q++;
        std::string value;
        if (q < t.size() && (t[q] == '"' || t[q] == '\'')) {
          // An unclosed quote runs to the last byte, the '>', so the value ends just before it.
          size_t close = t.find(t[q], q + 1);
          if (close == std::string_view::npos) close = t.size() - 1;
          value = std::string(t.substr(q + 1, close - q - 1));
          p = close + 1;
        } else {
          size_t v = q;
          while (q < t.size() && !isSpaceByte(t[q]) && t[q] != '>') q++;
          value = std::string(t.substr(v, q - v));
          p = q;
        }
        attrs.emplace_back(name, attrValue(value));
      } else {
        attrs.emplace_back(name, "\x01");
      }
    }
    // <pre> is itself a block tag, so the white space before it is stripped as well.
    if (tag == "pre") inPre_ = true;
    if (isBlockTag(tag)) rstrip();
    out_.append("<").append(tag);
    // Sorted by name and then by value; duplicate names are all kept.
    std::sort(attrs.begin(), attrs.end());
    for (const auto& [k, v] : attrs) {
      out_.append(" ").append(k);
      if (v != "\x01") out_.append("=\"").append(v).append("\"");
    }
    out_.append(">");
    lastTag_ = tag;
    // A self-closing tag is written as an open tag but recorded as an end tag, so the data after
    // it is trimmed at both ends.
    last_ = selfClosing ? "endtag" : "starttag";
  }
};

inline std::string normalizeHTML(std::string_view html) { return normalizer().run(html); }

// One example of a spec.txt: the Markdown, the HTML it gives,
// its number and its section.
struct specExample {
  int number = 0;
  std::string section;
  // Each line of markdown and html ends in '\n', with "→" turned back into tabs.
  std::string markdown;
  std::string html;
};

// The examples of a text in spec.txt's format (an example opens
// with a line of 32 backticks and " example", its Markdown and its HTML are
// parted by a line "."; "→" stands for a tab). A number at the end of the
// opening line is the example's own; without one, examples are counted.
inline std::vector<specExample> readExamples(const std::string& path) {
  // Binary mode prevents any line-end translation. A file that fails to open yields no examples.
  std::ifstream f(path, std::ios::binary);
  std::vector<specExample> out;
  std::string line, section;
  const std::string fence(32, '`');
  int counted = 0;
  auto tabs = [](std::string s) {
    for (size_t p; (p = s.find("\xE2\x86\x92")) != std::string::npos;) s.replace(p, 3, "\t");
    return s;
  };
  while (std::getline(f, line)) {
    // Lines after this marker are never read.
    if (line.starts_with("<!-- END TESTS -->")) break;
    // A heading line sets the section of the examples that follow, without its '#' signs or the
    // spaces after them.
    if (line.starts_with("#")) {
      section = line.substr(line.find_first_not_of("# "));
      continue;
    }
    if (!line.starts_with(fence + " example")) continue;
    specExample e;
    e.section = section;
    // Every example is counted, numbered or not, so a counted number is the example's position.
    counted++;
    size_t sp = line.find_last_of(' ');
    // A final digit means the word after the last space is the number, as in "... example 42".
    e.number = std::isdigit((unsigned char)line.back()) ? std::stoi(line.substr(sp + 1)) : counted;
    bool inHTML = false;
    // The example ends at a line of exactly the fence, or at the end of the file.
    while (std::getline(f, line) && line != fence) {
      // Only the first "." line divides the two parts; any later one belongs to the HTML.
      if (!inHTML && line == ".") {
        inHTML = true;
        continue;
      }
      (inHTML ? e.html : e.markdown).append(line).push_back('\n');
    }
    e.markdown = tabs(e.markdown);
    e.html = tabs(e.html);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace quill::markdown::testing
