// Generated Markdown inputs for the benchmarks and the old-against-new check
// (scripts/bench-hostile, scripts/diff-trees):
//
//   markdown_gen note SEED [K]        note K (from 0) of seed SEED, as the property tests make it
//   markdown_gen notes SEED N DIR     notes 0 to N-1 of seed SEED, as DIR/K.md
//   markdown_gen inline SEED [K]      inline text K (from 0) of seed SEED
//   markdown_gen inlines SEED N DIR   inline texts 0 to N-1 of seed SEED, as DIR/K.md
//   markdown_gen shapes               the hostile shapes, one "ID<TAB>description" a line
//   markdown_gen shape ID BYTES       that shape at about BYTES bytes
//
// One item goes to standard output. Status 2 on a usage error, 1 when a file
// cannot be written.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/notes/markdown/bench/shapes.h"
#include "fuzz/notegen.h"

namespace {

// Random inline texts: pieces the inline parser reads specially, drawn from a
// few alphabets at a time, so that pieces of one kind meet often. Most texts
// are short; one in ten nests emphasis, links and images 10 to 20 deep; one
// in two hundred is a line of more than 10,000 delimiter runs.
class inlineGen {
 public:
  explicit inlineGen(unsigned seed) : rng_(seed) {}

  std::string text() {
    int r = pick(1000);
    if (r < 5) return longRuns();
    if (r < 105) return nested();
    return mixed(1 + pick(40));
  }

 private:
  std::mt19937 rng_;

  enum alphabet {
    runs,
    letters,
    spaces,
    punct,
    invalid,
    brackets,
    code,
    html,
    escapes,
    breaks,
    count
  };

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(int percent) { return pick(100) < percent; }
  template <class T, size_t N>
  const T& oneOf(const T (&a)[N]) {
    return a[pick(N)];
  }

  std::string piece(alphabet a) {
    static const char* const letter[] = {"a", "b", "foo", "x1", "\xC3\xA9", "\xE6\x97\xA5"};
    // Space, U+00A0, U+3000, tab.
    static const char* const space[] = {" ", " ", "\xC2\xA0", "\xE3\x80\x80", "\t"};
    // U+201C, U+201D, U+00BF, U+2014 beside ASCII.
    static const char* const mark[] = {
        ".",        ",",           "!", "\"", "'", "(", ")", "-", "\xE2\x80\x9C", "\xE2\x80\x9D",
        "\xC2\xBF", "\xE2\x80\x94"};
    // Stray continuation and lead bytes, truncated sequences, an overlong
    // form and an encoded surrogate.
    static const char* const bad[] = {"\xFF",         "\x80",     "\xC3",        "\xE2\x80",
                                      "\xF0\x9F\x98", "\xC0\xAF", "\xED\xA0\x80"};
    static const char* const bracket[] = {
        "[",      "]",      "](",           ")",       "![",         "[a]",
        "[]",     "[a](b)", "[a](b \"t\")", "![a](b)", "[a](<b c>)", "[a]( b 'c' )",
        "[a][b]", "[a][]",  "[^1]",         "(",       "\"t\"",      "[a](b (c))"};
    static const char* const tick[] = {"`", "``", "```", "`a`", "`` a ` ``", "` `", "`\n`"};
    static const char* const tag[] = {"<",      ">",       "<http://a.b/c>", "<a@b.c>",
                                      "<span>", "</span>", "<a href=\"x\">", "<!-- c -->",
                                      "<!--",   "-->",     "<?p ?>",         "<![CDATA[x]]>",
                                      "<!X y>", "<br/>",   "http://x.y",     "www.a.b",
                                      "a@b.c",  "<b\nc>"};
    static const char* const escape[] = {"\\",    "\\*",   "\\[",    "\\`",    "\\<", "\\_",
                                         "&amp;", "&#42;", "&quot;", "&nbsp;", "&x"};
    static const char* const lineEnd[] = {"\n", "  \n", "\\\n", "   \n", "  "};
    switch (a) {
      case runs:
        return std::string(1 + pick(4), "*_~"[pick(3)]);
      case letters:
        return oneOf(letter);
      case spaces:
        return oneOf(space);
      case punct:
        return oneOf(mark);
      case invalid:
        return oneOf(bad);
      case brackets:
        return oneOf(bracket);
      case code:
        return oneOf(tick);
      case html:
        return oneOf(tag);
      case escapes:
        return oneOf(escape);
      case breaks:
        return oneOf(lineEnd);
      case count:
        break;
    }
    return {};
  }

  // n pieces from a random few alphabets; delimiter runs and letters are in
  // most of them, since most of the parser's work is deciding runs.
  std::string mixed(int n) {
    std::vector<alphabet> from;
    for (int a = 0; a < count; a++)
      if (chance(a == runs || a == letters ? 80 : 35)) from.push_back(static_cast<alphabet>(a));
    if (from.empty()) from.push_back(runs);
    std::string out;
    for (int i = 0; i < n; i++) out += piece(from[pick(static_cast<int>(from.size()))]);
    return out;
  }

