#include "core/cmd/quillmd/quillmd.h"
#include "core/notes/markdown/internal/inlineemit.h"

namespace quillmd {

int runCanon(const std::vector<std::string>& args, const io& s) {
  bool cell;
  std::expected<std::string, int> text = readInline(args, s, &cell);
  if (!text) return text.error();
  return print(s, quill::markdown::canonInline(*text, cell));
}

}  // namespace quillmd
