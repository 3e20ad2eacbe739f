/*
 * Tests for the note index. They build an `Index` either from fixture notes read off disk or from
 * inline text, then check what it records: links, anchors, footnotes, backlinks and the findings
 * of `Check`. `loadFixture` feeds `ReadNotes` results into an `Index`, and `show` flattens
 * findings into "path:line:column: message" lines so whole lists compare as one string.
 * `expectPositions` checks every recorded position and byte range against the raw text. The
 * hand-written, generated and corpus tests all reuse it. Corpus tests skip themselves when the
 * corpus file reads as empty.
 */
#include "core/notes/index/index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/notes/markdown/markdown.h"

namespace ix = quill::noteindex;
namespace md = quill::markdown;

namespace {

// The test-data root comes from a build macro. Link targets that are not indexed notes are looked
// up under this folder.
const std::filesystem::path fixture = std::filesystem::path(QUILL_INDEX_TESTDATA) / "ws";
// Index order follows this list, so `plans/q3.md` is `Notes()[1]`, which `UpdateReplacesOneNote`
// relies on.
const std::vector<std::string> fixtureNotes = {"README.md", "plans/q3.md", "plans/q3_x.md",
                                               "notes with spaces.md"};

// An unreadable note records a nonfatal failure and is dropped, so the index is still built from
// the notes that were read.
ix::Index loadFixture() {
  std::vector<ix::noteText> notes;
  for (auto& n : ix::ReadNotes(fixture, fixtureNotes)) {
    EXPECT_TRUE(n.has_value());
    if (n) notes.push_back(std::move(*n));
  }
  return ix::Index(std::move(notes));
}

// Every finding ends in a newline and none means "", so a mismatch shows all lines at once.
std::string show(const std::vector<ix::finding>& fs) {
  std::string out;
  for (const ix::finding& f : fs)
    out += f.path + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": " +
           f.message + "\n";
  return out;
}

// The lookup reports nothing at all on disk, yet `Check` finds no problem: both targets are
// indexed notes and the heading exists, so the lookup is not needed for them.
TEST(Index, ManualExample) {
  ix::Index index({{"README.md", "# Intro\n[plan](plans/q3.md#budget)\n"},
                   {"plans/q3.md", "# Budget\n"}});
  std::vector<ix::backlink> to = index.LinksTo("plans/q3.md", "budget");
  ASSERT_EQ(to.size(), 1u);
  EXPECT_EQ(to[0].from->path, "README.md");
  EXPECT_EQ(to[0].link->at.line, 2);
  EXPECT_TRUE(ix::Check(index, [](const std::string&) { return ix::entry::none; }).empty());
}

// Findings come out in line order, and in column order within a line, e.g. 12:8 before 12:32.
TEST(Index, FixtureFindings) {
  ix::Index index = loadFixture();
  // Everything else in the fixture is fine or not a link: links to folders,
  // a name with spaces percent-encoded, ?query, the second of two equal
  // headings, HTML anchors, escapes, external URLs and mailto:, links in
  // code, math, colon fences and raw HTML, an escaped "\[^x]", "#" and "#top".
  EXPECT_EQ(show(ix::Check(index, ix::DiskLookup(fixture))),
            "README.md:12:8: no such file or folder: plans/q4.md\n"
            "README.md:12:32: no anchor \"nope\" in plans/q3.md\n"
            "README.md:13:1: link climbs above the workspace root: ../../../../etc/passwd\n"
            "README.md:13:31: no anchor \"nowhere\" in this note\n"
            "README.md:13:49: no such file or folder: img/none.png\n"
            "README.md:15:18: no such file or folder: gone.md\n"
            "README.md:18:19: footnote [^missing] has no definition\n"
            "README.md:32:45: no such file or folder: gone-too.md\n"
            "README.md:33:1: footnote [^1] defined again (first on line 32)\n"
            "README.md:36:1: no such file or folder: gone-ref.md\n");
}

// The anchors of `plans/q3.md` are its heading slugs first, then the HTML ids.
TEST(Index, Entries) {
  ix::Index index = loadFixture();
  const ix::note* q3 = index.Find("plans/q3.md");
  ASSERT_TRUE(q3);
  std::vector<std::string> anchors;
  for (const ix::anchor& a : q3->anchors) anchors.push_back(a.name + (a.html ? " (html)" : ""));
  // A second "budget" heading is numbered "budget-1" rather than dropped.
  EXPECT_EQ(anchors, (std::vector<std::string>{"q3", "budget", "budget-1", "html-anchor (html)",
                                               "div-anchor (html)"}));
  EXPECT_EQ(q3->anchors[1].at, (ix::position{9, 3, 4}));

  const ix::note* readme = index.Find("README.md");
  ASSERT_TRUE(readme);
  struct want {
    std::string dest;
    ix::linkKind kind;
    ix::targetKind target;
    std::string path, fragment;
  };
  // Returns the first link whose destination matches the typed text exactly, or null.
  auto find = [&](std::string_view dest) -> const ix::link* {
    for (const ix::link& l : readme->links)
      if (l.dest == dest) return &l;
    return nullptr;
  };
  // `dest` keeps the typed form, while `path` is resolved. Percent escapes are decoded, "?raw=1"
  // and a trailing "/" are dropped, and "#workspace" resolves to the note itself. External and
  // above-root links keep an empty path.
  const want wants[] = {
      {"plans/q3.md#budget", ix::linkKind::link, ix::targetKind::local, "plans/q3.md", "budget"},
      {"notes%20with%20spaces.md", ix::linkKind::link, ix::targetKind::local,
       "notes with spaces.md", ""},
      {"plans/q3.md?raw=1#budget", ix::linkKind::link, ix::targetKind::local, "plans/q3.md",
       "budget"},
      {"plans/q3_x.md", ix::linkKind::link, ix::targetKind::local, "plans/q3_x.md", ""},
      {"plans/", ix::linkKind::link, ix::targetKind::local, "plans", ""},
      {"#workspace", ix::linkKind::link, ix::targetKind::local, "README.md", "workspace"},
      {"img/logo.png", ix::linkKind::image, ix::targetKind::local, "img/logo.png", ""},
      {"https://example.org", ix::linkKind::autolink, ix::targetKind::external, "", ""},
      {"mailto:me@example.org", ix::linkKind::autolink, ix::targetKind::external, "", ""},
      {"mailto:a@b.c", ix::linkKind::link, ix::targetKind::external, "", ""},
      {"../../../../etc/passwd", ix::linkKind::link, ix::targetKind::aboveRoot, "", ""},
      {"gone-ref.md", ix::linkKind::definition, ix::targetKind::local, "gone-ref.md", ""},
  };
  for (const want& w : wants) {
    const ix::link* l = find(w.dest);
    ASSERT_TRUE(l) << w.dest;
    EXPECT_EQ(l->kind, w.kind) << w.dest;
    EXPECT_EQ(l->target, w.target) << w.dest;
    EXPECT_EQ(l->path, w.path) << w.dest;
    EXPECT_EQ(l->fragment, w.fragment) << w.dest;
  }
  // This destination must not be recorded as a link at all.
  for (const char* notALink : {"nothere.md"}) EXPECT_FALSE(find(notALink)) << notALink;
  ASSERT_EQ(readme->footnoteRefs.size(), 2u);
  EXPECT_EQ(readme->footnoteRefs[0].label, "1");
  EXPECT_EQ(readme->footnoteRefs[0].at.line, 18);
  EXPECT_EQ(readme->footnoteRefs[0].at.column, 10);
}

// Every position points at the first byte of what it is the position of, in
// the text as given: a link's "[", "![" or "<", a footnote's "[^", an HTML
// anchor's value.
void expectPositions(const std::string& text, const ix::note& n) {
  // `starts[k]` is the byte offset where line k+1 begins. A text with no newline has just
  // `starts[0]` = 0.
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < text.size(); i++)
    if (text[i] == '\n') starts.push_back(i + 1);
  // The offset, line and column agree, within the text.
  auto expectValid = [&](const ix::position& at, std::string_view what) {
    ASSERT_GE(at.line, 1) << what;
    ASSERT_LE(static_cast<size_t>(at.line), starts.size()) << what;
    EXPECT_EQ(static_cast<size_t>(at.offset),
              starts[static_cast<size_t>(at.line - 1)] + at.column - 1)
        << what;
    // Here an offset may equal the text's size. Headings get the stricter check further down.
    ASSERT_LE(static_cast<size_t>(at.offset), text.size()) << what;
  };
  auto expectAt = [&](const ix::position& at, std::string_view want, std::string_view what) {
    expectValid(at, what);
    EXPECT_EQ(std::string_view(text).substr(static_cast<size_t>(at.offset), want.size()), want)
        << n.path << ":" << at.line << ":" << at.column << " " << what;
  };
  // Images start at "![", autolinks at "<", and every other kind, reference definitions included,
  // at "[".
  for (const ix::link& l : n.links)
    expectAt(l.at,
             l.kind == ix::linkKind::image      ? "!["
             : l.kind == ix::linkKind::autolink ? "<"
                                                : "[",
             l.dest);
  // The destination's range holds what dest was read from, and the link
  // ends with its closing byte.
  for (const ix::link& l : n.links) {
    // The ranges must nest: start ≤ destFrom ≤ destTo ≤ end ≤ size. All are byte offsets, and end
    // is exclusive.
    ASSERT_LE(l.at.offset, l.destFrom) << l.dest;
    ASSERT_LE(l.destFrom, l.destTo) << l.dest;
    ASSERT_LE(l.destTo, l.end) << l.dest;
    ASSERT_LE(static_cast<size_t>(l.end), text.size()) << l.dest;
    std::string typed = text.substr(static_cast<size_t>(l.destFrom),
                                    static_cast<size_t>(l.destTo - l.destFrom));
    // An email autolink stores "mailto:" ahead of the typed address. Other links store the typed
    // range with backslash escapes removed, but percent escapes kept.
    if (l.kind == ix::linkKind::autolink)
      EXPECT_TRUE(l.dest == typed || l.dest == "mailto:" + typed) << l.dest << " " << typed;
    else
      EXPECT_EQ(md::Unescaped(typed), l.dest) << n.path << ":" << l.at.line;
    // A definition ends at its destination, even when a title follows, or at the ">" of an
    // angle-bracket destination.
    char last = text[static_cast<size_t>(l.end - 1)];
    if (l.kind == ix::linkKind::definition)
      EXPECT_TRUE(l.end == l.destTo || last == '>') << l.dest;
    else
      EXPECT_EQ(last, l.kind == ix::linkKind::autolink ? '>' : ')') << n.path << ":" << l.at.line;
  }
  // A reference points at its "[^label]". A definition points at "[^label]:".
  for (const ix::footnote& f : n.footnoteRefs) expectAt(f.at, "[^" + f.label + "]", f.label);
  for (const ix::footnote& f : n.footnoteDefs) expectAt(f.at, "[^" + f.label + "]:", f.label);
  for (const ix::anchor& a : n.anchors)
    if (a.html) expectAt(a.at, a.name, a.name);
  // A heading's is its text's first byte, past the markers and blanks.
  std::vector<md::headingAnchor> headings =
      md::HeadingAnchors(md::Parse(md::BlankFrontMatter(text)));
  ASSERT_LE(headings.size(), n.anchors.size());
  for (size_t h = 0; h < headings.size(); h++) {
    const ix::anchor& a = n.anchors[h];
    ASSERT_FALSE(a.html);
    // A heading with empty text has no text byte to point at, so only its neighbours are checked.
    if (headings[h].text.empty()) continue;
    expectValid(a.at, a.name);
    ASSERT_LT(static_cast<size_t>(a.at.offset), text.size()) << a.name;
    // The byte under a heading anchor is never a blank or newline, so markers such as "# " or "> "
    // have been skipped.
    EXPECT_FALSE(std::string_view(" \t\n").contains(text[static_cast<size_t>(a.at.offset)]))
        << n.path << ":" << a.at.line << ":" << a.at.column << " " << a.name;
  }
}

