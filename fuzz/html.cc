// The HTML renderer and the raw HTML sanitiser on arbitrary bytes. In the
// sanitised and escaped modes the output must be valid UTF-8, close every
// element it opens, in order, and hold no on* attribute, no script element
// and no javascript:, vbscript: or data: URL (data: only as an image's
// PNG, GIF, JPEG or WebP); the sanitiser's output sanitised again must be
// the same bytes. Under an id prefix every id and name carries it. The
// checks read the output with a tag scanner of their
// own, written apart from the renderer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/notes/markdown/markdown.h"
#include "fuzz/check.h"

using namespace quill::markdown;

namespace {

bool validUTF8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned c = (unsigned char)s[i];
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (!len || i + len > s.size()) return false;
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (size_t k = 1; k < len; k++) {
      unsigned b = (unsigned char)s[i + k];
      if ((b & 0xC0) != 0x80) return false;
      cp = cp << 6 | (b & 0x3F);
    }
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c | 0x20);
  return r;
}

// An attribute value as the browser reads it, for the scheme: references
// decoded, blanks and controls dropped, lower case.
std::string urlForScheme(std::string_view v) {
  std::string r;
  for (size_t i = 0; i < v.size(); i++) {
    if (v[i] == '&') {
      size_t semi = v.find(';', i);
      std::string_view ref = v.substr(i, semi - i + 1);
      char c = ref == "&amp;"    ? '&'
               : ref == "&lt;"   ? '<'
               : ref == "&gt;"   ? '>'
               : ref == "&quot;" ? '"'
               : ref == "&#x27;" ? '\''
                                 : 0;
      fuzz::check(c != 0, "unknown reference in an attribute");
      r.push_back(c);
      i = semi;
    } else if ((unsigned char)v[i] > 0x20) {
      r.push_back(v[i]);
    }
  }
  return lower(r);
}

bool safeScheme(const std::string& url, bool imageSrc) {
  if (url.starts_with("javascript:") || url.starts_with("vbscript:")) return false;
  if (!url.starts_with("data:")) return true;
  if (!imageSrc) return false;
  for (const char* t : {"data:image/png", "data:image/gif", "data:image/jpeg", "data:image/webp"})
    if (url.starts_with(t)) return true;
  return false;
}

// Reads the output as tags and text: every value quoted, every element
// closed in order, nothing that could run; with idPrefix, no id or name
// without it.
void checkSafe(const std::string& html, std::string_view idPrefix = {}) {
  fuzz::check(validUTF8(html), "output is not UTF-8");
  std::vector<std::string> open;
  for (size_t i = 0; i < html.size(); i++) {
    if (html[i] == '>') fuzz::broken("'>' outside a tag", html);
    if (html[i] != '<') continue;
    size_t end = html.find('>', i);
    fuzz::check(end != std::string::npos, "tag not ended");
    std::string_view tag(html.data() + i + 1, end - i - 1);
    i = end;
    if (tag.starts_with('/')) {
      if (open.empty() || open.back() != tag.substr(1))
        fuzz::broken("element closed out of order", html);
      open.pop_back();
      continue;
    }
    size_t n = 0;
    while (n < tag.size() && tag[n] != ' ' && tag[n] != '/') n++;
    std::string name = lower(tag.substr(0, n));
    if (name == "script" || name == "style" || name == "iframe" || name == "object" ||
        name == "embed")
      fuzz::broken("element that runs or styles", html);
    size_t p = n;
    while (p < tag.size()) {
      if (tag[p] == ' ') {
        p++;
        continue;
      }
      if (tag.substr(p) == "/") break;
      size_t eq = tag.find('=', p);
      fuzz::check(eq != std::string::npos && eq + 1 < tag.size() && tag[eq + 1] == '"',
                  "attribute without a quoted value");
      size_t close = tag.find('"', eq + 2);
      fuzz::check(close != std::string::npos, "attribute value not closed");
      std::string attr = lower(tag.substr(p, eq - p));
      std::string_view value = tag.substr(eq + 2, close - eq - 2);
      if (attr.starts_with("on") || attr == "style") fuzz::broken("event handler or style", html);
      if ((attr == "href" || attr == "src" || attr == "cite") &&
          !safeScheme(urlForScheme(value), name == "img" && attr == "src"))
        fuzz::broken("unsafe URL", html);
      if (!idPrefix.empty() && (attr == "id" || attr == "name") && !value.starts_with(idPrefix))
        fuzz::broken("id or name without the prefix", html);
      p = close + 1;
    }
    bool selfClosed = tag.ends_with('/');
    if (!selfClosed && name != "br" && name != "hr" && name != "img" && name != "wbr" &&
        name != "col")
      open.push_back(name);
  }
  if (!open.empty()) fuzz::broken("element left open", html);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  checkSafe(HTML(in));
  checkSafe(HTML(in, {.raw = rawHTML::escape}));
  checkSafe(HTML(in, htmlOptions{.idPrefix = "n-"}), "n-");
  HTML(in, {.raw = rawHTML::unsafe, .page = true});
  std::string once = SanitizeHTML(in);
  checkSafe(once);
  if (SanitizeHTML(once) != once) fuzz::broken("sanitised HTML changes when sanitised again", once);
  return 0;
}
