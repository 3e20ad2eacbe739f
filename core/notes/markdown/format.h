// The canonical writer for whole notes: Format gives a note in one canonical
// form, so that the same note typed two ways is stored and synced as the same
// bytes, and proves that the form means the same by parsing it again.
//
// The canonical form, block by block:
//
//   Typed                      Written
//   Title\n=====               # Title
//   * a\n* b                   - a\n- b
//   3) x\n7) y                 3. x\n4. y
//   ~~~ js\ncode\n~~~          ```js\ncode\n```
//       indented code          ```\nindented code\n```
//   ***                        ---
//   >quote                     > quote
//   |a|bb|\n|-|:-:|            | a   | bb  |\n| --- | :-: |
//   _a_ and b  \nc            *a* and b\\nc   (canonInline)
//
// - Headings are ATX ("#" to "######", one space, the text; a closing "#"
//   only when the text itself ends in a run of "#" that would be read as
//   one).
// - Bullet lists use "-", ordered lists "." and the numbers start, start+1,
//   ...; a list right after a list of the same kind is written with the
//   other marker ("*" or ")"), so that the two stay two lists. Item content
//   is indented by the marker's width plus one. Tight lists stay tight, loose
//   lists get one blank line between items and between the blocks of an
//   item.
// - Code is fenced with backticks, the fence one longer than the longest
//   backtick run inside (at least three); with tildes when the info string
//   holds a backtick. Content and info are kept byte for byte.
// - Thematic breaks are "---"; block quotes prefix "> " (">" on an empty
//   line).
// - Tables get one space inside each pipe and every column padded to its
//   widest cell in display width (East Asian wide characters count two);
//   delimiter cells are "---", ":--", "--:" or ":-:" stretched to the width.
// - Paragraph, heading and cell text goes through canonInline (cells in cell
//   mode).
// - HTML blocks, footnote definitions, math, colon fences and link reference
//   definitions are written as the parser stored them: byte for byte, only
//   their container prefixes renewed.
// - One blank line between blocks, no blank line at the start, exactly one
//   line end at the end (the empty note stays empty). Line ends are LF, or CR
//   LF when the note's first line ends in CR LF (or when a line's own text
//   ends in CR, which a reading keeps only before CR LF).
//
// The whole output is parsed again and compared with the note (sameMeaning).
// A top-level block whose canonical form does not come back the same keeps
// its source lines; if that does not settle it after a few rounds, or if
// formatting the result would change it again, the note comes back as it was
// typed. So Format never changes what a note means,
// Format(Format(x)) == Format(x) for every x, and a canonical note comes back
// byte for byte.
//
//   std::string out = quill::markdown::Format("Title\n=====\n* a\n");
//   // out == "# Title\n\n- a\n"
#pragma once

#include <string>
#include <string_view>

#include "core/notes/markdown/block.h"

namespace quill::markdown {

// The note text in canonical form (each CR LF pair is read as LF first, as
// Parse does). Never fails; every byte sequence formats.
std::string Format(std::string_view text);

// Whether two block trees mean the same: equal in every field but
// presentation. Ignored: line numbers, list markers and their spacing (the
// digits of items and the delimiter character), fence characters, lengths and
// offsets, fenced versus indented code, setext versus ATX, HTML start types,
// and how paragraph, heading and table text is typed as long as its inline
// tree has the same structural dump (dumpInl). Kept exactly: kinds and the
// shape of the tree, heading levels, list ordered, start and tight, item
// task, code content and info, table alignments and cell counts, and the
// lines of HTML and verbatim blocks.
bool sameMeaning(const node& a, const node& b);

}  // namespace quill::markdown