// Each text puts links inside a construct that shifts columns: block quotes, list items, CR LF
// lines, table cells, footnote and reference definitions, tabs, and a quoted setext heading.
TEST(Index, PositionsInContainersAndCRLF) {
  const std::string notes[] = {
      "> a [one](x.md) and\n> b [two](y.md) ![i](z.png)\n> *[three](w.md)* **[x]()**\n",
      "- item\n  [one](x.md)\n  more [two](y.md)\n\n  > > nested\n  > > [**three**](z.md)\n",
      "a\r\n[one](x.md)\r\nb <https://x.org> [two](y.md)\r\n",
      "| a | [b](c.md) |\n| - | - |\n| [d](e.md) | x |\n",
      "[^1]: note with [a](b.md)\n    and [c](d.md) on the next line\n\n> [^2]: quoted [e](f.md)\n",
      "[x]: <dest.md>\n[y]:\n  other.md\n",
      "- \t[tab](x.md)\n  \t[tab2](y.md)\n",
      "> a [one](x.md)\n> b [two](y.md)\n> ===\n",
  };
  for (const std::string& text : notes) {
    // Every sample must yield at least one link, so `expectPositions` has something to check.
    ix::note n = ix::IndexNote("n.md", text);
    EXPECT_FALSE(n.links.empty()) << text;
    expectPositions(text, n);
  }
  // A setext heading of two lines is at its first line's text.
  ix::note setext = ix::IndexNote("n.md", notes[std::size(notes) - 1]);
  ASSERT_EQ(setext.anchors.size(), 1u);
  EXPECT_EQ(setext.anchors[0].name, "a-one-b-two");
  EXPECT_EQ(setext.anchors[0].at, (ix::position{2, 1, 3}));
  EXPECT_EQ(setext.anchors[0].title, "a one b two");
}

