// The checks that read the HTML safety policy's tables (htmlout/policy.h).
#include <algorithm>
#include <string>
#include <string_view>

#include "core/notes/markdown/htmlout/policy.h"
#include "core/notes/markdown/markdown.h"

namespace quill::markdown {
namespace htmlout {

namespace {

template <size_t n>
bool among(const std::string_view (&list)[n], std::string_view s) {
  return std::ranges::find(list, s) != std::end(list);
}

// A browser drops leading and trailing C0 controls and spaces, and tabs and
// line feeds anywhere, before it reads the scheme; the checks drop every
// control and space, which refuses a few odd relative URLs and leaves no
// room between the two readings.
bool skipped(char c) { return (unsigned char)c <= 0x20; }

// The scheme of a URL, lower-cased, and where its colon is; empty for a
// relative URL.
std::string urlScheme(std::string_view url, size_t& colon) {
  std::string scheme;
  for (size_t i = 0; i < url.size(); i++) {
    char c = url[i];
    if (skipped(c)) continue;
    if (c == ':') {
      colon = i;
      return scheme;
    }
    bool alpha = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    bool ok =
        alpha || (!scheme.empty() && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok || scheme.size() > 16) break;
    scheme.push_back(alpha ? char(c | 0x20) : c);
  }
  return "";
}

}  // namespace

bool allowedAttribute(const elementRule& rule, std::string_view name) {
  // The empty slots of rule.attributes match no name.
  return among(globalAttributes, name) || (!name.empty() && among(rule.attributes, name));
}

bool isURLAttribute(std::string_view name) { return among(urlAttributes, name); }

bool namesElement(std::string_view element, std::string_view attribute) {
  return attribute == "id" || (attribute == "name" && element == "a");
}

bool footnoteIdValue(std::string_view value) {
  return std::ranges::any_of(footnoteIds, [&](std::string_view p) { return value.starts_with(p); });
}

bool safeURL(std::string_view url, bool image) {
  size_t i = 0;
  std::string scheme = urlScheme(url, i);
  if (!among(refusedSchemes, scheme)) return true;
  if (scheme != "data" || !image) return false;
  std::string rest;
  for (i++; i < url.size() && rest.size() < 12; i++)
    if (!skipped(url[i]))
      rest.push_back(char(url[i] >= 'A' && url[i] <= 'Z' ? url[i] | 0x20 : url[i]));
  for (std::string_view type : imageDataTypes)
    if (rest.starts_with(type) && rest.size() > type.size() &&
        (rest[type.size()] == ';' || rest[type.size()] == ','))
      return true;
  return false;
}

bool isVoidElement(std::string_view name) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c; };
  return std::ranges::any_of(
      voidElements, [&](std::string_view v) { return std::ranges::equal(name, v, {}, lower); });
}

}  // namespace htmlout

bool StylesheetURL(std::string_view url) {
  size_t colon = 0;
  std::string scheme = htmlout::urlScheme(url, colon);
  return scheme.empty() || htmlout::among(htmlout::stylesheetSchemes, scheme);
}

}  // namespace quill::markdown
