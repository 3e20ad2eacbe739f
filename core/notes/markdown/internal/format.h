// The two ways Format proves a note's canonical form, apart so that tests can
// hold one against the other. Both take a note with LF line ends and no
// front matter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

}  // namespace quill::markdown