  // Emphasis, strikethrough, links and images around each other 10 to 20
  // deep; now and then a level loses its opener or its closer, or gains
  // words and spaces beside its delimiters.
  std::string nested() {
    static const char* const wraps[][2] = {
        {"*", "*"},   {"**", "**"},  {"_", "_"},     {"__", "__"},        {"~", "~"},
        {"~~", "~~"}, {"[", "](u)"}, {"![", "](u)"}, {"[", "](u \"t\")"}, {"[", "]"}};
    std::string out = mixed(1 + pick(5));
    int depth = 10 + pick(11);
    for (int i = 0; i < depth; i++) {
      const auto& w = oneOf(wraps);
      std::string open = w[0], close = w[1];
      if (chance(8)) open.clear();
      if (chance(8)) close.clear();
      if (chance(20)) open += piece(chance(50) ? spaces : letters);
      if (chance(20)) close = piece(chance(50) ? spaces : punct) + close;
      out = open + out + close;
      if (chance(15)) out += piece(letters);
    }
    return out;
  }

  // One line of 10,000 to 30,000 delimiter runs among words, spaces,
  // punctuation and, sometimes, brackets.
  std::string longRuns() {
    int n = 10000 + pick(20001);
    bool withBrackets = chance(30);
    std::string out;
    for (int i = 0; i < n; i++) {
      out += piece(runs);
      int r = pick(10);
      if (r < 4)
        out += piece(letters);
      else if (r < 6)
        out += piece(spaces);
      else if (r < 8)
        out += piece(punct);
      else if (r == 8 && withBrackets)
        out += piece(brackets);
    }
    return out;
  }
};

int usage() {
  std::fprintf(stderr,
               "usage: markdown_gen note|inline SEED [K]\n"
               "       markdown_gen notes|inlines SEED N DIR\n"
               "       markdown_gen shapes\n"
               "       markdown_gen shape ID BYTES\n");
  return 2;
}

bool number(const char* s, unsigned long& out) {
  const char* end = s + std::strlen(s);
  auto [p, ec] = std::from_chars(s, end, out);
  return ec == std::errc() && p == end && p != s;
}

void put(const std::string& s) { std::fwrite(s.data(), 1, s.size(), stdout); }

// Item k of a generator that makes one item per call, from its first.
template <class Gen, class Make>
std::string nth(Gen gen, unsigned long k, Make make) {
  for (unsigned long i = 0; i < k; i++) make(gen);
  return make(gen);
}

template <class Gen, class Make>
int writeAll(Gen gen, unsigned long n, const std::string& dir, Make make) {
  for (unsigned long i = 0; i < n; i++) {
    std::string path = dir + "/" + std::to_string(i) + ".md";
    std::ofstream f(path, std::ios::binary);
    std::string s = make(gen);
    if (!f.write(s.data(), static_cast<std::streamsize>(s.size()))) {
      std::fprintf(stderr, "markdown_gen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

const std::span<const bench::shape> shapeLists[] = {bench::inlineShapes, bench::noteShapes};

const bench::shape* findShape(std::string_view id) {
  for (auto list : shapeLists)
    for (const bench::shape& s : list)
      if (id == s.id) return &s;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string_view mode = argv[1];
  auto note = [](quill::markdown::grammar& g) { return g.document(); };
  auto inlineText = [](inlineGen& g) { return g.text(); };
  unsigned long seed = 0, k = 0, n = 0;
  if ((mode == "note" || mode == "inline") && (argc == 3 || argc == 4) && number(argv[2], seed) &&
      (argc == 3 || number(argv[3], k))) {
    unsigned s = static_cast<unsigned>(seed);
    put(mode == "note" ? nth(quill::markdown::grammar(s), k, note)
                       : nth(inlineGen(s), k, inlineText));
    return 0;
  }
  if ((mode == "notes" || mode == "inlines") && argc == 5 && number(argv[2], seed) &&
      number(argv[3], n)) {
    unsigned s = static_cast<unsigned>(seed);
    return mode == "notes" ? writeAll(quill::markdown::grammar(s), n, argv[4], note)
                           : writeAll(inlineGen(s), n, argv[4], inlineText);
  }
  if (mode == "shapes" && argc == 2) {
    for (auto list : shapeLists)
      for (const bench::shape& s : list) std::printf("%s\t%s\n", s.id, s.name);
    return 0;
  }
  if (mode == "shape" && argc == 4 && number(argv[3], n)) {
    const bench::shape* s = findShape(argv[2]);
    if (!s) {
      std::fprintf(stderr, "markdown_gen: no shape %s\n", argv[2]);
      return 2;
    }
    put(bench::makeAbout(*s, n));
    return 0;
  }
  return usage();
}
