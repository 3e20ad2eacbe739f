// quillmd: the notes Markdown library from a shell.
#include <cstring>

#include "core/cmd/quillmd/quillmd.h"
#include "quillmere/version.h"

namespace {

const quillmd::command commands[] = {
    {"blocks", "[FILE]", quillmd::runBlocks},
    {"inlines", "[--cell] [FILE]", quillmd::runInlines},
    {"canon", "[--cell] [FILE]", quillmd::runCanon},
    {"dump", "[--cell] [FILE]", quillmd::runDump},
    {"stats", "[FILE]", quillmd::runStats},
    {"parse", "[FILE]", quillmd::runParse},
};

int usage(const quillmd::io& s, const char* msg) {
  if (msg) std::fprintf(s.err, "quillmd: %s\n", msg);
  std::fprintf(s.err, "usage:\n");
  for (const auto& c : commands) std::fprintf(s.err, "  quillmd %s %s\n", c.name, c.synopsis);
  std::fprintf(s.err, "Without FILE a command reads standard input.\n");
  return msg ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  quillmd::io s{stdin, stdout, stderr};
  if (argc < 2) return usage(s, "missing command");
  if (!std::strcmp(argv[1], "help") || !std::strcmp(argv[1], "-h") ||
      !std::strcmp(argv[1], "--help"))
    return usage(s, nullptr);
  if (!std::strcmp(argv[1], "--version")) {
    std::fprintf(s.out, "quillmd %.*s\n", int(quill::version.size()), quill::version.data());
    return 0;
  }
  for (const auto& c : commands)
    if (!std::strcmp(argv[1], c.name))
      return c.run(std::vector<std::string>(argv + 2, argv + argc), s);
  return usage(s, (std::string("unknown command ") + argv[1]).c_str());
}
