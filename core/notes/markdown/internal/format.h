// The canonical writer's pieces that Format is built from, apart so that
// tests and the fuzzers can hold them against each other: the two ways
// Format proves a note's canonical form (both take a note with LF line ends
// and no front matter), the comparison of meaning that proves it, and the
// canonical lines of one block.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/notes/markdown/markdown.h"

namespace quill::markdown {

// Block by block: one canonical write; only the runs of top-level blocks
// that changed are parsed again, each widened to boundaries that no block
// can cross, and each must mean what it meant and be its own canonical
// form. Nothing when a run fails that proof (a block that must keep its
// source lines, blocks that merge or split): only the whole-note passes can
// tell then.
std::optional<std::string> formatProvenByBlocks(std::string_view text);

// By passes over the whole note: the first writes it, putting back the
// source lines of top-level blocks that do not come back the same, and a
// second must change nothing, or the note keeps its text.
std::string formatByWholePasses(std::string_view text);

// Whether two block trees mean the same: equal in every field but
// presentation. Ignored: line numbers, list markers and their spacing (the
// digits of items and the delimiter character), fence characters, lengths and
// offsets, fenced versus indented code, setext versus ATX, HTML start types,
// and how paragraph, heading and table text is typed as long as its inline
// tree has the same InlineDump. Kept exactly: kinds and the shape of the
// tree, heading levels, list ordered, start and tight, item task, code
// content and info, table alignments and cell counts, and the lines of HTML
// and verbatim blocks.
bool sameMeaning(const node& a, const node& b);

// The block n in canonical form, without the prefixes of its containers. A
// list right after a list of its kind comes with the other marker, so the
// lines keep the two apart:
//
//   canonLines(*Parse("- a\n\n\n* b\n").root);  // "- a", "", "* b"
std::vector<std::string> canonLines(const node& n);

}  // namespace quill::markdown
