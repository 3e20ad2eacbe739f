// The parsers the Markdown benchmarks measure against, each run as a full
// parse that builds nothing for the caller: cmark's document tree, freed at
// once, and md4c's parse with callbacks that do nothing.
#pragma once

#include <cmark.h>
#include <md4c.h>

#include <string_view>

namespace peers {

inline void cmarkParse(std::string_view text) {
  cmark_node_free(cmark_parse_document(text.data(), text.size(), CMARK_OPT_DEFAULT));
}

inline int mdNoBlock(MD_BLOCKTYPE, void*, void*) { return 0; }
inline int mdNoSpan(MD_SPANTYPE, void*, void*) { return 0; }
inline int mdNoText(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) { return 0; }

// md4c with the GitHub dialect (tables, strikethrough, task lists), the
// nearest to the notes dialect.
inline void md4cParse(std::string_view text) {
  MD_PARSER p{};
  p.flags = MD_DIALECT_GITHUB;
  p.enter_block = mdNoBlock;
  p.leave_block = mdNoBlock;
  p.enter_span = mdNoSpan;
  p.leave_span = mdNoSpan;
  p.text = mdNoText;
  md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &p, nullptr);
}

}  // namespace peers
