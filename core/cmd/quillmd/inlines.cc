#include <algorithm>

#include "core/cmd/quillmd/quillmd.h"
#include "core/notes/markdown/inline.h"

namespace quillmd {

using namespace quill::markdown;

const char* inlineKindName(inlKind k) {
  static const char* const names[] = {
      "text", "code",  "html", "autolink", "emph",       "strong",
      "strike", "link", "image", "hard_break", "soft_break",
  };
  return names[k];
}

static json::Value nodeJSON(const inl* n) {
  json::Object o{{"kind", inlineKindName(n->kind)}};
  switch (n->kind) {
    case inlCode:
      o["code"] = n->codeText();
      o["multiline"] = n->multiline;
      [[fallthrough]];
    case inlText:
    case inlHTML:
      o["src"] = n->src;
      break;
    case inlAutolink:
      o["src"] = n->src;
      o["dest"] = n->destRaw();
      break;
    case inlEmph:
    case inlStrong:
    case inlStrike:
      o["marker"] = std::string(1, static_cast<char>(n->marker));
      o["n"] = int{n->n};
      o["children"] = inlineJSON(n->kids);
      break;
    case inlLink:
    case inlImage:
      o["dest"] = n->destRaw();
      o["title"] = n->titleRaw();
      o["tail"] = n->tailSrc();
      o["children"] = inlineJSON(n->kids);
      break;
    case inlHardBreak:
      o["n"] = int{n->n};
      break;
    case inlSoftBreak:
      break;
  }
  return o;
}

json::Value inlineJSON(std::span<inl* const> nodes) {
  json::Array a;
  a.reserve(nodes.size());
  for (const inl* n : nodes) a.push_back(nodeJSON(n));
  return a;
}

std::expected<std::string, int> readInline(std::vector<std::string> args, const io& s,
                                           bool* cell) {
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
  if (!text) return text.error();
  inlTree t = parseInlines(*text, cell);
  return print(s, json::write(inlineJSON(t.nodes())));
}

}  // namespace quillmd
