/*
 * Keeps one redrawable status line for running transfers on standard error. While an object lives,
 * app::progress points to it so app::err can clear it first, and the destructor erases it and
 * resets that pointer. Each draw writes blank() and the new line in a single write, and shown_
 * keeps the line's character count for the next erase.
 */
#include "core/cli/progress.h"

#include "core/cli/bytesize.h"
#include "core/text/text.h"

namespace cli {

namespace {

// A size of zero or less gives 0 instead of dividing; the cast truncates, so 5 of 10 bytes shows
// 50.
int percent(const transferInfo& t) {
  if (t.Size <= 0) return 0;
  return static_cast<int>(100.0 * static_cast<double>(t.Offset) / static_cast<double>(t.Size));
}

// The first `n` characters of `s`.
std::string firstChars(const std::string& s, std::size_t n) {
  std::size_t end = 0;
  for (std::size_t k = 0; k < n && end < s.size(); k++) end += text::decode(s, end).len;
  return s.substr(0, end);
}

}  // namespace

progressLine::progressLine(app& a) : a_(a), columns_(a.json ? 0 : a.env.Stderr->terminalColumns()) {
  a_.progress = this;
}

progressLine::~progressLine() {
  erase();
  a_.progress = nullptr;
}

void progressLine::draw(const std::vector<const transferInfo*>& running) {
  if (columns_ <= 0) return;
  std::string line;
  for (const transferInfo* t : running) {
    if (!line.empty()) line += "  ";
    line += text::safe(t->Name) + " " + byteSize(t->Offset) + "/" + byteSize(t->Size) + " " +
            std::to_string(percent(*t)) + "%";
  }
  // At most columns_ - 1 characters, so 79 on an 80-column terminal.
  line = firstChars(line, static_cast<std::size_t>(columns_ - 1));
  (void)a_.env.Stderr->write(blank() + line);
  shown_ = text::countChars(line);
}

void progressLine::erase() {
  if (shown_) (void)a_.env.Stderr->write(blank());
  shown_ = 0;
}

std::string progressLine::blank() const {
  return shown_ ? "\r" + std::string(shown_, ' ') + "\r" : "";
}

}  // namespace cli
