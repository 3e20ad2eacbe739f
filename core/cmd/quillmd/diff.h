// What `quillmd fmt -d` shows of a note that is not canonical: a unified
// diff from the note to its canonical form, line for line what `diff -u`
// prints, so that it reads as people expect and `patch` applies it.
#pragma once

#include <string>
#include <string_view>

namespace quillmd {

// The unified diff from before to after: "--- a/PATH" and "+++ b/PATH"
// (for `patch -p1`), or "--- PATH" and "+++ PATH" when PATH is absolute
// ("/notes/x.md", "C:\notes\x.md"), as diff -u prints it, then hunks with
// three lines of context; empty when the texts are equal.
//
// Lines are bytes up to and including a line feed (a CR before it is part
// of the line); a last line without one is marked "\ No newline at end of
// file". The edit is a shortest one (Myers' algorithm) as long as finding
// it stays cheap; when the texts differ too much for that, as a note
// rewritten throughout, it may be longer than needed but is still exact,
// and the time stays near linear in the size of the texts.
std::string unifiedDiff(std::string_view path, std::string_view before, std::string_view after);

}  // namespace quillmd