TEST(Index, FrontMatterIsNoHeadingAndHoldsNoLinks) {
  // Read as Markdown, "title: Plan" over "---" would be a setext heading and
  // the line in between a link; both are metadata.
  for (std::string eol : {"\n", "\r\n"}) {
    // Lines here: 1 "---", 2 title, 3 see, 4 "---", 5 "# Plan", 6 blank, 7 the two links.
    std::string text = "---" + eol + "title: Plan" + eol + "see: [x](gone.md)" + eol + "---" +
                       eol + "# Plan" + eol + eol + "[a](#title-plan) [b](#plan)" + eol;
    ix::Index index({{"n.md", text}});
    EXPECT_EQ(show(ix::Check(index, [](const std::string&) { return ix::entry::none; })),
              "n.md:7:1: no anchor \"title-plan\" in this note\n")
        << eol.size();
    const ix::note& n = *index.Find("n.md");
    ASSERT_EQ(n.anchors.size(), 1u);
    EXPECT_EQ(n.anchors[0].name, "plan");
    EXPECT_EQ(n.anchors[0].at.line, 5);
    expectPositions(text, n);
  }
  // An opening line alone is no front matter: a thematic break.
  ix::note open = ix::IndexNote("n.md", "---\ntitle: Plan\n===\n");
  ASSERT_EQ(open.anchors.size(), 1u);
  EXPECT_EQ(open.anchors[0].name, "title-plan");
}

