/*
 * Turns a parsed inline tree into JSON through jsonOut, one object per node with the members its
 * kind carries, and recurses into emphasis, link and image children. runInlines reads one input
 * through readInline, which removes the --cell flag and hands the rest to readInput, then parses
 * it in table-cell mode when the flag was given and prints the array followed by a newline.
 */
#include <algorithm>

#include "core/cmd/quillmd/quillmd.h"

namespace quillmd {

using namespace quill::markdown;

static void writeInline(jsonOut& j, const inl* n) {
  std::vector<jsonOut::member> m{j.str("kind", std::string(KindName(n->kind)))};
  // The children member holds a deferred writer, so the nested array is written only when
  // jsonOut::object reaches that member, right after its name.
  auto children = [&] { return jsonOut::member{"children", [&] { writeInlines(j, n->kids()); }}; };
  switch (n->kind) {
    case inlCode:
      m.push_back(j.str("code", std::string(n->codeText())));
      m.push_back(j.flag("multiline", n->multiline));
      // Code spans also get the src member of the plain kinds below.
      [[fallthrough]];
    case inlText:
    case inlHTML:
      m.push_back(j.str("src", std::string(n->src())));
      break;
    case inlAutolink:
      m.push_back(j.str("src", std::string(n->src())));
      m.push_back(j.str("dest", std::string(n->destRaw())));
      break;
    case inlEmph:
    case inlStrong:
    case inlStrike:
      // marker is the delimiter character and n its count; the tests show "~~b~~" giving marker
      // "~" and n 2.
      m.push_back(j.str("marker", std::string(1, static_cast<char>(n->marker))));
      m.push_back(j.num("n", n->n));
      m.push_back(children());
      break;
    case inlLink:
    case inlImage:
      m.push_back(j.str("dest", std::string(n->destRaw())));
      m.push_back(j.str("title", std::string(n->titleRaw())));
      m.push_back(j.str("tail", std::string(n->tailSrc())));
      m.push_back(children());
      break;
    case inlHardBreak:
      m.push_back(j.num("n", n->n));
      break;
    case inlSoftBreak:
      break;
  }
  j.object(std::move(m));
}

void writeInlines(jsonOut& j, inlList nodes) {
  j.array(nodes, [&j](const inl* n) { writeInline(j, n); });
}

std::expected<std::string, int> readInline(std::vector<std::string> args, const io& s, bool* cell) {
  // Only the first "--cell" is removed, anywhere in the list; a second one stays and counts as a
  // file argument.
  auto flag = std::find(args.begin(), args.end(), "--cell");
  *cell = flag != args.end();
  if (*cell) args.erase(flag);
  return readInput(args, s);
}

int print(const io& s, std::string text) {
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), s.out);
  return 0;
}

int runInlines(const std::vector<std::string>& args, const io& s) {
  bool cell;
  std::expected<std::string, int> text = readInline(args, s, &cell);
  // readInput has already printed the error, so only its status is returned.
  if (!text) return text.error();
  inlTree t = ParseInline(*text, cell);
  jsonOut j(s.out);
  writeInlines(j, t.nodes());
  j.finish();
  return 0;
}

}  // namespace quillmd
