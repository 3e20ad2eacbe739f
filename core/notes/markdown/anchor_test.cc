/*
 * Checks HeadingAnchors, PlainText and HTMLAnchors against fixed expected results, and checks that
 * malformed UTF-8 and NUL bytes still give names. When node and the github-slugger package are
 * present, the heading texts that HeadingAnchors extracted are written to a temporary JSON file. A
 * node script slugs them, and its names are compared with ours, both for the fixed cases and for
 * the whole corpus. Since both sides start from the same texts, that comparison covers only
 * slugging and numbering.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <utf8proc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/notes/markdown/markdown.h"

namespace md = quill::markdown;

namespace {

// Anchor names of a note's headings, in the order HeadingAnchors returns them.
std::vector<std::string> names(const std::string& note) {
  std::vector<std::string> out;
  for (const md::headingAnchor& a : md::HeadingAnchors(md::Parse(note))) out.push_back(a.name);
  return out;
}

struct anchorCase {
  const char* note;
  std::vector<std::string> want;
};

// Each note's headings and the anchors GitHub gives them.
const anchorCase anchorCases[] = {
    {"# Install *now*\n## FAQ?\n## FAQ\n# `x_y` & \xC3\x9Cn\xC3\xAF"
     "code \xF0\x9F\x99\x82\n",
     {"install-now", "faq", "faq-1",
      "x_y--\xC3\xBCn\xC3\xAF"
      "code-"}},
    {"# Hello, World! (v2.0)\n", {"hello-world-v20"}},
    {"# C++ & C#\n", {"c--c"}},
    {"# a -- b\n", {"a----b"}},
    {"# 1. \xE2\x80\x9CQuoted\xE2\x80\x9D \xE2\x80\x93 dash\n", {"1-quoted--dash"}},
    {"# \xF0\x9F\x9A\x80 Launch \xE2\x9D\xA4\xEF\xB8\x8F\n", {"-launch-\xEF\xB8\x8F"}},
    {"# \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\x9C\xD0\xB8\xD1\x80\n",
     {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82-\xD0\xBC\xD0\xB8\xD1\x80"}},
    {"# \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x80\x82\xE8\xA6\x8B\xE5\x87\xBA\xE3\x81\x97\n",
     {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE8\xA6\x8B\xE5\x87\xBA\xE3\x81\x97"}},
    // A final capital sigma lowers to the final form; a dotted I keeps its dot.
    {"# \xCE\x9F\xCE\xA3\xCE\x9F\xCE\xA3 \xCE\xA3\n# \xC4\xB0stanbul\n",
     {"\xCE\xBF\xCF\x83\xCE\xBF\xCF\x82-\xCF\x83", "i\xCC\x87stanbul"}},
    // Superscripts and fractions are numbers of no kind kept; Roman numerals are.
    {"# x\xC2\xB2 \xC2\xBD \xE2\x85\xAB\n", {"x--\xE2\x85\xBB"}},
    {"# Use `std::vector<T>` and `a_b`\n", {"use-stdvectort-and-a_b"}},
    {"# See [the *docs*](http://x.y/z \"t\") now\n", {"see-the-docs-now"}},
    {"# Logo ![alt text](logo.png) Title\n", {"logo--title"}},
    {"# <https://a.b/c> and <me@x.org>\n", {"httpsabc-and-mexorg"}},
    {"# a\\_b \\*c\\* \\\\ d\n", {"a_b-c--d"}},
    {"# <span>Hi</span> there <!-- no -->\n", {"hi-there-"}},
    // The parser joins a setext heading's lines with a space.
    {"a\nb\n===\n", {"a-b"}},
    {"# ~~old~~ **new**\n", {"old-new"}},
    // Numbered where taken, skipping names earlier headings took as typed.
    {"# a\n# a\n# a-1\n# a\n", {"a", "a-1", "a-1-1", "a-2"}},
    {"# a-1\n# a\n# a\n", {"a-1", "a", "a-2"}},
    {"#\n#\n# !!!\n", {"", "-1", "-2"}},
    // Headings anywhere in the tree; none in code.
    {"> # Quoted\n\n- ## In a list\n\n```\n# not a heading\n```\n", {"quoted", "in-a-list"}},
};

TEST(Anchors, HeadingCases) {
  for (const anchorCase& c : anchorCases) EXPECT_EQ(names(c.note), c.want) << c.note;
}

TEST(Anchors, PlainText) {
  struct {
    const char* in;
    const char* want;
  } cases[] = {
      {"a *b* `c  d` [e](f) <g@h.i> \\* <b>j</b>", "a b c  d e g@h.i * j"},
      {"![x *y* ![z](w)](u) one\ntwo", "x y z one two"},
  };
  for (const auto& c : cases) {
    md::Document doc = md::Parse(c.in);
    // Each case is a single paragraph, so the first block's inlines cover the whole input.
    EXPECT_EQ(md::PlainText(doc.root->kids[0]->inlines), c.want) << c.in;
  }
}

TEST(Anchors, HTMLAnchors) {
  struct {
    const char* html;
    std::vector<std::string_view> want;
  } cases[] = {
      {"<a name=\"top\"></a><h2 id='x'>", {"top", "x"}},
      {"<DIV ID=y class=z>", {"y"}},
      {"<a href=\"#\" name = \"spaced\" >", {"spaced"}},
      {"<span data-id=\"no\" title='id=\"no\"' id=\"yes\">", {"yes"}},
      {"<input name=\"field\"><p id=\"\">", {}},
      {"<!-- <a id=\"c\"> --> text id=\"t\" <b>", {}},
      {"<a id=\"open", {}},
      {"<a\nid=\"multi\"\n>", {"multi"}},
  };
  for (const auto& c : cases) EXPECT_EQ(md::HTMLAnchors(c.html), c.want) << c.html;
}

TEST(Anchors, BadInputDoesNotCrash) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL bytes, where a plain C string would stop.
  std::string note = "# a\xFF\xFE b\n# \0\0 x\n# \xE2\x82\n# z\0y\n"s;
  std::vector<std::string> got = names(note);
  // All four headings still get names; the second and third names are only counted.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], "a-b");  // the bytes that are not UTF-8 go
  // NUL is a control character, which Slug drops.
  EXPECT_EQ(got[3], "zy");
  // The explicit length of 11 keeps the NUL inside the quoted value, which still counts as one
  // anchor.
  EXPECT_TRUE(md::HTMLAnchors(std::string("<a id=\"\xFF\0\">", 11)).size() == 1);
}

// The heading texts of notes as JSON, bytes that are not UTF-8 as U+FFFD
// (which the rule drops, as it drops those bytes).
std::string json(const std::vector<std::vector<std::string>>& notes) {
  std::string out = "[";
  for (const auto& texts : notes) {
    // out.size() > 1 means a note has already been written, so the next one needs a separating
    // comma.
    out.append(out.size() > 1 ? ",[" : "[");
    for (size_t t = 0; t < texts.size(); t++) {
      if (t) out.push_back(',');
      out.push_back('"');
      const std::string& s = texts[t];
      for (size_t i = 0; i < s.size();) {
        utf8proc_int32_t cp;
        utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(&s[i]),
                                              static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
        // utf8proc_iterate returns zero or less for an invalid sequence; one byte is replaced and
        // skipped, as Slug skips it.
        if (n <= 0) {
          out.append("\\ufffd");
          i++;
          continue;
        }
        if (cp == '"' || cp == '\\') {
          out.push_back('\\');
          out.push_back(static_cast<char>(cp));
        } else if (cp < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
          out.append(buf);
        } else {
          out.append(s, i, static_cast<size_t>(n));
        }
        i += static_cast<size_t>(n);
      }
      out.push_back('"');
    }
    out.push_back(']');
  }
  out.push_back(']');
  return out;
}

// What github-slugger gives: per note, its anchors.
std::vector<std::vector<std::string>> slugger(const std::vector<std::vector<std::string>>& notes) {
  // The process id in the file name keeps test processes running at the same time from sharing one
  // file.
  std::filesystem::path input = std::filesystem::temp_directory_path() /
                                ("anchor_test." + std::to_string(getpid()) + ".json");
  std::ofstream(input, std::ios::binary) << json(notes);
  std::string cmd = std::string("node '") + QUILL_SLUGGER_SCRIPT + "' '" + QUILL_GITHUB_SLUGGER +
                    "' '" + input.string() + "'";
  std::vector<std::vector<std::string>> out(notes.size());
  FILE* p = popen(cmd.c_str(), "r");
  // If the pipe cannot be opened, every note gets an empty list, which the size check in
  // compareWithSlugger then fails.
  if (!p) return out;
  std::string all;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) all.append(buf, n);
  // The script must exit with status 0; the temporary file is removed only after it has run.
  EXPECT_EQ(pclose(p), 0) << cmd;
  std::filesystem::remove(input);
  std::istringstream lines(all);
  // Each output line holds a note index, a tab and one anchor, appended to that note's list in
  // order; at throws on an index past the notes.
  for (std::string line; std::getline(lines, line);) {
    size_t tab = line.find('\t');
    out.at(std::stoul(line.substr(0, tab))).push_back(line.substr(tab + 1));
  }
  return out;
}

bool sluggerMissing() {
  // Requires both node on the PATH and the package's index.js.
  return std::system("node --version >/dev/null 2>&1") != 0 ||
         !std::filesystem::exists(std::filesystem::path(QUILL_GITHUB_SLUGGER) / "index.js");
}

#define SKIP_WITHOUT_SLUGGER()                                            \
  if (sluggerMissing())                                                   \
  GTEST_SKIP() << "node or github-slugger missing (" QUILL_GITHUB_SLUGGER \
                  "); scripts/setup installs node, scripts/fetch-testdata the package"

void compareWithSlugger(const std::vector<std::string>& notes) {
  std::vector<std::vector<std::string>> texts, ours;
  for (const std::string& note : notes) {
    texts.emplace_back();
    ours.emplace_back();
    // The script gets the texts HeadingAnchors extracted, not the notes, so both sides slug the
    // same strings.
    for (md::headingAnchor& a : md::HeadingAnchors(md::Parse(note))) {
      texts.back().push_back(std::move(a.text));
      ours.back().push_back(std::move(a.name));
    }
  }
  std::vector<std::vector<std::string>> theirs = slugger(texts);
  for (size_t n = 0; n < notes.size(); n++) {
    // A note without headings would pass trivially, so it fails here.
    ASSERT_FALSE(ours[n].empty()) << notes[n].substr(0, 200);
    ASSERT_EQ(ours[n].size(), theirs[n].size()) << notes[n].substr(0, 200);
    size_t differ = 0;
    // Every difference is counted, but at most 20 per note are reported, which keeps a corpus
    // mismatch readable.
    for (size_t h = 0; h < ours[n].size(); h++)
      if (ours[n][h] != theirs[n][h] && ++differ <= 20)
        ADD_FAILURE() << "heading text \"" << texts[n][h] << "\": ours \"" << ours[n][h]
                      << "\", github-slugger's \"" << theirs[n][h] << "\"";
    EXPECT_EQ(differ, 0u) << ours[n].size() << " headings";
  }
}

TEST(Anchors, CasesAsGithubSlugger) {
  SKIP_WITHOUT_SLUGGER();
  std::vector<std::string> notes;
  // The fixed cases also go through github-slugger, confirming the expected names match what it
  // gives.
  for (const anchorCase& c : anchorCases) notes.push_back(c.note);
  compareWithSlugger(notes);
}

TEST(Anchors, CorpusAsGithubSlugger) {
  SKIP_WITHOUT_SLUGGER();
  std::ifstream f(QUILL_CORPUS, std::ios::binary);
  if (!f) GTEST_SKIP() << "corpus missing: " << QUILL_CORPUS;
  std::stringstream ss;
  ss << f.rdbuf();
  // The corpus goes in as one note, so numbering of repeated names runs across the whole file.
  compareWithSlugger({ss.str()});
}

}  // namespace
