// Prints the headings of the note on standard input, one a line as
// "LEVEL TEXT", then how many emphasis nodes its inline trees hold, then the
// identity base32 form of the first heading's text: enough to show that the
// parser, with its walk and inline trees, and a vocabulary package link and
// run from the installed headers alone.
#include <iostream>
#include <iterator>
#include <string>

#include "core/identity/base32.h"
#include "core/notes/markdown/markdown.h"

namespace md = quill::markdown;

namespace {

struct survey {
  std::string first;
  int emphasis = 0;

  void operator()(const md::node& b) {
    if (b.kind != md::kindHeading) return;
    std::string text(b.lines[0]);
    std::cout << b.level << ' ' << text << '\n';
    if (first.empty()) first = text;
  }
  void operator()(const md::inl& i) { emphasis += i.kind == md::inlEmph; }
};

}  // namespace

int main() {
  std::string note(std::istreambuf_iterator<char>(std::cin), {});
  md::Document doc = md::Parse(std::move(note));
  survey s;
  md::Walk(*doc.root, s);
  std::cout << "emphasis " << s.emphasis << '\n';
  std::cout << quill::identity::kBase32.Encode(s.first) << '\n';
}
