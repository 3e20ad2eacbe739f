// The compiled-pattern type of the core's vocabulary. Every package that owns
// an identifier format or a content pattern compiles it once, into a Pattern
// held by a function-local static, and reads it from then on.
//
// Patterns are RE2 syntax matched against UTF-8 text, with these semantics:
//
//   * ^ and $ match only at the very start and end of the text; $ does not
//     match before a final line feed, so "^\d{6}$" rejects "123456\n".
//   * \d is an ASCII digit, \b an ASCII word boundary (0-9, A-Z, a-z, _).
//   * Alternatives are tried leftmost-first: the match that starts earliest
//     wins, and among those the first alternative that matches.
//
// A pattern written between ^ and $ is a whole-text check; use Matches(). A
// pattern without them finds its first match anywhere; use Find() or
// Matches(). Groups() returns what the parenthesised groups captured.
//
// Every operation takes any byte string, invalid UTF-8 included.
//
//   const Pattern& p = proto::DeviceID();
//   if (p.Matches(id)) ...
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <re2/re2.h>

namespace quill::proto {

class Pattern {
 public:
  explicit Pattern(std::string_view expr);
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // Reports whether the pattern matches anywhere in text; for a pattern
  // anchored with ^ and $, whether the whole text has the format.
  bool Matches(std::string_view text) const;

  // The leftmost-first match in text, or nullopt when there is none. The
  // view points into text.
  std::optional<std::string_view> Find(std::string_view text) const;

  // The groups of the leftmost-first match: element 0 is group 1, and so on.
  // A group that took no part in the match is an empty view. nullopt when the
  // pattern does not match. The views point into text.
  std::optional<std::vector<std::string_view>> Groups(std::string_view text) const;

 private:
  RE2 re_;
};

}  // namespace quill::proto
