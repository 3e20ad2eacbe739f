// Heading anchors, plain text and the anchors raw HTML declares.
#include <utf8proc.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/notes/markdown/internal/bytes.h"
#include "core/notes/markdown/markdown.h"
#include "core/text/text.h"

namespace quill::markdown {

namespace {

// anchorText: the heading's text content as a browser has it (images give
// nothing, breaks a line feed); otherwise the plain text of alt and titles.
void plain(inlList list, std::string& out, bool anchorText) {
  // Appends each inline's text in order; kinds without their own case fall to the default and
  // recurse with the same mode.
  for (const inl* i : list) {
    switch (i->kind) {
      case inlText:
        // Text sources still carry their backslash escapes, which Unescaped removes: \*c\* adds
        // *c*.
        out.append(Unescaped(i->src()));
        break;
      case inlCode:
        out.append(i->codeText());
        break;
      case inlAutolink:
        out.append(i->src().substr(1, i->src().size() - 2));
        break;
      // Raw HTML adds nothing, but text between tags arrives as separate text inlines, so
      // <span>Hi</span> still gives Hi.
      case inlHTML:
        break;
      case inlHardBreak:
      case inlSoftBreak:
        // In anchor mode the line feed is later dropped by Slug, because kept rejects it, so a
        // break never turns into a hyphen the way a space does.
        out.push_back(anchorText ? '\n' : ' ');
        break;
      case inlImage:
        // Outside anchor mode an image contributes its alt text, nested images included.
        if (!anchorText) plain(i->kids(), out, false);
        break;
      default:
        plain(i->kids(), out, anchorText);
    }
  }
}

bool cased(utf8proc_int32_t cp) {
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
      return true;
    default:
      return false;
  }
}

// Unicode's Case_Ignorable, near enough: marks, format characters, modifier
// letters and symbols, and the apostrophes and dots inside words.
bool caseIgnorable(utf8proc_int32_t cp) {
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_SK:
      return true;
    default:
      break;
  }
  static constexpr utf8proc_int32_t inWords[] = {'\'',   '.',    ':',    0xB7,   0x387,  0x5F4,
                                                 0x2018, 0x2019, 0x2024, 0x2027, 0xFE13, 0xFE52,
                                                 0xFE55, 0xFF07, 0xFF0E, 0xFF1A};
  // Beyond those categories, only the 16 listed in-word punctuation code points count.
  return std::ranges::find(inWords, cp) != std::end(inWords);
}

// Whether the capital sigma at s[at] ends a word: a cased letter before it
// and none after it, case-ignorable characters skipped on both sides.
bool finalSigma(std::string_view s, size_t at, size_t size) {
  bool before = false;
  for (size_t i = at; i > 0;) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte of the previous
    // character.
    size_t start = i - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) start--;
    text::rune c = text::decode(s, start);
    i = start;
    // The first character that is not case-ignorable decides; an invalid sequence stops the scan
    // and counts as not cased.
    if (!c.valid || !caseIgnorable(c.cp)) {
      before = c.valid && cased(c.cp);
      break;
    }
  }
  if (!before) return false;
  // After the sigma the test is reversed: a cased letter past any case-ignorables means it is not
  // final, while a space, an invalid byte or the end means it is. In ΑΣ followed by a space the
  // sigma is final; in ΑΣΑ it is not; a lone Σ is not either, because before stays false.
  for (size_t i = at + size; i < s.size();) {
    text::rune c = text::decode(s, i);
    if (!c.valid || !caseIgnorable(c.cp)) return !(c.valid && cased(c.cp));
    i += c.len;
  }
  return true;
}

// Keeps letters, marks, decimal and letter numbers, connector punctuation such as '_', '-' and '
// '. Symbols and other numbers such as superscript digits are dropped.
bool kept(utf8proc_int32_t cp) {
  if (cp == '-' || cp == ' ') return true;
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
    case UTF8PROC_CATEGORY_PC:
      return true;
    default:
      return false;
  }
}

// Each space becomes exactly one hyphen with no collapsing, so "a -- b" gives "a----b".
void appendKept(std::string& out, utf8proc_int32_t cp) {
  if (cp == ' ')
    out.push_back('-');
  else if (kept(cp))
    text::appendUTF8(out, static_cast<char32_t>(cp));
}

bool tagNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Folds s to lower case in ASCII only; lower must already be lower case, and other bytes must
// match exactly.
bool equalsLower(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (size_t i = 0; i < s.size(); i++)
    if ((s[i] >= 'A' && s[i] <= 'Z' ? s[i] + 32 : s[i]) != lower[i]) return false;
  return true;
}

}  // namespace

