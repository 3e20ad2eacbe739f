// The block parser's closing work: what a list, an item or a paragraph
// learns only once it has taken its last line (tight or loose, a task
// marker, the link reference definitions at a paragraph's start).
#include "core/notes/markdown/internal/block_close.h"
#include "core/notes/markdown/internal/block_refdef.h"

#include "core/notes/markdown/internal/format_inline.h"
#include "core/notes/markdown/internal/inline.h"
#include "core/notes/markdown/internal/work.h"

namespace quill::markdown {

bool endsWithBlankLine(const node* n) {
  while (n) {
    if (blockStore::work(n).lastLineBlank) return true;
    if (n->kind != kindList && n->kind != kindItem) return false;
    n = n->lastChild();
  }
  return false;
}

void finalizeList(node* list) {
  for (size_t i = 0; i < list->kids.size(); i++) {
    const node* item = list->kids[i];
    bool lastItem = i + 1 == list->kids.size();
    if (!lastItem && endsWithBlankLine(item)) {
      list->tight = false;
      return;
    }
    for (size_t j = 0; j < item->kids.size(); j++) {
      work::count(work::closings);
      bool lastChild = j + 1 == item->kids.size();
      if (endsWithBlankLine(item->kids[j]) && (!lastItem || !lastChild)) {
        list->tight = false;
        return;
      }
    }
  }
}

void finalizeItem(parser& p, node* item) {
  if (item->kids.empty()) return;
  node* para = item->kids.front();
  if (para->kind != kindParagraph || para->lines.empty()) return;
  std::string_view l = para->lines.front();
  if (l.size() < 5 || l[0] != '[' || l[2] != ']' || !isSpaceTab(l[3])) return;
  std::string_view marker;
  if (l[1] == ' ') {
    marker = "[ ] ";
  } else if (l[1] == 'x' || l[1] == 'X') {
    marker = "[x] ";
  } else {
    return;
  }
  std::string_view body = trimLeftST(l.substr(4));
  if (body.empty()) return;
  item->task = l[1] == ' ' ? taskOpen : taskDone;
  // The usual spelling "[ ] body" / "[x] body" is the line itself: no copy.
  if (l.substr(0, 4) == marker && body.data() == l.data() + 4) return;
  std::string text(marker);
  text.append(body);
  blockStore::entries(para->lines).front() = p.own(text);
}

void setDefLines(const std::vector<node*>& defs, int64_t first) {
  int64_t last = first - 1;
  for (node* d : defs) d->endLine = last += static_cast<int64_t>(d->lines.size());
}

bool startsAsParagraph(std::string_view text, int64_t depth) {
  blockTree doc = parseBlocks(text, depth);
  return doc->kids.size() == 1 && doc->kids[0]->kind == kindParagraph;
}

std::string canonFirstLine(lineSpan lines) {
  std::string buf;
  std::string canon = canonInline(inlineText(lines, buf), false);
  size_t lf = canon.find('\n');
  if (lf != std::string::npos) canon.resize(lf);
  return canon;
}

// Definitions are split off only when the text after them still reads as a
// paragraph in canonical inline form; otherwise (say the rest would start a
// list) they stay part of the paragraph's text.
void finalizePara(parser& p, node* para) {
  refDefs split = extractRefDefs(p.store, para->lines);
  if (split.defs.empty()) return;
  if (!split.rest.empty() && !startsAsParagraph(canonFirstLine(split.rest), para->depth)) return;

  setDefLines(split.defs, para->endLine - static_cast<int64_t>(para->lines.size()) + 1);
  node* parent = para->parent;
  seq<node*>& kids = parent->kids;
  size_t i = kids.size();
  while (i > 0 && kids[i - 1] != para) {
    work::count(work::closings);
    i--;
  }
  if (i == 0) return;
  std::vector<node*> replacement = std::move(split.defs);
  // With no lines left the paragraph goes; otherwise it keeps the rest.
  if (!split.rest.empty()) {
    blockStore::dropFront(para->lines, para->lines.size() - split.rest.size());
    replacement.push_back(para);
  }
  for (node* n : replacement) {
    n->parent = parent;
    n->depth = parent->depth;
  }
  p.store.splice(kids, i - 1, 1, std::span<node* const>(replacement));
}

}  // namespace quill::markdown
