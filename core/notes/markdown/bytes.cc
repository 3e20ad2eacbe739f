// Small text functions of the whole library (block and inline level), on
// bytes: lines, blanks, tabs, line ends.
#include "core/notes/markdown/internal/bytes.h"

#include "core/notes/markdown/internal/store.h"

namespace quill::markdown {

// An empty string counts as blank.
bool isBlank(std::string_view s) {
  for (char c : s)
    if (!isSpaceTab(c)) return false;
  return true;
}

std::string_view trimLeftST(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isSpaceTab(s[i])) i++;
  return s.substr(i);
}

std::string_view trimRightST(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && isSpaceTab(s[n - 1])) n--;
  return s.substr(0, n);
}

std::string_view trimST(std::string_view s) { return trimRightST(trimLeftST(s)); }

// Drops lines from the back while they hold only spaces and tabs, so every line stays when the
// last one has content.
void trimTrailingBlank(lineList& lines) {
  while (!lines.empty() && isBlank(lines.back())) blockStore::dropBack(lines);
}

// Cuts only at '\n'. A final '\n' adds no empty line, and "" gives no lines.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // Counted first: growing the list would copy it about as often again.
  size_t count = 1;
  for (size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', nl + 1))
    count++;
  lines.reserve(count);
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// Returns text itself when it has no "\r\n". Otherwise buf gets a copy with each '\r' just before
// a '\n' removed, and a lone '\r' is kept. The result views buf, so it holds only while buf is
// alive and unchanged.
std::string_view reduceCRLF(std::string_view text, std::string& buf) {
  size_t at = text.find("\r\n");
  if (at == std::string_view::npos) return text;
  buf.clear();
  buf.reserve(text.size());
  buf.append(text.substr(0, at));
  for (size_t i = at; i < text.size(); i++)
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') buf.push_back(text[i]);
  return buf;
}

std::string_view rightTrimLines(std::string_view text, std::string& buf) {
  // With no space or tab anywhere, no line can change.
  if (text.find_first_of(" \t") == std::string_view::npos) return text;
  buf.clear();
  bool changed = false;
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    std::string_view piece = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
    std::string_view trimmed = trimRightST(piece);
    changed |= trimmed.size() != piece.size();
    buf.append(trimmed);
    if (nl == std::string_view::npos) break;
    buf.push_back('\n');
    start = nl + 1;
  }
  // buf is filled even when nothing is trimmed, but the input is returned in that case.
  return changed ? std::string_view(buf) : text;
}

// col is the column of text[0], with tab stops every 4, and only the leading run of spaces and
// tabs is expanded. For example, " \tx" at col 0 becomes 1 space plus a 3-column tab, giving "
// x". A run without tabs returns text unchanged.
std::string_view expandLeadingTabs(std::string_view text, int64_t col, std::string& buf) {
  size_t run = 0;
  bool tab = false;
  while (run < text.size() && isSpaceTab(text[run])) tab |= text[run++] == '\t';
  if (!tab) return text;
  buf.clear();
  for (size_t i = 0; i < run; i++) {
    int64_t w = text[i] == '\t' ? 4 - col % 4 : 1;
    buf.append(static_cast<size_t>(w), ' ');
    col += w;
  }
  buf.append(text.substr(run));
  return buf;
}

}  // namespace quill::markdown