std::string Unescaped(std::string_view text) {
  std::string r;
  r.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    // At an escape the backslash is skipped and the escaped byte is copied instead.
    if (isEscape(text, i)) i++;
    r.push_back(text[i]);
  }
  return r;
}

std::string PlainText(inlList content) {
  std::string out;
  plain(content, out, false);
  return out;
}

std::string Slug(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    text::rune c = text::decode(text, i);
    // Bytes that are not UTF-8 are skipped one at a time and add nothing.
    if (!c.valid) {
      i++;
      continue;
    }
    // The three code points whose lower case is not one code point of the
    // simple mapping, as JavaScript's toLowerCase gives them.
    if (c.cp == 0x130) {
      // Written straight to out instead of through appendKept, because the lower case here is more
      // than one code point.
      out.append("i\xCC\x87");
    } else if (c.cp == 0x3A3) {
      // i still points at the sigma, so finalSigma can look on both sides of it.
      appendKept(out, finalSigma(text, i, c.len) ? 0x3C2 : 0x3C3);
    } else {
      appendKept(out, utf8proc_tolower(c.cp));
    }
    i += c.len;
  }
  return out;
}

std::vector<headingAnchor> HeadingAnchors(const Document& doc) {
  std::vector<headingAnchor> out;
  // Per name: taken, and for a name that headings gave, how many times.
  std::unordered_map<std::string, int64_t> taken;
  Walk(*doc.root, [&](const node& b) {
    if (b.kind != kindHeading) return;
    std::string text;
    plain(b.inlines, text, true);
    std::string base = Slug(text), name = base;
    // While the name is taken, base's counter rises and base-N is tried. For headings a-1, a, a,
    // the third finds a taken, tries a-1 (counter 1), which was typed earlier, then a-2 (counter
    // 2), which is free.
    for (auto it = taken.find(name); it != taken.end(); it = taken.find(name))
      name = base + "-" + std::to_string(++taken[base]);
    // Registers the chosen name with count 0 so later headings and later numbered names skip it;
    // emplace leaves base's existing counter alone.
    taken.emplace(name, 0);
    out.push_back({&b, std::move(text), std::move(name)});
  });
  return out;
}

std::vector<std::string_view> HTMLAnchors(std::string_view html) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    // A comment is skipped whole, ids inside it included; an unclosed comment ends the scan.
    if (html.substr(i, 4) == "<!--") {
      size_t end = html.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    size_t p = i + 1;
    while (p < html.size() && tagNameByte(html[p])) p++;
    std::string_view tag = html.substr(i + 1, p - i - 1);
    // A tag name must start with an ASCII letter; anything else, such as a closing tag's '/',
    // steps one byte and searches on.
    if (tag.empty() || !((tag[0] | 0x20) >= 'a' && (tag[0] | 0x20) <= 'z')) {
      i++;
      continue;
    }
    // name counts only on an a element, while id counts on any element.
    bool anchorElement = equalsLower(tag, "a");
    // The attributes, up to the end of the tag.
    while (p < html.size() && html[p] != '>') {
      while (p < html.size() && (blank(html[p]) || html[p] == '/')) p++;
      size_t nameStart = p;
      while (p < html.size() && !blank(html[p]) && !std::string_view("=>/").contains(html[p])) p++;
      std::string_view name = html.substr(nameStart, p - nameStart);
      size_t q = p;
      while (q < html.size() && blank(html[q])) q++;
      if (q >= html.size() || html[q] != '=') {
        if (name.empty() && p < html.size() && html[p] != '>') p++;
        continue;
      }
      q++;
      while (q < html.size() && blank(html[q])) q++;
      std::string_view value;
      // Quoted values are consumed whole, so id="..." text inside another attribute's value is
      // never read as an attribute.
      if (q < html.size() && (html[q] == '"' || html[q] == '\'')) {
        size_t close = html.find(html[q], q + 1);
        // An unclosed quote ends the scan with only the anchors found before it.
        if (close == std::string_view::npos) return out;
        value = html.substr(q + 1, close - q - 1);
        p = close + 1;
      } else {
        p = q;
        while (p < html.size() && !blank(html[p]) && html[p] != '>') p++;
        value = html.substr(q, p - q);
      }
      // Empty values are dropped; results are views into html, which must outlive them.
      if (!value.empty() &&
          (equalsLower(name, "id") || (anchorElement && equalsLower(name, "name"))))
        out.push_back(value);
    }
    i = p;
  }
  return out;
}

}  // namespace quill::markdown
