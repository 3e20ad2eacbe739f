// md4c's HTML renderer as a whole process, for timing beside `quillmd html`
// the way md2html runs it: start, read the file, render it with md_html
// (GitHub dialect: tables, strikethrough, task lists) into one buffer, write
// that buffer to standard output, exit.
//
//   markdown_bench_htmlpeer FILE
//
// The file is read once into a buffer of its size, as quillmd reads it.
#include <md4c-html.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: markdown_bench_htmlpeer FILE\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "rb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::rewind(f);
  std::string text;
  text.resize_and_overwrite(static_cast<size_t>(size < 0 ? 0 : size),
                            [f](char* p, size_t n) { return std::fread(p, 1, n, f); });
  std::fclose(f);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  md_html(
      text.data(), static_cast<MD_SIZE>(text.size()),
      [](const MD_CHAR* s, MD_SIZE n, void* o) { static_cast<std::string*>(o)->append(s, n); },
      &out, MD_DIALECT_GITHUB, 0);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
