#include "core/proto/pattern.h"

namespace quill::proto {

namespace {

// RE2's own syntax already gives $ the meaning of "end of text" and makes \d
// and \b ASCII; what must be pinned is the search: first match, not longest.
RE2::Options options() {
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingUTF8);
  o.set_longest_match(false);
  return o;
}

}  // namespace

Pattern::Pattern(std::string_view expr) : re_(expr, options()) {}

bool Pattern::Matches(std::string_view text) const {
  return re_.Match(text, 0, text.size(), RE2::UNANCHORED, nullptr, 0);
}

std::optional<std::string_view> Pattern::Find(std::string_view text) const {
  re2::StringPiece m;
  if (!re_.Match(text, 0, text.size(), RE2::UNANCHORED, &m, 1)) return std::nullopt;
  return m;
}

std::optional<std::vector<std::string_view>> Pattern::Groups(std::string_view text) const {
  std::vector<re2::StringPiece> m(1 + re_.NumberOfCapturingGroups());
  if (!re_.Match(text, 0, text.size(), RE2::UNANCHORED, m.data(), static_cast<int>(m.size())))
    return std::nullopt;
  return std::vector<std::string_view>(m.begin() + 1, m.end());
}

}  // namespace quill::proto