// Each case gives its byte offsets. In "[a]( <y z.md> \"t\" )" the destination runs from "y" at 6
// to ">" at 12, excluding the brackets, and the link ends past ")" at 19.
TEST(Index, DestinationRanges) {
  struct {
    std::string text;
    int64_t destFrom, destTo, end;
  } cases[] = {
      {"[a](x.md)", 4, 8, 9},
      {"[a]( <y z.md> \"t\" )", 6, 12, 19},
      {"[a]()", 4, 4, 5},
      {"![a](b.png)", 5, 10, 11},
      {"<https://x.org>", 1, 14, 15},
      {"[r]: <d.md>\n", 6, 10, 11},
      {"[r]:\n  d.md 't'\n", 7, 11, 11},
      {"> q\r\n> [a](x.md)\r\n", 11, 15, 16},
  };
  for (const auto& c : cases) {
    ix::note n = ix::IndexNote("n.md", c.text);
    ASSERT_EQ(n.links.size(), 1u) << c.text;
    EXPECT_EQ(n.links[0].destFrom, c.destFrom) << c.text;
    EXPECT_EQ(n.links[0].destTo, c.destTo) << c.text;
    EXPECT_EQ(n.links[0].end, c.end) << c.text;
  }
}

// The corpus, or "" where it is missing.
std::string corpus() {
  // Binary mode keeps CR bytes, so offsets match the file byte for byte.
  std::ifstream f(QUILL_CORPUS, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Notes of the bytes that matter to links, in every arrangement a fixed
// seed makes: containers, continuation lines, tabs, escapes, CR LF.
TEST(Index, PositionsOnGeneratedNotes) {
  // Fragments chosen to form links, containers, code, math, fences, footnotes and definitions when
  // strung together at random.
  const std::string_view pieces[] = {"[",
                                     "]",
                                     "(",
                                     ")",
                                     "![",
                                     "](",
                                     "<",
                                     ">",
                                     "\n",
                                     "\r\n",
                                     " ",
                                     "  ",
                                     "\t",
                                     "*",
                                     "**",
                                     "_",
                                     "`",
                                     "\\",
                                     "> ",
                                     "- ",
                                     "1. ",
                                     "    ",
                                     "a",
                                     "x.md",
                                     "#",
                                     "^",
                                     ":",
                                     "|",
                                     "~~",
                                     "\n\n",
                                     "<a id=\"x\">",
                                     "<http://a.b>",
                                     "[^1]",
                                     "[^1]: ",
                                     "[r]: ",
                                     "```\n",
                                     "$$\n",
                                     "::: n\n"};
  // A fixed seed makes every run generate the same notes.
  uint64_t seed = 0x9E3779B97F4A7C15u;
  // One 64-bit xorshift step with shifts 13, 7 and 17.
  auto next = [&] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  size_t links = 0;
  for (int note = 0; note < 20000; note++) {
    std::string text;
    // Each note has 0 to 99 pieces. Zero gives the empty note.
    for (size_t n = next() % 100; n > 0; n--) text += pieces[next() % std::size(pieces)];
    ix::note got = ix::IndexNote("g.md", text);
    links += got.links.size();
    expectPositions(text, got);
    // The run stops at the first failing note and prints it escaped, so it can be rerun alone
    // instead of being buried among thousands of failures.
    if (HasFailure()) {
      ADD_FAILURE() << "in " << ::testing::PrintToString(text);
      return;
    }
  }
  // Guards against the generator making too few links for the position checks to mean anything.
  EXPECT_GT(links, 1000u);
}

TEST(Index, PositionsOnCorpus) {
  std::string text = corpus();
  // Skips instead of failing when the corpus file is absent or empty.
  if (text.empty()) GTEST_SKIP() << "corpus missing: " << QUILL_CORPUS;
  ix::note n = ix::IndexNote("corpus.md", text);
  EXPECT_GT(n.links.size(), 20u);
  expectPositions(text, n);
}

TEST(Index, Backlinks) {
  ix::Index index = loadFixture();
  std::vector<std::string> from;
  // Links to a note plus fragment come from the plain link, the one with a query, the one in a
  // footnote and a reference definition, in line order.
  for (const ix::backlink& b : index.LinksTo("plans/q3.md", "budget"))
    from.push_back(b.from->path + ":" + std::to_string(b.link->at.line));
  // The link, the query, the footnote's and the definition, in order.
  EXPECT_EQ(from, (std::vector<std::string>{"README.md:3", "README.md:4", "README.md:32",
                                            "README.md:35"}));
  from.clear();
  for (const ix::backlink& b : index.LinksTo("README.md")) from.push_back(b.from->path);
  // The README's own "#..." links count as links to itself. They come first, then the other notes
  // in index order.
  EXPECT_EQ(from, (std::vector<std::string>{"README.md", "README.md", "README.md", "README.md",
                                            "plans/q3.md", "notes with spaces.md"}));
  // Links to the folder "plans" are matched by their resolved path. "plans/" was recorded as
  // "plans".
  EXPECT_EQ(index.LinksTo("plans").size(), 2u);
  EXPECT_TRUE(index.LinksTo("nowhere.md").empty());
}

// Updating by path replaces the note in its slot. Other notes and their links are left as they
// were.
TEST(Index, UpdateReplacesOneNote) {
  ix::Index index = loadFixture();
  size_t readmeLinks = index.Find("README.md")->links.size();
  index.Update("plans/q3.md", "# Q3\n\n## Costs\n\n[home](../README.md) [again](../README.md#x)\n");
  EXPECT_EQ(index.Notes().size(), fixtureNotes.size());
  EXPECT_EQ(index.Notes()[1].path, "plans/q3.md");
  EXPECT_EQ(index.Find("README.md")->links.size(), readmeLinks);
  // Backlinks are kept even though "# Budget" is gone. Only `Check` turns them into findings.
  EXPECT_TRUE(index.LinksTo("plans/q3.md", "budget").size() == 4);  // still pointing there
  std::vector<std::string> from;
  for (const ix::backlink& b : index.LinksTo("README.md"))
    from.push_back(b.from->path + ":" + b.link->dest);
  // From `plans/q3.md`, "../README.md" resolves to "README.md", so those links join the README's
  // backlinks.
  EXPECT_EQ(from, (std::vector<std::string>{"README.md:#workspace", "README.md:#", "README.md:#top",
                                            "README.md:#nowhere", "plans/q3.md:../README.md",
                                            "plans/q3.md:../README.md#x",
                                            "notes with spaces.md:README.md"}));
  // The heading went: the links to it are findings now.
  std::string found = show(ix::Check(index, ix::DiskLookup(fixture)));
  EXPECT_NE(found.find("README.md:3:7: no anchor \"budget\" in plans/q3.md"), std::string::npos)
      << found;
  EXPECT_NE(found.find("plans/q3.md:5:22: no anchor \"x\" in README.md"), std::string::npos)
      << found;

  // A path not yet indexed is appended at the end.
  index.Update("new.md", "[q3](plans/q3.md#costs)\n");
  EXPECT_EQ(index.Notes().back().path, "new.md");
  EXPECT_EQ(index.LinksTo("plans/q3.md", "costs").size(), 1u);
}

TEST(Index, UpdateWithEntriesAndRemove) {
  // Entries made apart, then added, replaced and removed: at each step the
  // index is what a fresh one of the same notes would be (backlinks too).
  auto fresh = [](std::vector<ix::noteText> notes) { return ix::Index(std::move(notes)); };
  // The index matches a fresh one when each note is equal and, for every local target, the sorted
  // backlink lists agree.
  auto same = [](const ix::Index& got, const ix::Index& want) {
    ASSERT_EQ(got.Notes().size(), want.Notes().size());
    for (const ix::note& n : want.Notes()) {
      const ix::note* g = got.Find(n.path);
      ASSERT_NE(g, nullptr) << n.path;
      EXPECT_EQ(*g, n);
      for (const ix::link& l : n.links) {
        if (l.target != ix::targetKind::local) continue;
        std::vector<std::string> a, b;
        for (const ix::backlink& x : got.LinksTo(l.path)) a.push_back(x.from->path + x.link->dest);
        for (const ix::backlink& x : want.LinksTo(l.path)) b.push_back(x.from->path + x.link->dest);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << l.path;
      }
    }
  };
  std::string a = "# A\n[b](b.md#b) [c](c.md)\n", b = "# B\n[a](a.md#a)\n", c = "[b](b.md)\n";
  ix::Index index;
  // This overload takes a note already built by `IndexNote`, away from the index.
  index.Update(ix::IndexNote("a.md", a));
  index.Update(ix::IndexNote("b.md", b));
  index.Update(ix::IndexNote("c.md", c));
  same(index, fresh({{"a.md", a}, {"b.md", b}, {"c.md", c}}));
  index.Update(ix::IndexNote("b.md", "# Other\n"));
  same(index, fresh({{"a.md", a}, {"b.md", "# Other\n"}, {"c.md", c}}));
  // Removal moves the last note into the freed slot, so "c.md" becomes `Notes()[0]`.
  index.Remove("a.md");  // the last note moves into its place
  same(index, fresh({{"b.md", "# Other\n"}, {"c.md", c}}));
  EXPECT_EQ(index.Notes()[0].path, "c.md");
  // "a.md" held the only link to "c.md".
  EXPECT_TRUE(index.LinksTo("c.md").empty());
  // Removing an unknown path leaves the index as it was, as the next check shows.
  index.Remove("nothing.md");
  index.Remove("c.md");  // the last itself
  same(index, fresh({{"b.md", "# Other\n"}}));
  // The only link to "b.md" came from "a.md", which is already removed.
  EXPECT_TRUE(index.LinksTo("b.md").empty());
  index.Remove("b.md");
  EXPECT_TRUE(index.Notes().empty());
}

TEST(Index, CheckOfOneNoteIsItsShareOfTheWhole) {
  ix::Index index = loadFixture();
  // This note adds an undefined "[^b]", a second "[^a]" definition and a missing anchor. Those are
  // the footnote kinds the fixture alone may lack.
  index.Update("footnotes.md", "[^a] [^b]\n\n[^a]: x\n[^a]: y\n[q](plans/q3.md#nope)\n");
  ix::lookup disk = ix::DiskLookup(fixture);
  std::vector<ix::finding> whole = ix::Check(index, disk);
  std::set<ix::problem> kinds;
  for (const ix::note& n : index.Notes()) {
    std::vector<ix::finding> want;
    for (const ix::finding& f : whole)
      if (f.path == n.path) want.push_back(f);
    // `Check` limited to a path must give exactly that note's findings, in the same order as the
    // whole.
    EXPECT_EQ(ix::Check(index, disk, n.path), want) << n.path;
  }
  for (const ix::finding& f : whole) kinds.insert(f.kind);
  // Every kind Check makes is among them, each named as its message says.
  EXPECT_EQ(kinds, (std::set<ix::problem>{ix::problem::noSuchFile, ix::problem::aboveRoot,
                                          ix::problem::noSuchAnchor,
                                          ix::problem::footnoteUndefined,
                                          ix::problem::footnoteRedefined}));
  for (const ix::finding& f : whole) {
    // Each kind must match its message: a finding of one kind never carries another kind's text.
    std::string_view says = f.kind == ix::problem::noSuchFile          ? "no such file"
                            : f.kind == ix::problem::aboveRoot         ? "climbs above"
                            : f.kind == ix::problem::noSuchAnchor      ? "no anchor"
                            : f.kind == ix::problem::footnoteUndefined ? "has no definition"
                                                                       : "defined again";
    EXPECT_NE(f.message.find(says), std::string::npos) << f.message;
  }
  // An unindexed path gives no findings.
  EXPECT_TRUE(ix::Check(index, disk, "not/there.md").empty());
}

TEST(Index, ThreadsGiveWhatOneNoteAtATimeGives) {
  std::string text = corpus();
  if (text.empty()) GTEST_SKIP() << "corpus missing: " << QUILL_CORPUS;
  // The corpus cut before each "## " line, a few thousand notes.
  std::vector<ix::noteText> notes;
  // Each cut is made after the "\n" of "\n## ", so every note but the first begins with "## ".
  for (size_t at = 0; at < text.size();) {
    size_t next = text.find("\n## ", at);
    next = next == std::string::npos ? text.size() : next + 1;
    notes.push_back({std::to_string(notes.size()) + ".md", text.substr(at, next - at)});
    at = next;
  }
  ASSERT_GT(notes.size(), 1000u);
  // Built in one call, the index must equal `IndexNote` run note by note, in anchors and links
  // alike.
  ix::Index index(notes);
  ASSERT_EQ(index.Notes().size(), notes.size());
  for (size_t i = 0; i < notes.size(); i++) {
    const ix::note& got = index.Notes()[i];
    ix::note want = ix::IndexNote(notes[i].path, notes[i].text);
    ASSERT_EQ(got.path, want.path);
    ASSERT_EQ(got.anchors.size(), want.anchors.size()) << got.path;
    for (size_t a = 0; a < got.anchors.size(); a++) {
      EXPECT_EQ(got.anchors[a].name, want.anchors[a].name);
      EXPECT_EQ(got.anchors[a].at, want.anchors[a].at);
    }
    ASSERT_EQ(got.links.size(), want.links.size()) << got.path;
    for (size_t l = 0; l < got.links.size(); l++) {
      EXPECT_EQ(got.links[l].dest, want.links[l].dest);
      EXPECT_EQ(got.links[l].at, want.links[l].at);
    }
  }
}

TEST(Index, NotesKeepTheOrderGiven) {
  // Many notes, so that the workers interleave; the order is the one given.
  std::vector<ix::noteText> notes;
  // Each note "nN.md" has heading "# NN", whose slug is "nn", and links to the next note's
  // heading.
  for (int i = 0; i < 500; i++) {
    std::string n = std::to_string(i), next = std::to_string(i + 1);
    notes.push_back({std::string("n").append(n).append(".md"), std::string("# N")
                                                                   .append(n)
                                                                   .append("\n[next](n")
                                                                   .append(next)
                                                                   .append(".md#n")
                                                                   .append(next)
                                                                   .append(")\n")});
  }
  ix::Index index(notes);
  ASSERT_EQ(index.Notes().size(), 500u);
  for (size_t i = 0; i < 500; i++) EXPECT_EQ(index.Notes()[i].path, notes[i].path);
  // Only the last link points at a note outside the set. With a lookup that finds nothing, it is
  // reported as a missing file, fragment included.
  EXPECT_EQ(show(ix::Check(index, [](const std::string&) { return ix::entry::none; })),
            "n499.md:2:1: no such file or folder: n500.md#n500\n");
}

TEST(Index, BadInput) {
  using namespace std::string_literals;
  // The `s` suffix keeps the NUL bytes, which a plain literal would cut short.
  std::string bad = "# \xFF\xFE\0head\n[a\0b](x\xFF.md#\xFE) [^\xFF] [^\xFF]\n\n[^\xFF]: \0\n"s;
  ix::note n = ix::IndexNote("bad.md", bad);
  ASSERT_EQ(n.links.size(), 1u);
  // The path keeps the destination's bytes exactly as they were.
  EXPECT_EQ(n.links[0].path, "x\xFF.md");
  // Two references with the same label are both recorded.
  EXPECT_EQ(n.footnoteRefs.size(), 2u);
  expectPositions(bad, n);
  // Percent-encoded dots count as ".." once decoded. From "a/b.md", three of them climb past the
  // root. A leading "/" followed by ".." also climbs above it.
  ix::note escape = ix::IndexNote("a/b.md", "[x](%2e%2e/%2e%2e/%2e%2e/x) [y](/../z)\n");
  ASSERT_EQ(escape.links.size(), 2u);
  EXPECT_EQ(escape.links[0].target, ix::targetKind::aboveRoot);
  EXPECT_EQ(escape.links[1].target, ix::targetKind::aboveRoot);
}

TEST(Index, HugeNote) {
  // 100,000 links in about 5 MB, one paragraph: the index holds each once.
  std::string text;
  // One link per line, each at column 11, after the 10 bytes of "some text ".
  for (int i = 0; i < 100000; i++)
    text += "some text [link " + std::to_string(i) + "](folder/note" + std::to_string(i % 97) +
            ".md#heading-" + std::to_string(i) + ")\n";
  ASSERT_GT(text.size(), 5000000u);
  ix::Index index({{"huge.md", text}});
  const ix::note& n = index.Notes()[0];
  ASSERT_EQ(n.links.size(), 100000u);
  EXPECT_EQ(n.links[99999].at.line, 100000);
  EXPECT_EQ(n.links[99999].at.column, 11);
  // Targets rotate over 97 notes. i % 97 == 0 holds for i = 0, 97, …, 99910, which is 1031 values.
  EXPECT_EQ(index.LinksTo("folder/note0.md").size(), 1031u);
  // With every path reported as a file, none is missing, and fragments into files outside the
  // index raise no finding.
  EXPECT_EQ(ix::Check(index, [](const std::string&) { return ix::entry::file; }).size(), 0u);
}

TEST(Index, ReadNotesReportsUnreadable) {
  // Results come back in the order of the paths given, one per path.
  std::vector<std::string> paths = {"README.md", "no/such.md", "plans"};
  auto got = ix::ReadNotes(fixture, paths);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(got[0].has_value());
  ASSERT_FALSE(got[1].has_value());
  EXPECT_EQ(got[1].error().path, "no/such.md");
  // The message is "cannot read: " followed by the system's error text. A folder also fails.
  EXPECT_EQ(got[1].error().message, "cannot read: No such file or directory");
  ASSERT_FALSE(got[2].has_value());
  EXPECT_EQ(got[2].error().message, "cannot read: Is a directory");
}

}  // namespace
