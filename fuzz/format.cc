// The note formatter on arbitrary bytes. The canonical text must parse to a
// tree that means the same as the input's, by sameMeaning and by the tree
// dump without presentation (dumpMeaning), which is written apart from it;
// and formatting it again must change nothing. Front matter stays as typed,
// and the proof block by block agrees with the whole-note passes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/notes/markdown/internal/format.h"
#include "core/notes/markdown/markdown.h"
#include "core/notes/markdown/treedump_test.h"
#include "fuzz/check.h"

using namespace quill::markdown;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  std::string out = Format(in);
  // Front matter is kept as typed; what follows it is a note of its own.
  std::string_view meta = FrontMatter(in);
  if (!std::string_view(out).starts_with(meta) && meta.size() != in.size())
    fuzz::broken("formatting changed the front matter", out);
  Document a = Parse(in.substr(meta.size())), b = Parse(out.substr(FrontMatter(out).size()));
  if (!sameMeaning(*a.root, *b.root))
    fuzz::broken("formatting changed the meaning", dumpTree(*a.root) + "\n" + dumpTree(*b.root));
  if (std::string da = dumpMeaning(*a.root), db = dumpMeaning(*b.root); da != db)
    fuzz::broken("formatting changed the meaning (tree dump)", da + "\n" + db);
  if (Format(out) != out) fuzz::broken("formatting is not stable", out);
  // Where the proof block by block holds, it must give what passes over the
  // whole note give: a run of blocks proven apart from its neighbours must
  // read the same inside the whole note.
  if (in.find('\r') == std::string::npos && meta.empty())
    if (std::optional<std::string> proven = formatProvenByBlocks(in))
      if (*proven != formatByWholePasses(in))
        fuzz::broken("the proof block by block differs from the whole-note passes", *proven);
  return 0;
}
