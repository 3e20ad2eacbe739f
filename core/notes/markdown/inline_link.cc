// Inline links and images: a "]" closes the most recent "[" or "![" when a
// parenthesised destination and optional title follow it directly. Links may
// not contain links: forming one makes the link openers below it inactive
// (linkFloor), while image openers stay active.
#include <algorithm>

#include "core/notes/markdown/internal/inline.h"
#include "core/notes/markdown/internal/inline_linkscan.h"
#include "core/notes/markdown/internal/inline_parser.h"
#include "core/notes/markdown/internal/work.h"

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

// A "]" closes the most recent bracket when a link tail follows it; the
// runs inside are resolved then, so that they never pair with runs outside.
// A "]" that closes nothing ends the text before it.
void inlParser::closeBracket() {
  size_t at = pos;
  pos++;
  work::count(work::brackets);
  records<bracket>& brackets = scratch.brackets;
  if (brackets.empty()) {
    addMark(markSplit, at, at);
    return;
  }
  bracket top = brackets.back();
  brackets.pop_back();
  mark& opener = marks[top.at];
  bool image = opener.delim == '!';
  // A link opener below the floor would put a link in a link.
  bool active = image || brackets.size() >= linkFloor;
  linkFloor = std::min(linkFloor, brackets.size());
  std::optional<linkTail> tail;
  if (active && at + 1 < input.size() && input[at + 1] == '(') tail = parseLinkTail(input, at + 1);
  if (!tail) {
    addMark(markSplit, at, at);
    return;
  }

  resolveEmphasis(top.prevRun);
  inlAux* aux = store.newAux();
  aux->dest = tail->dest;
  aux->title = tail->title;
  aux->tail = input.substr(at + 1, tail->end - at - 1);
  opener.kind = markLink;
  opener.link = static_cast<uint32_t>(scratch.links.size());
  scratch.links.push_back(aux);
  addMark(markClose, at, tail->end);
  if (!image) linkFloor = brackets.size();
  pos = tail->end;
}

}  // namespace quill::markdown
