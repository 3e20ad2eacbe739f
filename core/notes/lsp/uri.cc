// file: URIs to paths and back.
#include "core/notes/lsp/internal/uri.h"

#include "core/text/text.h"

namespace quill::lsp {

namespace {

// Only the first two characters are looked at, so "C:" alone and "c:/notes" both count as drives.
bool isDrive(std::string_view s) {
  return s.size() >= 2 && s[1] == ':' &&
         ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'));
}

}  // namespace

std::optional<std::filesystem::path> PathOfURI(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.size() < scheme.size()) return std::nullopt;
  // Setting bit 0x20 lowers an ASCII capital, so "file" matches in any case ('F' | 0x20 is 'f'),
  // while "://" must match exactly.
  for (size_t i = 0; i < scheme.size(); ++i)
    if ((uri[i] | (i < 4 ? 0x20 : 0)) != scheme[i]) return std::nullopt;
  uri.remove_prefix(scheme.size());
  size_t slash = uri.find('/');
  std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  uri = slash == std::string_view::npos ? std::string_view() : uri.substr(slash);
  // Query and fragment are cut before decoding, so an encoded "%23" stays part of the name.
  if (size_t q = uri.find_first_of("?#"); q != std::string_view::npos) uri = uri.substr(0, q);
  std::string path = text::percentDecoded(uri);
  // "/C:/notes" names a drive, not a folder "C:" under the root.
  if (path.size() >= 3 && path[0] == '/' && isDrive(std::string_view(path).substr(1)))
    path.erase(0, 1);
  if (path.empty()) return std::filesystem::path("/");
  return PathOfUTF8(path);
}

std::string URIOfPath(const std::filesystem::path& path) {
  std::string p = UTF8OfPath(path);
  std::string out = "file://";
  if (!p.starts_with('/')) out += '/';
  AppendURIPath(out, p);
  return out;
}

void AppendURIPath(std::string& uri, std::string_view path) {
  // Only letters, digits, "-._~" and '/' stay as they are; space, '#', '?', '%' and ':' are
  // encoded.
  text::appendPercentEncoded(uri, path, [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
  });
}

std::string UTF8OfPath(const std::filesystem::path& path) {
  std::u8string s = path.generic_u8string();
  return std::string(s.begin(), s.end());
}

std::filesystem::path PathOfUTF8(std::string_view path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

}  // namespace quill::lsp
