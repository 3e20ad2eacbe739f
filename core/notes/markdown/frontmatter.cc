// Front matter: the metadata block ("---" or "+++" lines around it) at the
// very start of a note, found for the programs that keep it apart from the
// Markdown (Format writes it back as typed), and blanked for those that read
// the Markdown in place.
#include "core/notes/markdown/markdown.h"

namespace quill::markdown {

namespace {

// Whether line (without its LF) is fence followed by nothing but spaces and
// tabs, and the CR of a CR LF.
bool isFenceLine(std::string_view line, std::string_view fence) {
  if (!line.starts_with(fence)) return false;
  line.remove_prefix(fence.size());
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

std::string_view FrontMatter(std::string_view text) {
  std::string_view open = text.substr(0, text.find('\n'));
  std::string_view close;
  if (isFenceLine(open, "---"))
    close = "---";
  else if (isFenceLine(open, "+++"))
    close = "+++";
  else
    return {};
  if (open.size() == text.size()) return {};
  for (size_t at = open.size() + 1; at < text.size();) {
    size_t lf = text.find('\n', at);
    std::string_view line = text.substr(at, lf == std::string_view::npos ? lf : lf - at);
    size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    if (isFenceLine(line, close) || (close == "---" && isFenceLine(line, "...")))
      return text.substr(0, end);
    at = end;
  }
  return {};
}

std::string BlankFrontMatter(std::string text) {
  size_t size = FrontMatter(text).size();
  for (size_t i = 0; i < size; i++)
    if (text[i] != '\n' && text[i] != '\r') text[i] = ' ';
  return text;
}

}  // namespace quill::markdown
