/*
 * Prints one inline text in canonical form, as a table cell when readInline sets the flag.
 */
#include "core/cmd/quillmd/quillmd.h"

namespace quillmd {

int runCanon(const std::vector<std::string>& args, const io& s) {
  bool cell;
  std::expected<std::string, int> text = readInline(args, s, &cell);
  if (!text) return text.error();
  return print(s, quill::markdown::FormatInline(*text, cell));
}

}  // namespace quillmd
