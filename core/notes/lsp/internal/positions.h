// Positions as the protocol names them (a line from 0 and a character
// counted in the code units of the negotiated encoding) against the byte
// offsets the notes library and the index work in. Every feature works in
// byte offsets; replies turn them into positions at the last moment, and
// requests turn positions into offsets at the first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json.h"

namespace quill::lsp {

// How the client counts characters in a line: UTF-16 code units unless it
// offers UTF-8 (bytes). A byte that is not valid UTF-8 counts as one
// character in either, as it stands for U+FFFD.
enum class encoding : uint8_t { utf16, utf8 };

struct position {
  int64_t line = 0;
  int64_t character = 0;
  friend bool operator==(const position&, const position&) = default;
};

// Where the lines of a text start. Lines end at LF; a CR before the LF
// belongs to the line's end, not to its characters.
class lineMap {
 public:
  lineMap() : starts_{0} {}
  explicit lineMap(std::string_view text);

  size_t Lines() const { return starts_.size(); }
  // The offset of line's first byte; the text's size past the last line.
  size_t LineStart(size_t line) const;
  // The offset just past line's last character (before its CR LF or LF).
  size_t LineEnd(std::string_view text, size_t line) const;
  // The line that holds offset (offsets past the end are on the last line).
  size_t LineOf(size_t offset) const;

  // The offset of p, clamped rather than refused, as the protocol asks: a
  // line past the last is the end of the text, a character past the end of
  // its line is the line's end, and a character inside a UTF-8 sequence or
  // between the halves of a surrogate pair is that character's start.
  size_t Offset(std::string_view text, position p, encoding e) const;
  // The position of offset (clamped to the text; inside a character, that
  // character's start).
  position Position(std::string_view text, size_t offset, encoding e) const;

 private:
  std::vector<size_t> starts_;
};

// The JSON of a range {start, end} of byte offsets. Ranges are the bulk of
// most answers, so they are written straight to text (members in the
// writer's order), and the answers that hold thousands of them append theirs
// to one text with AppendRange.
void AppendRange(std::string& out, const lineMap& lines, std::string_view text, size_t from,
                 size_t to, encoding e);
json::Value RangeJSON(const lineMap& lines, std::string_view text, size_t from, size_t to,
                      encoding e);

}  // namespace quill::lsp
