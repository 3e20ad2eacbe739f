// Prints the headings of the note on standard input, one a line as
// "LEVEL TEXT", then the identity base32 form of the first heading's text:
// enough to show that the parser and a vocabulary package link and run.
#include <iostream>
#include <iterator>
#include <string>

#include "core/identity/base32.h"
#include "core/notes/markdown/markdown.h"

namespace md = quill::markdown;

static void headings(const md::node& n, std::string& first) {
  if (n.kind == md::kindHeading) {
    std::string text(n.lines.empty() ? std::string_view() : n.lines[0]);
    std::cout << n.level << ' ' << text << '\n';
    if (first.empty()) first = text;
  }
  for (const auto& kid : n.kids) headings(*kid, first);
}

int main() {
  std::string note(std::istreambuf_iterator<char>(std::cin), {});
  md::Document doc = md::Parse(std::move(note));
  std::string first;
  headings(*doc.root, first);
  std::cout << quill::identity::kBase32.Encode(first) << '\n';
}
