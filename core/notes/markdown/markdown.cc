#include "core/notes/markdown/markdown.h"

namespace quill::markdown {

// Drops the CR of every CR LF pair, in place.
static void reduceCRLF(std::string& text) {
  size_t w = text.find("\r\n");
  if (w == std::string::npos) return;
  for (size_t r = w; r < text.size(); r++) {
    if (text[r] == '\r' && r + 1 < text.size() && text[r + 1] == '\n') continue;
    text[w++] = text[r];
  }
  text.resize(w);
}

Document Parse(std::string text) {
  reduceCRLF(text);
  Document d;
  d.text = std::make_unique<const std::string>(std::move(text));
  d.root = parseBlocks(*d.text, 0);
  return d;
}

}  // namespace quill::markdown
