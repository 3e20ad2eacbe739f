// One full parse of a file by cmark or md4c as a whole process, for timing
// beside `quillmd stats` the way a user runs them: start, read, parse, exit.
//
//   markdown_bench_peer cmark|md4c FILE
//
// The file is read once into a buffer of its size, as quillmd reads it.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/notes/markdown/bench/peers.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "cmark") != 0 && std::strcmp(argv[1], "md4c") != 0)) {
    std::fprintf(stderr, "usage: markdown_bench_peer cmark|md4c FILE\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[2], "rb");
  if (!f) {
    std::perror(argv[2]);
    return 1;
  }
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::rewind(f);
  // Read without clearing the buffer first, as quillmd reads: the peers pay
  // for the same pages and no more.
  std::string text;
  text.resize_and_overwrite(static_cast<size_t>(size < 0 ? 0 : size),
                            [f](char* p, size_t n) { return std::fread(p, 1, n, f); });
  std::fclose(f);
  if (argv[1][0] == 'c')
    peers::cmarkParse(text);
  else
    peers::md4cParse(text);
  return 0;
}
