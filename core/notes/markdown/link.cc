// Inline links and images: a "]" closes the most recent "[" or "![" when a
// parenthesised destination and optional title follow it directly. Links may
// not contain links: forming one makes the link openers below it inactive
// (linkFloor), while image openers stay active.
#include "core/notes/markdown/internal/inline.h"
#include "core/notes/markdown/internal/inlparser.h"
#include "core/notes/markdown/internal/linkscan.h"

namespace quill::markdown {

std::optional<linkTail> parseLinkTail(std::string_view input, size_t open) {
  size_t i = skipSpNl(input, open + 1);
  if (i >= input.size()) return std::nullopt;
  if (input[i] == ')') return linkTail{i + 1, {}, {}};
  std::optional<size_t> e = parseLinkDest(input, i);
  if (!e || *e <= i) return std::nullopt;
  linkTail t{0, input.substr(i, *e - i), {}};
  size_t j = skipSpNl(input, *e);
  if (j > *e && j < input.size()) {
    if (std::optional<size_t> end = parseLinkTitle(input, j)) {
      t.title = input.substr(j + 1, *end - j - 2);
      j = skipSpNl(input, *end);
    }
  }
  if (j >= input.size() || input[j] != ')') return std::nullopt;
  t.end = j + 1;
  return t;
}

void inlParser::popBracket() {
  brackets.pop_back();
  if (brackets.size() < linkFloor) linkFloor = brackets.size();
}

size_t inlParser::closeBracket() {
  size_t at = pos;
  pos++;
  if (brackets.empty()) return at;
  bracket top = brackets.back();
  if (!top.image && top.idx < linkFloor) {
    popBracket();
    return at;
  }
  std::optional<linkTail> tail;
  if (at + 1 < input.size() && input[at + 1] == '(') tail = parseLinkTail(input, at + 1);
  popBracket();
  if (!tail) return at;

  processEmphasis(top.prevDelim);
  inl* link = newNode(top.image ? inlImage : inlLink);
  link->aux = store.newAux();
  link->aux->dest = tail->dest;
  link->aux->title = tail->title;
  link->aux->tail = input.substr(at + 1, tail->end - at - 1);
  inl* opener = top.node;
  if (opener->next)
    adopt(link, opener->next, root->last);
  else
    adopt(link, nullptr, nullptr);
  insertAfter(opener, link);
  unlink(opener);
  if (!top.image) linkFloor = brackets.size();
  pos = tail->end;
  return pos;
}

}  // namespace quill::markdown
