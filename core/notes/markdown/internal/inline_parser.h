// Internal to the inline level: the state of one inline parse. The parse
// runs in four phases over one flat array of marks, and makes the nodes only
// in the last:
//
//   scan     (inline_scan.cc)      one pass over the bytes: every byte that
//                                  may matter becomes a mark (delimiter runs,
//                                  brackets, code spans, "<" constructs, line
//                                  breaks); a "]" is decided on the spot
//                                  (inline_link.cc), since the scan goes on
//                                  after its link, and the emphasis inside a
//                                  link is resolved then;
//   resolve  (inline_emphasis.cc)  the runs left are matched into emphasis;
//   shape    (inline_build.cc)     how many children each container gets,
//                                  and whether anything nests too deep;
//   build    (inline_build.cc)     each node made once, in its place in the
//                                  tree.
//
// parseOnce (inline_scan.cc) calls them in this order.
//
// The text between two marks is a text node; a mark never overlaps another.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/notes/markdown/internal/inline.h"
#include "core/notes/markdown/internal/store_records.h"
#include "core/notes/markdown/internal/work.h"

namespace quill::markdown {

// Offsets into the inline text, and indices of marks and matches. Inline
// text of 4 GiB or more is read as one text node.
using offset = uint32_t;
constexpr uint32_t none = UINT32_MAX;

enum markKind : uint8_t {
  markRun,        // '*', '_' or '~' that may open or close
  markOpen,       // "[" or "![" that made no link: a text node of its own
  markLink,       // "[" or "![" that opened a link or image
  markClose,      // "](...)", the end of that link
  markSplit,      // a "]" that closed nothing: text ends before it
  markCode,       // a code span, both backtick runs included
  markHTML,       // raw HTML
  markAutolink,   // "<scheme:...>"
  markMail,       // "<address@host>"
  markSoftBreak,  // from the trailing blanks of a line to the next line's text
  markHardBreak,
};

struct mark {
  offset beg;  // the bytes [beg, end) of the input
  offset end;
  markKind kind;
  uint8_t delim;  // run: '*', '_' or '~'; open and link: '!' for an image;
                  // hard break: '\\' or ' ', what made it
  bool canOpen;   // run
  bool canClose;  // run
  union {
    uint32_t unmatched;  // run: its characters no match has taken yet
    uint32_t kids;       // link: its children, once shaped
  };
  // run: its neighbours on the list of runs that may still match.
  uint32_t prev;
  uint32_t next;
  uint32_t closes;  // run: emphasis containers that end at it
  // Where more of the mark is kept, in the list of its kind; a mark is of
  // one kind only, so the two indices share their place.
  union {
    uint32_t outermost;  // run: its last match, the outermost container it opens; none without
    uint32_t link;       // link: its texts' place in inlScratch::links
  };

  offset length() const { return end - beg; }
};
// A chunk of marks fills a huge page exactly: a field more would spill it.
static_assert(sizeof(mark) * records<mark>::chunkSize == pages::hugePage);

// An emphasis container: characters used from its opener and its closer.
struct match {
  uint32_t use;    // characters from each: 1 or 2 ('~': the run's length)
  uint32_t inner;  // the same opener's match just inside this one, or none
  uint32_t kids;   // its children, once shaped
};

// A "[" or "![" waiting for its "]".
struct bracket {
  uint32_t at;       // its mark
  uint32_t prevRun;  // the last run before it, or none
};

// The pieces of a parenthesised link tail "(dest 'title')".
struct linkTail {
  size_t end;  // just past the ")"
  std::string_view dest;
  std::string_view title;
};

// A tree of one text node: the whole input.
inlList wholeAsText(inlStore& store, std::string_view input);

// Parses "(...)" at open, the offset of a "(".
std::optional<linkTail> parseLinkTail(std::string_view input, size_t open);

// The working lists of inline parses that run one after another (the
// paragraphs of a note): used again, so that a parse allocates nothing of
// its own.
struct inlScratch {
  records<mark> marks;
  records<match> matches;
  records<bracket> brackets;
  std::vector<const inlAux*, pageAllocator<const inlAux*>> links;
  // Every backtick run as (length, start offset), ordered by length, then
  // offset: the runs of one length form one group.
  std::vector<std::pair<size_t, size_t>, pageAllocator<std::pair<size_t, size_t>>> tickRuns;
  // tickNext[g], for the first run g of a group: how far the search for
  // closing runs of that length has advanced (an index into tickRuns).
  std::vector<size_t, pageAllocator<size_t>> tickNext;
};

// What opens a container: the emphasis of a match, or a link.
struct opening {
  inlKind kind;
  uint8_t marker;
  int8_t n;
  const inlAux* aux;
  uint32_t* kids;  // where shape counts its children
};

struct inlParser {
  std::string_view input;
  size_t pos = 0;
  size_t textStart = 0;  // the end of the last mark
  bool flat;             // emphasis, links and images switched off
  bool cell;             // table-cell mode: "\|" in a code span is "|"
  inlScratch& scratch;
  records<mark>& marks;
  uint32_t firstRun = none;  // the list of runs that may still match
  uint32_t lastRun = none;
  size_t linkFloor = 0;  // link openers below this bracket are inactive
  bool ticksBuilt = false;
  bool noCommentEnd = false;
  bool noPIEnd = false;
  bool noCDATAEnd = false;
  bool noDeclEnd = false;
  inlStore& store;  // where the nodes go; it outlives the parser

  // Takes the scratch lists empty, and gives back those of a long text when
  // it is done.
  inlParser(inlStore& store, inlScratch& scratch, std::string_view input, bool cell, bool flat);
  ~inlParser();
  inlParser(const inlParser&) = delete;
  inlParser& operator=(const inlParser&) = delete;

  // Scan: plain text is skipped, and each special byte goes to its handler,
  // which moves pos and adds the marks it found.
  void scan();
  void handleNewline();
  void handleBackslash();
  void handleBacktick();
  void handleDelimRun();
  void handleOpenBracket();
  void handleBang();
  void handleCloseBracket();
  void handleLeftAngle();
  uint32_t addMark(markKind kind, size_t beg, size_t end, uint8_t delim = 0) {
    work::count(work::marks);
    uint32_t i = marks.push(mark{static_cast<offset>(beg),
                                 static_cast<offset>(end),
                                 kind,
                                 delim,
                                 false,
                                 false,
                                 {0},
                                 none,
                                 none,
                                 0,
                                 {none}});
    textStart = end;
    return i;
  }

  // Code spans.
  void buildTicks();
  std::optional<size_t> findTickClose(size_t k, size_t from);

  // Autolinks and raw HTML (inline_autolink.cc): the kind of the construct that
  // starts at the "<" at pos and the offset just past it; length 0 when
  // none does.
  struct angled {
    size_t end;
    markKind kind;
  };
  angled angle(size_t at);

  // Links and images (inline_link.cc): decides the "]" at pos.
  void closeBracket();

  // Resolve (inline_emphasis.cc): matches the runs after bottom on the list
  // (all when it is none), then takes them all off it.
  void resolveEmphasis(uint32_t bottom);
  void unlistRun(uint32_t r);

  // Shape (inline_build.cc): counts the children of every container into its
  // match or link mark; returns the number of top-level nodes, or nothing
  // when containers nest deeper than maxInlineDepth.
  std::optional<uint32_t> shape();
  // Build (inline_build.cc): the tree of the top nodes that shape counted.
  inlList build(uint32_t top);
  // Both walk the marks as the tree they stand for.
  template <class Visit>
  bool walk(Visit& v);
  opening openingOf(uint32_t at, const mark& run);
};

}  // namespace quill::markdown
