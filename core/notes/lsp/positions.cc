// Byte offsets to protocol positions and back. Both directions walk only the
// one line they concern, so a position costs its line's length, not the
// note's.
#include "core/notes/lsp/internal/positions.h"

#include <algorithm>

#include "core/text/text.h"

namespace quill::lsp {

lineMap::lineMap(std::string_view text) : starts_{0} {
  for (size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1))
    starts_.push_back(i + 1);
}

size_t lineMap::LineStart(size_t line) const {
  // A line past the last one clamps to the last line's start.
  return line < starts_.size() ? starts_[line] : starts_.back();
}

size_t lineMap::LineEnd(std::string_view text, size_t line) const {
  if (line >= starts_.size()) return text.size();
  size_t end = line + 1 < starts_.size() ? starts_[line + 1] - 1 : text.size();
  // Drops a CR just before the LF. The end < text.size() test keeps a CR that ends the last line
  // with no LF after it.
  if (end > starts_[line] && end < text.size() && text[end - 1] == '\r') --end;
  return end;
}

size_t lineMap::LineOf(size_t offset) const {
  return std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin() - 1;
}

namespace {

// The code units a character takes in e.
int64_t units(const text::rune& r, encoding e) {
  if (e == encoding::utf8) return r.len;
  // In UTF-16 a valid code point above 0xFFFF is a surrogate pair, and an invalid byte counts as
  // one unit.
  return r.valid && r.cp > 0xFFFF ? 2 : 1;
}

}  // namespace

size_t lineMap::Offset(std::string_view text, position p, encoding e) const {
  if (p.line < 0) return 0;
  if (static_cast<size_t>(p.line) >= starts_.size()) return text.size();
  size_t at = starts_[p.line], end = LineEnd(text, p.line);
  for (int64_t left = p.character; at < end && left > 0;) {
    text::rune r = text::decode(text, at);
    int64_t n = units(r, e);
    // A position inside a character, such as between surrogate halves, lands on that character's
    // start. A character count past the line stops at LineEnd, before any CR LF.
    if (n > left) break;
    left -= n;
    at += r.len;
  }
  return at;
}

position lineMap::Position(std::string_view text, size_t offset, encoding e) const {
  offset = std::min(offset, text.size());
  size_t line = LineOf(offset);
  int64_t character = 0;
  for (size_t at = starts_[line]; at < offset;) {
    text::rune r = text::decode(text, at);
    // A character that straddles offset is not counted: offset 5, inside a four-byte character
    // that starts at 3, gives only the units before that character.
    if (at + r.len > offset) break;
    character += units(r, e);
    at += r.len;
  }
  return {static_cast<int64_t>(line), character};
}

namespace {

void appendPosition(std::string& out, position p) {
  out += "{\"character\":";
  json::writeInteger(out, p.character);
  out += ",\"line\":";
  json::writeInteger(out, p.line);
  out += '}';
}

}  // namespace

void AppendRange(std::string& out, const lineMap& lines, std::string_view text, size_t from,
                 size_t to, encoding e) {
  // Members are written in sorted key order: end before start, as appendPosition writes character
  // before line.
  out += "{\"end\":";
  appendPosition(out, lines.Position(text, to, e));
  out += ",\"start\":";
  appendPosition(out, lines.Position(text, from, e));
  out += '}';
}

json::Value RangeJSON(const lineMap& lines, std::string_view text, size_t from, size_t to,
                      encoding e) {
  json::Encoded range;
  AppendRange(range.text, lines, text, from, to, e);
  return range;
}

}  // namespace quill::lsp
