/*
 * Reads inline text from the arguments, parses it as inline Markdown, in a cell or not, and prints
 * its dump.
 */
#include "core/cmd/quillmd/quillmd.h"

namespace quillmd {

int runDump(const std::vector<std::string>& args, const io& s) {
  bool cell;
  std::expected<std::string, int> text = readInline(args, s, &cell);
  if (!text) return text.error();
  quill::markdown::inlTree t = quill::markdown::ParseInline(*text, cell);
  return print(s, quill::markdown::InlineDump(t.nodes()));
}

}  // namespace quillmd
