// The memory an index of notes holds, per note and per entry, and the time
// it takes to build, on the corpus cut into notes as scripts/bench-fmt cuts
// it (a new note at each first- or second-level heading outside fenced
// code).
//
//   noteindex_bench_memory [FILE] [ROUNDS]
//
// FILE defaults to ../shared/corpus/progit-benchinput.md (relative to the
// repository root), ROUNDS to 9. Memory is the heap in use after the index
// is built less before (glibc's mallinfo2: blocks in use and mapped), the
// texts freed; time is the median wall time of a build over ROUNDS, on
// every processor. A second figure is the memory per link of a note of
// 100,000 links, since the corpus has few.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/notes/index/index.h"

namespace ix = quill::noteindex;

namespace {

std::vector<ix::noteText> cut(const std::string& text) {
  std::vector<ix::noteText> notes(1);
  bool fence = false;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string_view line(text.data() + at, end - at);
    if (line.starts_with("```") || line.starts_with("~~~")) fence = !fence;
    if (!fence && (line.starts_with("# ") || line.starts_with("## ")) && !notes.back().text.empty())
      notes.emplace_back();
    notes.back().text.append(line);
    at = end;
  }
  for (size_t i = 0; i < notes.size(); i++) {
    char name[64];
    std::snprintf(name, sizeof name, "part%02zu/%04zu.md", i / 100, i);
    notes[i].path = name;
  }
  return notes;
}

size_t heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;  // small blocks and those mapped on their own
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "../shared/corpus/progit-benchinput.md";
  int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "noteindex_bench_memory: cannot read %s\n", path);
    return 1;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string text = ss.str();

  std::vector<double> millis;
  for (int r = 0; r < rounds; r++) {
    std::vector<ix::noteText> notes = cut(text);
    auto t0 = std::chrono::steady_clock::now();
    ix::Index index(std::move(notes));
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(millis.begin(), millis.end());

  // Built one note at a time on this thread: mallinfo2 counts only the
  // main thread's heap, and the threads of the constructor have their own.
  malloc_trim(0);
  size_t before = heapInUse();
  ix::Index index;
  size_t count = 0;
  for (ix::noteText& n : cut(text)) {
    index.Update(std::move(n.path), std::move(n.text));
    count++;
  }
  size_t bytes = heapInUse() - before;
  size_t links = 0, anchors = 0, footnotes = 0;
  for (const ix::note& n : index.Notes()) {
    links += n.links.size();
    anchors += n.anchors.size();
    footnotes += n.footnoteRefs.size() + n.footnoteDefs.size();
  }
  size_t entries = links + anchors + footnotes;
  std::printf("%zu notes, %zu bytes of text: %zu links, %zu anchors, %zu footnote entries\n", count,
              text.size(), links, anchors, footnotes);
  std::printf("index: %zu bytes (%.2f%% of the text), %.0f per note, %.0f per entry\n", bytes,
              100.0 * static_cast<double>(bytes) / static_cast<double>(text.size()),
              static_cast<double>(bytes) / static_cast<double>(count),
              static_cast<double>(bytes) / static_cast<double>(entries ? entries : 1));
  std::printf("build: median %.1f ms of %d\n", millis[millis.size() / 2], rounds);

  // Links, which the corpus has few of: a note of 100,000 (as the index's
  // tests make it), each to one of 97 notes with a fragment of its own.
  before = heapInUse();
  std::string many;
  for (int i = 0; i < 100000; i++)
    many.append("some text [link ")
        .append(std::to_string(i))
        .append("](folder/note")
        .append(std::to_string(i % 97))
        .append(".md#heading-")
        .append(std::to_string(i))
        .append(")\n");
  size_t manyBytes = many.size();
  ix::Index linked;
  linked.Update("many.md", std::move(many));
  bytes = heapInUse() - before;
  std::printf("100000 links in %zu bytes of text: index %zu bytes, %.0f per link\n", manyBytes,
              bytes, static_cast<double>(bytes) / 1e5);
}
