/*
 * Reads one note, parses it and prints its block tree, inline trees attached, as one JSON
 * document.
 */
#include "core/cmd/quillmd/quillmd.h"
#include "core/notes/markdown/markdown.h"

namespace quillmd {

int runParse(const std::vector<std::string>& args, const io& s) {
  std::expected<std::string, int> text = readInput(args, s);
  if (!text) return text.error();
  quill::markdown::Document d = quill::markdown::Parse(std::move(*text));
  jsonOut j(s.out);
  writeBlock(j, *d.root, true);
  j.finish();
  return 0;
}

}  // namespace quillmd
