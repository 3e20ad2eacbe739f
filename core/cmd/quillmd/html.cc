#include <string>
#include <vector>

#include "core/cmd/quillmd/quillmd.h"
#include "core/notes/markdown/markdown.h"

namespace quillmd {

int runHTML(const std::vector<std::string>& args, const io& s) {
  namespace md = quill::markdown;
  md::htmlOptions opt;
  bool rawSet = false;
  std::vector<std::string> files;
  for (const std::string& a : args) {
    if (a == "--unsafe" || a == "--escape-html") {
      md::rawHTML raw = a == "--unsafe" ? md::rawHTML::unsafe : md::rawHTML::escape;
      if (rawSet && opt.raw != raw)
        return fail(s, 2, "html: --unsafe and --escape-html exclude each other");
      opt.raw = raw;
      rawSet = true;
    } else if (a == "--page") {
      opt.page = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return fail(s, 2, "html: unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) files.push_back("-");
  int status = 0;
  auto write = [&](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), s.out); };
  for (const std::string& f : files) {
    std::vector<std::string> words;
    if (f != "-") words.push_back(f);
    std::expected<std::string, int> text = readInput(words, s);
    if (!text) {
      status = std::max(status, text.error());
      continue;
    }
    md::HTML(std::move(*text), write, opt);
    if (std::ferror(s.out)) break;
  }
  return status;
}

}  // namespace quillmd
