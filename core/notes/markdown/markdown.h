// Markdown for notes: what a note editor or indexer calls. Parse turns a
// note's text into its block tree (quotes, lists, paragraphs, headings, code,
// HTML, tables, blocks kept verbatim); paragraph, heading and table cell text
// stays raw for the inline level. Parsing never fails: every byte sequence
// gives a tree.
//
//   quill::markdown::Document d = quill::markdown::Parse(noteText);
//   for (const auto& block : d.root->kids) ...
#pragma once

#include <memory>
#include <string>

#include "core/notes/markdown/block.h"

namespace quill::markdown {

// A parsed note. The tree's line texts are views into text, so the two travel
// together; text is held on the heap so that moving a Document keeps them
// valid.
struct Document {
  std::unique_ptr<const std::string> text;  // the input, line ends reduced to LF
  std::unique_ptr<node> root;               // kindDocument; every block closed
};

// Parses a note. Each CR LF pair is read as LF first (a lone CR stays an
// ordinary byte), so notes written on Windows give the same tree.
Document Parse(std::string text);

}  // namespace quill::markdown
