// The inline parser and canonInline on arbitrary bytes, in table-cell mode
// and outside it. Input is trimmed of trailing blanks first, as every caller
// of canonInline does. The canonical text must
//   * parse to the same structural dump as the least normalised form of the
//     input (the meaning canonInline promises to keep),
//   * come back unchanged when canonicalised again,
//   * and parse into a tree no deeper than the nesting limit.
// Two recorded known cases of the algorithm are exempt (see the inline
// writer's tests, KnownCounterexamples): blanks trimmed at line ends inside
// raw HTML or a link title change what the dump compares; and a NUL before a
// line feed comes back as a trailing-spaces hard break, which the next pass
// rewrites with a backslash.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/notes/markdown/internal/bytes.h"
#include "core/notes/markdown/internal/format_inline.h"
#include "fuzz/check.h"

using namespace quill::markdown;

static int depthOf(inlList nodes) {
  int deepest = 0;
  for (const inl* n : nodes) deepest = std::max(deepest, 1 + depthOf(n->kids()));
  return deepest;
}

static std::string meaningOf(std::string_view s, bool cell) {
  return InlineDump(ParseInline(s, cell).nodes());
}

static void checkCanon(std::string_view s, bool cell) {
  std::string out = canonInline(s, cell);
  inlTree t = ParseInline(out, cell);
  fuzz::check(depthOf(t.nodes()) <= maxInlineDepth + 1, "inline tree deeper than the limit");

  inlTree in = ParseInline(s, cell);
  std::string least = genInline(in.nodes(), false, breakSpaces).text;
  bool trimKnown = meaningOf(spaceBreaks(least), cell) != meaningOf(finishInline(least), cell);
  if (!trimKnown)
    fuzz::check(InlineDump(t.nodes()) == meaningOf(spaceBreaks(least), cell),
                "canonical text changed the meaning");
  if (s.find('\0') == s.npos)
    fuzz::check(canonInline(out, cell) == out, "canonical text not stable");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view s = trimRightST(std::string_view(reinterpret_cast<const char*>(data), size));
  checkCanon(s, false);
  checkCanon(s, true);
  return 0;
}
