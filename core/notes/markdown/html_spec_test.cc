// The renderer on the examples of CommonMark's spec.txt (fetched by
// scripts/fetch-testdata) and of the GFM extensions (testdata/), compared
// after the normalisation that CommonMark's own test runner applies. The
// examples that the notes dialect reads otherwise are listed once, with the
// reason, and compared with the dialect's own reading instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>

#include "core/notes/markdown/htmlnormal_test.h"
#include "core/notes/markdown/markdown.h"

namespace quill::markdown {
namespace {

using testing::normalizeHTML;
using testing::readExamples;
using testing::specExample;

// The examples' headings have no ids; the anchors the renderer gives them
// (tested in html_test.cc) are taken out before comparing.
std::string render(const std::string& md) {
  std::string html = HTML(md, {.raw = rawHTML::unsafe});
  for (size_t at = 0; (at = html.find("<h", at)) != std::string::npos; at++) {
    if (at + 7 > html.size() || html[at + 2] < '1' || html[at + 2] > '6' ||
        html.compare(at + 3, 5, " id=\"") != 0)
      continue;
    size_t end = html.find('"', at + 8);
    html.erase(at + 3, end + 1 - (at + 3));
  }
  return html;
}

TEST(HTMLNormalize, AsTheSpecRunner) {
  const struct {
    const char* in;
    const char* want;
  } cases[] = {
      {"<p>a  \t b</p>", "<p>a b</p>"},
      {"\n\t<p>\n\t\ta  b\t\t</p>\n\t", "<p>a b</p>"},
      {"<i>a  b</i> ", "<i>a b</i> "},
      {"<br />", "<br>"},
      {"<a title=\"bar\" HREF=\"foo\">x</a>", "<a href=\"foo\" title=\"bar\">x</a>"},
      {"&amp;&gt;&lt;&quot;&#65;", "&amp;&gt;&lt;&quot;A"},
      {"<pre>a  \n b</pre>", "<pre>a  \n b</pre>"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeHTML(c.in), c.want) << c.in;
}

struct otherwise {
  const char* reason;
  std::set<int> numbers;
};

// The CommonMark examples whose meaning the dialect does not share.
const otherwise commonmarkOtherwise[] = {
    {"no entity or numeric character references: & is text",
     {25, 26, 27, 32, 33, 34, 37, 38, 39, 40, 41, 503, 506}},
    {"no reference links: [text][label], [label] and [label][] stay text, and link "
     "reference definitions are shown as the text they were typed as",
     {23,  192, 193, 194, 195, 196, 198, 200, 202, 203, 204, 205, 206, 207, 208, 210,
      214, 215, 216, 217, 218, 317, 527, 528, 529, 530, 531, 532, 533, 534, 535, 536,
      537, 538, 539, 540, 541, 542, 543, 544, 545, 549, 550, 553, 554, 555, 556, 557,
      558, 559, 560, 561, 562, 563, 564, 565, 566, 567, 568, 569, 570, 571, 573, 576,
      577, 582, 583, 584, 585, 586, 587, 588, 589, 591, 592, 593}},
    {"a note that opens with \"---\" lines around text opens with front matter, which "
     "is not shown",
     {96, 98}},
    {"an HTML block keeps its first line from the first byte that is not a blank", {183}},
};

// The GFM extension examples whose meaning the dialect does not share.
const otherwise gfmOtherwise[] = {
    {"no extended autolinks: a bare www. or http:// address, or e-mail address, is text",
     {621, 622, 623, 624, 625, 626, 627, 628, 629, 630, 631}},
    {"raw HTML is sanitised by default and passed untouched with --unsafe; no filter of "
     "nine tag names",
     {653}},
};

// The dialect's own reading of the examples above, by section and number.
std::map<std::pair<std::string, int>, std::string> dialectReading() {
  std::map<std::pair<std::string, int>, std::string> r;
  for (const specExample& e : readExamples(QUILL_DIALECT_EXAMPLES))
    r[{e.section, e.number}] = e.html;
  return r;
}

// Every example renders as its expected HTML says, or, when the dialect
// reads it otherwise, as the dialect's reading says.
void checkExamples(const std::vector<specExample>& examples, std::span<const otherwise> list,
                   const std::string& spec) {
  std::map<int, const char*> reasons;
  for (const auto& o : list)
    for (int n : o.numbers) reasons[n] = o.reason;
  auto dialect = dialectReading();
  size_t checkedOtherwise = 0;
  for (const specExample& e : examples) {
    std::string got = render(e.markdown);
    std::string want = e.html;
    if (auto r = reasons.find(e.number); r != reasons.end()) {
      auto d = dialect.find({spec, e.number});
      ASSERT_NE(d, dialect.end()) << spec << " example " << e.number << " has no dialect reading";
      want = d->second;
      checkedOtherwise++;
    }
    EXPECT_EQ(normalizeHTML(got), normalizeHTML(want))
        << spec << " example " << e.number << " (" << e.section << ")\n"
        << e.markdown << "---\n"
        << got;
  }
  EXPECT_EQ(checkedOtherwise, reasons.size());
}

TEST(HTMLSpec, CommonMarkExamples) {
  std::string path = QUILL_COMMONMARK_SPEC;
  if (!std::filesystem::exists(path)) FAIL() << path << " is missing: run scripts/fetch-testdata";
  std::vector<specExample> examples = readExamples(path);
  ASSERT_EQ(examples.size(), 652u);
  checkExamples(examples, commonmarkOtherwise, "CommonMark");
}

TEST(HTMLSpec, GFMExtensionExamples) {
  std::vector<specExample> examples = readExamples(QUILL_GFM_EXAMPLES);
  ASSERT_EQ(examples.size(), 24u);
  checkExamples(examples, gfmOtherwise, "GFM");
}

}  // namespace
}  // namespace quill::markdown
