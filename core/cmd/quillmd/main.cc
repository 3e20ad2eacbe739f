// quillmd: the notes Markdown library from a shell.
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "core/cmd/quillmd/quillmd.h"

namespace {

const quillmd::command commands[] = {
    {"blocks", "[FILE]", "the block tree as JSON", "quillmd blocks note.md",
     quillmd::runBlocks},
    {"inlines", "[--cell] [FILE]", "the inline tree of the whole input as JSON",
     "printf '*a* [b](c)' | quillmd inlines", quillmd::runInlines},
    {"canon", "[--cell] [FILE]", "the canonical form of the input as inline text",
     "printf '_a_' | quillmd canon", quillmd::runCanon},
    {"dump", "[--cell] [FILE]", "the structural dump of the input's inline tree",
     "printf '_a_' | quillmd dump", quillmd::runDump},
    {"stats", "[FILE]", "node counts of a full parse as JSON", "quillmd stats note.md",
     quillmd::runStats},
    {"parse", "[FILE]", "the block tree with the inline trees attached, as JSON",
     "quillmd parse note.md", quillmd::runParse},
    {"fmt", "[-w|--check] [FILE...]",
     "the note in canonical form; -w rewrites files that change, --check names them",
     "quillmd fmt -w notes/*.md", quillmd::runFmt},
};

// A note's trees are many small nodes spread over tens of megabytes, and on
// 4 KiB pages a large note spends more time in page faults and TLB misses
// than in parsing. The heap is made to grow in one step and asked for huge
// pages, which the kernel grants where transparent huge pages are enabled
// (on request or always); elsewhere nothing changes.
void askHugePages() {
#if defined(__linux__) && defined(__GLIBC__)
  mallopt(M_TOP_PAD, 256 << 20);
  // Larger than the heap the program starts with, smaller than what malloc
  // maps on its own: the heap grows, by the pad.
  void* first = std::malloc(120 << 10);
  void* second = std::malloc(120 << 10);
  auto from = (reinterpret_cast<uintptr_t>(first) + (2u << 20) - 1) & ~uintptr_t((2u << 20) - 1);
  auto to = reinterpret_cast<uintptr_t>(sbrk(0));
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  std::free(second);
  std::free(first);
#endif
}

int usage(const quillmd::io& s, const char* msg) {
  if (msg) {
    std::fprintf(s.err, "quillmd: %s (quillmd --help lists the commands)\n", msg);
    return 2;
  }
  std::fprintf(s.err, "usage:\n");
  for (const auto& c : commands)
    std::fprintf(s.err, "  quillmd %s %s\n      %s\n      e.g. %s\n", c.name, c.synopsis, c.about,
                 c.example);
  std::fprintf(s.err, "Without FILE a command reads standard input (fmt also reads \"-\").\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  quillmd::io s{stdin, stdout, stderr};
#ifdef SIGPIPE
  // A reader that goes away ends the program by the signal, quietly, even
  // when the parent left SIGPIPE ignored.
  std::signal(SIGPIPE, SIG_DFL);
#endif
  if (argc < 2) return usage(s, "missing command");
  if (!std::strcmp(argv[1], "help") || !std::strcmp(argv[1], "-h") ||
      !std::strcmp(argv[1], "--help"))
    return usage(s, nullptr);
  askHugePages();
  for (const auto& c : commands)
    if (!std::strcmp(argv[1], c.name))
      return quillmd::finishOutput(s, c.run(std::vector<std::string>(argv + 2, argv + argc), s));
  return usage(s, (std::string("unknown command ") + argv[1]).c_str());
}
