#include <cerrno>
#include <cstring>

#include "core/cmd/quillmd/quillmd.h"
#include "core/cmd/quillmd/replace.h"
#include "core/notes/markdown/markdown.h"

namespace quillmd {

namespace {

enum class fmtMode { print, write, check };

// Formats one input ("-": standard input); returns 0 or 1.
int formatOne(const std::string& name, fmtMode mode, const io& s) {
  std::vector<std::string> words;
  if (name != "-") words.push_back(name);
  std::expected<std::string, int> text = readInput(words, s);
  if (!text) return text.error();
  std::string out = quill::markdown::Format(*text);
  switch (mode) {
    case fmtMode::print:
      std::fwrite(out.data(), 1, out.size(), s.out);
      return 0;
    case fmtMode::check:
      if (out == *text) return 0;
      std::fprintf(s.out, "%s\n", name.c_str());
      return 1;
    case fmtMode::write:
      if (out == *text) return 0;
      if (auto r = replaceFile(name, out); !r) return fail(s, 1, name + ": " + r.error());
      return 0;
  }
  return 1;
}

}  // namespace

int runFmt(const std::vector<std::string>& args, const io& s) {
  fmtMode mode = fmtMode::print;
  std::vector<std::string> files;
  for (const std::string& a : args) {
    if (a == "-w" || a == "--check") {
      fmtMode m = a == "-w" ? fmtMode::write : fmtMode::check;
      if (mode != fmtMode::print && mode != m)
        return fail(s, 2, "fmt: -w and --check exclude each other");
      mode = m;
    } else if (a.size() > 1 && a[0] == '-') {
      return fail(s, 2, "fmt: unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) files.push_back("-");
  if (mode == fmtMode::write)
    for (const std::string& f : files)
      if (f == "-") return fail(s, 2, "fmt: -w needs files, not standard input");
  int status = 0;
  for (const std::string& f : files) status = std::max(status, formatOne(f, mode, s));
  return status;
}

}  // namespace quillmd
