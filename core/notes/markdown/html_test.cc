#include <gtest/gtest.h>
#include <gumbo.h>

#include <string>
#include <vector>

#include "core/notes/markdown/htmlout/policy.h"
#include "core/notes/markdown/markdown.h"

namespace quill::markdown {
namespace {

struct htmlCase {
  const char* name;
  std::string in;
  std::string want;
};

// What the dialect adds to CommonMark and GFM, and what their examples do
// not reach.
TEST(HTML, DialectBlocks) {
  const htmlCase cases[] = {
      {"front matter not shown", "---\ntitle: x\n---\n# T\n", "<h1 id=\"t\">T</h1>\n"},
      {"toml front matter", "+++\na = 1\n+++\nb\n", "<p>b</p>\n"},
      {"math", "$$\na < b\n$$\n", "<div class=\"math display\">\\[\na &lt; b\n\\]</div>\n"},
      {"math on one line", "$$x$$\n", "<div class=\"math display\">\\[x\\]</div>\n"},
      {"math never closed", "$$\na\n", "<div class=\"math display\">\\[\na\\]</div>\n"},
      {"colon fence rendered as a note", "::: warning extra\nhi **there**\n:::\n",
       "<div class=\"warning\">\n<p>hi <strong>there</strong></p>\n</div>\n"},
      {"colon fence without a name", ":::\na\n", "<div>\n<p>a</p>\n</div>\n"},
      {"colon fence name escaped", "::: a\"b\nx\n:::\n",
       "<div class=\"a&quot;b\">\n<p>x</p>\n</div>\n"},
      {"reference definition shown as typed", "[a]: /u 'b'\n", "<p>[a]: /u 'b'</p>\n"},
      {"task items", "- [x] done\n- [ ] open\n",
       "<ul>\n<li><input type=\"checkbox\" disabled=\"\" checked=\"\" /> done</li>\n"
       "<li><input type=\"checkbox\" disabled=\"\" /> open</li>\n</ul>\n"},
      {"loose task item", "- [X] a\n\n  b\n",
       "<ul>\n<li>\n<p><input type=\"checkbox\" disabled=\"\" checked=\"\" /> "
       "a</p>\n<p>b</p>\n</li>\n</ul>\n"},
      {"table rows padded and cut", "| a | b |\n|:-|-:|\n| 1 | 2 | 3 |\n| 4 |\n",
       "<table>\n<thead>\n<tr>\n<th align=\"left\">a</th>\n<th align=\"right\">b</th>\n</tr>\n"
       "</thead>\n<tbody>\n<tr>\n<td align=\"left\">1</td>\n<td align=\"right\">2</td>\n</tr>\n"
       "<tr>\n<td align=\"left\">4</td>\n<td align=\"right\"></td>\n</tr>\n</tbody>\n</table>\n"},
      {"table without rows", "| a |\n|---|\n",
       "<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n</table>\n"},
      {"strikethrough", "~a~ ~~b~~\n", "<p><del>a</del> <del>b</del></p>\n"},
      {"ordered start", "3. a\n", "<ol start=\"3\">\n<li>a</li>\n</ol>\n"},
      {"code info's first word, escapes decoded", "``` c\\+\\+ x\nint\n```\n",
       "<pre><code class=\"language-c++\">int\n</code></pre>\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(HTML(c.in), c.want) << c.name;
}

TEST(HTML, Footnotes) {
  const htmlCase cases[] = {
      {"reference and definition", "a[^n] b[^n] [^none]\n\n[^n]: the *note*\n    more\n",
       "<p>a<sup class=\"footnote-ref\"><a href=\"#fn-1\" id=\"fnref-1\">1</a></sup> "
       "b<sup class=\"footnote-ref\"><a href=\"#fn-1\">1</a></sup> [^none]</p>\n"
       "<section class=\"footnotes\">\n<ol>\n<li id=\"fn-1\">\n<p>the <em>note</em>\nmore</p>\n"
       "<a href=\"#fnref-1\" "
       "class=\"footnote-backref\">\xE2\x86\xA9</a>\n</li>\n</ol>\n</section>\n"},
      {"escaped bracket is text", "\\[^n]\n\n[^n]: x\n",
       "<p>[^n]</p>\n<section class=\"footnotes\">\n<ol>\n<li "
       "id=\"fn-1\">\n<p>x</p>\n</li>\n</ol>\n"
       "</section>\n"},
      {"numbered in the order of definition", "[^b][^a]\n\n[^a]: A\n\n[^b]: B\n",
       "<p><sup class=\"footnote-ref\"><a href=\"#fn-2\" id=\"fnref-2\">2</a></sup>"
       "<sup class=\"footnote-ref\"><a href=\"#fn-1\" id=\"fnref-1\">1</a></sup></p>\n"
       "<section class=\"footnotes\">\n<ol>\n<li id=\"fn-1\">\n<p>A</p>\n"
       "<a href=\"#fnref-1\" class=\"footnote-backref\">\xE2\x86\xA9</a>\n</li>\n<li id=\"fn-2\">\n"
       "<p>B</p>\n<a href=\"#fnref-2\" class=\"footnote-backref\">\xE2\x86\xA9</a>\n</li>\n</ol>\n"
       "</section>\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(HTML(c.in), c.want) << c.name;
}

// Notes nested in notes are rendered as notes up to a depth, then shown as
// text, so a deep nest costs no more than a few passes over the note.
TEST(HTML, NestedNotesBounded) {
  std::string note;
  for (int i = 0; i < 8; i++) note += "::: d" + std::to_string(i) + "\n";
  std::string out = HTML(note);
  EXPECT_NE(out.find("<div class=\"d3\">"), std::string::npos) << out;
  EXPECT_NE(out.find("<div class=\"d4\">\n<pre>::: d5\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("<div class=\"d5\">"), std::string::npos) << out;
}

TEST(HTML, BadBytes) {
  const htmlCase cases[] = {
      {"NUL and bad bytes in text", std::string("a\0b \xff c\n", 8),
       "<p>a\xEF\xBF\xBD"
       "b \xEF\xBF\xBD c</p>\n"},
      {"bad bytes in a destination and title", "[x](a\xff \"t\xff\")\n",
       "<p><a href=\"a%EF%BF%BD\" title=\"t\xEF\xBF\xBD\">x</a></p>\n"},
      {"bad bytes in raw HTML", "<b title=\"\xff\">\xfe</b>\n",
       "<p><b title=\"\xEF\xBF\xBD\">\xEF\xBF\xBD</b></p>\n"},
      {"CR LF read as LF", "a\r\nb\r\n", "<p>a\nb</p>\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(HTML(c.in), c.want) << c.name;
}

TEST(HTML, RawHTMLModes) {
  const struct {
    const char* name;
    std::string in;
    std::string sanitized, escaped, unsafe;
  } cases[] = {
      {"tags across inline nodes", "<kbd>Ctrl</kbd> *and* <b>open\n",
       "<p><kbd>Ctrl</kbd> <em>and</em> <b>open</b></p>\n",
       "<p>&lt;kbd&gt;Ctrl&lt;/kbd&gt; <em>and</em> &lt;b&gt;open</p>\n",
       "<p><kbd>Ctrl</kbd> <em>and</em> <b>open</p>\n"},
      {"event handler", "<img src=x onerror=alert(1)>\n", "<img src=\"x\" />\n",
       "<p>&lt;img src=x onerror=alert(1)&gt;</p>\n", "<img src=x onerror=alert(1)>\n"},
      {"block left open is closed", "<div class=x>\n*a*\n", "<div class=\"x\">\n*a*\n</div>\n",
       "<p>&lt;div class=x&gt;\n*a*</p>\n", "<div class=x>\n*a*\n"},
      {"script goes with its content", "<script>alert(1)</script>\n\nafter\n", "\n<p>after</p>\n",
       "<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>\n<p>after</p>\n",
       "<script>alert(1)</script>\n<p>after</p>\n"},
      {"block elements in a paragraph dropped, text kept", "a <div>b</div> <table>c\n",
       "<p>a b c</p>\n", "<p>a &lt;div&gt;b&lt;/div&gt; &lt;table&gt;c</p>\n",
       "<p>a <div>b</div> <table>c</p>\n"},
      {"markdown link to a script", "[a](javascript:alert(1)) ![b](vbscript:x)\n",
       "<p><a>a</a> <img alt=\"b\" /></p>\n", "<p><a>a</a> <img alt=\"b\" /></p>\n",
       "<p><a href=\"javascript:alert(1)\">a</a> <img src=\"vbscript:x\" alt=\"b\" /></p>\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HTML(c.in), c.sanitized) << c.name;
    EXPECT_EQ(HTML(c.in, {.raw = rawHTML::escape}), c.escaped) << c.name;
    EXPECT_EQ(HTML(c.in, {.raw = rawHTML::unsafe}), c.unsafe) << c.name;
  }
}

// A large note reaches the sink in pieces that end at block ends and add
// up to the whole.
TEST(HTML, StreamedInPieces) {
  std::string note, want;
  for (int i = 0; i < 5000; i++) {
    note += "para *" + std::to_string(i) + "*\n\n- item\n\n";
    want += "<p>para <em>" + std::to_string(i) + "</em></p>\n<ul>\n<li>item</li>\n</ul>\n";
  }
  note += "[^n]\n\n[^n]: foot\n";
  want +=
      "<p><sup class=\"footnote-ref\"><a href=\"#fn-1\" id=\"fnref-1\">1</a></sup></p>\n"
      "<section class=\"footnotes\">\n<ol>\n<li id=\"fn-1\">\n<p>foot</p>\n"
      "<a href=\"#fnref-1\" "
      "class=\"footnote-backref\">\xE2\x86\xA9</a>\n</li>\n</ol>\n</section>\n";
  std::vector<std::string> pieces;
  HTML(note, [&](std::string_view p) { pieces.emplace_back(p); });
  ASSERT_GT(pieces.size(), 2u);
  std::string joined;
  for (const std::string& p : pieces) {
    EXPECT_LT(p.size(), 100000u);
    EXPECT_TRUE(p.ends_with("\n"));
    joined += p;
  }
  EXPECT_EQ(joined, want);
}

// Every heading of the note carries its anchor; links within the note
// reach them.
TEST(HTML, HeadingIds) {
  const htmlCase cases[] = {
      {"duplicates numbered", "# FAQ\n## FAQ\n### FAQ-1\n#### faq\n",
       "<h1 id=\"faq\">FAQ</h1>\n<h2 id=\"faq-1\">FAQ</h2>\n<h3 id=\"faq-1-1\">FAQ-1</h3>\n"
       "<h4 id=\"faq-2\">faq</h4>\n"},
      {"empty heading has none", "#\n# !!!\n# x\n",
       "<h1></h1>\n<h1 id=\"-1\">!!!</h1>\n<h1 id=\"x\">x</h1>\n"},
      {"markup and setext", "`a_b` *c* & [d](u)\n===\n",
       "<h1 id=\"a_b-c--d\"><code>a_b</code> <em>c</em> &amp; <a href=\"u\">d</a></h1>\n"},
      {"non-Latin kept", "## Ünïcode Привет\n",
       "<h2 id=\"ünïcode-привет\">Ünïcode Привет</h2>\n"},
      // HTML anchors do not renumber headings (HeadingAnchors); the raw id
      // is dropped without a prefix, as any raw id is.
      {"HTML-declared anchor", "<a name=\"intro\"></a>\n\n# Intro\n",
       "<p><a></a></p>\n<h1 id=\"intro\">Intro</h1>\n"},
      {"nested notes' headings have none", "::: box\n# Inner\n:::\n\n# Outer\n",
       "<div class=\"box\">\n<h1>Inner</h1>\n</div>\n<h1 id=\"outer\">Outer</h1>\n"},
      {"same-note link unchanged without a prefix", "[a](#intro) [b](x.md#intro) [c](#)\n",
       "<p><a href=\"#intro\">a</a> <a href=\"x.md#intro\">b</a> <a href=\"#\">c</a></p>\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(HTML(c.in), c.want) << c.name;
}

// Under a prefix every id the HTML holds, and every link within the note,
// carries it; links to other notes do not.
TEST(HTML, IdPrefix) {
  const htmlOptions opt{.idPrefix = "n-"};
  const htmlCase cases[] = {
      {"headings and fragment links", "# Install\n\nSee [it](#install), [x](a.md#install), [t](#).\n",
       "<h1 id=\"n-install\">Install</h1>\n<p>See <a href=\"#n-install\">it</a>, "
       "<a href=\"a.md#install\">x</a>, <a href=\"#\">t</a>.</p>\n"},
      {"fragment percent-encoded as any href", "# Ünï\n\n[u](#ünï)\n",
       "<h1 id=\"n-ünï\">Ünï</h1>\n<p><a href=\"#n-%C3%BCn%C3%AF\">u</a></p>\n"},
      {"footnotes", "a[^1]\n\n[^1]: b\n",
       "<p>a<sup class=\"footnote-ref\"><a href=\"#n-fn-1\" id=\"n-fnref-1\">1</a></sup></p>\n"
       "<section class=\"footnotes\">\n<ol>\n<li id=\"n-fn-1\">\n<p>b</p>\n"
       "<a href=\"#n-fnref-1\" class=\"footnote-backref\">\xE2\x86\xA9</a>\n</li>\n</ol>\n"
       "</section>\n"},
      // The paragraph holds raw HTML, so the renderer's own markup goes
      // through the sanitiser with it: prefixed once, not twice.
      {"footnote beside inline HTML", "<kbd>k</kbd>[^1] [x](#top)\n\n[^1]: b\n",
       "<p><kbd>k</kbd><sup class=\"footnote-ref\"><a href=\"#n-fn-1\" id=\"n-fnref-1\">1</a>"
       "</sup> <a href=\"#n-top\">x</a></p>\n"
       "<section class=\"footnotes\">\n<ol>\n<li id=\"n-fn-1\">\n<p>b</p>\n"
       "<a href=\"#n-fnref-1\" class=\"footnote-backref\">\xE2\x86\xA9</a>\n</li>\n</ol>\n"
       "</section>\n"},
      {"raw ids and names prefixed, links to them too",
       "<div id=\"cookie\"><a name=\"forms\" href=\"#forms\">f</a></div>\n\n"
       "[c](#cookie) <span id=x>s</span> <img name=\"y\" id=\"\" src=\"i\">\n",
       "<div id=\"n-cookie\"><a name=\"n-forms\" href=\"#n-forms\">f</a></div>\n"
       "<p><a href=\"#n-cookie\">c</a> <span id=\"n-x\">s</span> <img src=\"i\" /></p>\n"},
      // A browser takes the id over the name for "#n-intro".
      {"HTML anchor named as a heading", "<a name=\"intro\"></a>\n\n# Intro\n",
       "<p><a name=\"n-intro\"></a></p>\n<h1 id=\"n-intro\">Intro</h1>\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(HTML(c.in, opt), c.want) << c.name;
  // Escaped raw HTML is text; unsafe raw HTML is passed on as typed, and
  // only the renderer's ids carry the prefix.
  EXPECT_EQ(HTML("<b id=\"x\">b</b>\n", {.raw = rawHTML::escape, .idPrefix = "n-"}),
            "<p>&lt;b id=&quot;x&quot;&gt;b&lt;/b&gt;</p>\n");
  EXPECT_EQ(HTML("# H <b id=\"x\">b</b>\n", {.raw = rawHTML::unsafe, .idPrefix = "n-"}),
            "<h1 id=\"n-h-b\">H <b id=\"x\">b</b></h1>\n");
}

TEST(HTML, Page) {
  // The head up to the style sheet, and what follows it.
  const std::string head =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  auto page = [](std::string note, htmlOptions opt) {
    opt.page = true;
    std::string out = HTML(std::move(note), opt);
    // The built-in style sheet, as one piece.
    size_t a = out.find("<style>\n"), b = out.find("</style>\n");
    if (a != std::string::npos && b != std::string::npos) out.replace(a, b + 9 - a, "<style/>\n");
    return out;
  };
  struct {
    const char* name;
    std::string in;
    htmlOptions opt;
    std::string want;
  } cases[] = {
      {"first heading's text as title", "intro\n\n## A *b* & c\n\n# second\n", {},
       head + "<title>A b &amp; c</title>\n<style/>\n</head>\n<body>\n<p>intro</p>\n"
              "<h2 id=\"a-b--c\">A <em>b</em> &amp; c</h2>\n<h1 id=\"second\">second</h1>\n"
              "</body>\n</html>\n"},
      {"no heading", "no heading\n", {},
       head + "<title></title>\n<style/>\n</head>\n<body>\n<p>no heading</p>\n</body>\n"
              "</html>\n"},
      {"title given, escaped", "# H\n", {.title = "<Plan> & \"more\""},
       head + "<title>&lt;Plan&gt; &amp; &quot;more&quot;</title>\n<style/>\n</head>\n<body>\n"
              "<h1 id=\"h\">H</h1>\n</body>\n</html>\n"},
      {"style sheet linked, escaped", "x\n", {.css = "https://a.b/s.css?a=1&b=\"2\""},
       head + "<title></title>\n<link rel=\"stylesheet\" "
              "href=\"https://a.b/s.css?a=1&amp;b=&quot;2&quot;\">\n</head>\n<body>\n<p>x</p>\n"
              "</body>\n</html>\n"},
      {"relative style sheet", "x\n", {.css = "../style.css"},
       head + "<title></title>\n<link rel=\"stylesheet\" href=\"../style.css\">\n</head>\n"
              "<body>\n<p>x</p>\n</body>\n</html>\n"},
      {"refused style sheet: the built-in one", "x\n", {.css = "javascript:alert(1)"},
       head + "<title></title>\n<style/>\n</head>\n<body>\n<p>x</p>\n</body>\n</html>\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(page(c.in, c.opt), c.want) << c.name;
  // The built-in sheet keeps the measure and has a dark variant.
  std::string style = HTML("x\n", {.page = true});
  EXPECT_NE(style.find("max-width:45rem"), std::string::npos);
  EXPECT_NE(style.find("@media (prefers-color-scheme:dark)"), std::string::npos);
  // Without page, neither the title nor the style sheet is written.
  EXPECT_EQ(HTML("x\n", {.css = "a.css", .title = "t"}), "<p>x</p>\n");
}

TEST(HTML, StylesheetURL) {
  for (const char* ok : {"style.css", "/s/style.css", "../s.css", "//cdn.example/s.css",
                         "http://a/s.css", "HTTPS://a/s.css", "s.css?v=1:2", "#x"})
    EXPECT_TRUE(StylesheetURL(ok)) << ok;
  for (const char* refused : {"javascript:alert(1)", " java\tscript:x", "data:text/css,p{}",
                              "file:///etc/s.css", "C:\\s.css", "ftp://a/s.css"})
    EXPECT_FALSE(StylesheetURL(refused)) << refused;
}

TEST(SanitizeHTML, AllowList) {
  const htmlCase cases[] = {
      {"harmless tags kept",
       "<kbd>a</kbd><sub>b</sub><sup>c</sup><mark>d</mark><ins>e</ins><abbr "
       "title=\"t\">f</abbr><br>",
       "<kbd>a</kbd><sub>b</sub><sup>c</sup><mark>d</mark><ins>e</ins><abbr "
       "title=\"t\">f</abbr><br />"},
      {"details", "<details open><summary>s</summary>b</details>",
       "<details open=\"\"><summary>s</summary>b</details>"},
      {"image attributes", "<img src=a.png alt=x width=3 height=4 style=\"x\" onload=y>",
       "<img src=\"a.png\" alt=\"x\" width=\"3\" height=\"4\" />"},
      {"unknown element: text kept", "<blink>a</blink><form><input value=v>b</form>", "ab"},
      {"script and style go with their content", "a<script>x()</script><style>p{}</style>b", "ab"},
      {"svg and mathml: text only",
       "<svg><g onload=x><text>t</text></g><script>x</script></svg>"
       "<math><mi>m</mi></math>",
       "tm"},
      {"raw text elements show their text", "<xmp><b>x</b></xmp>", "&lt;b&gt;x&lt;/b&gt;"},
      {"comments and doctypes dropped", "<!-- c --><!DOCTYPE html><?x?>a", "a"},
      {"comments alone", "<!-- a -->\n <!-- b --!>\t<!-- <b> -- -->\n", "\n \t\n"},
      {"comments that end early", "<!--> a <!---> b <!-- c -->", " a  b "},
      {"comment never ended", "<!-- a <b>", "&lt;!-- a &lt;b&gt;"},
      {"bogus comments", "<?x?>a</ 3>b", "ab"},
      {"ids only for footnotes", "<a id=fnref-1 name=n>a</a><b id=x>b</b>",
       "<a id=\"fnref-1\">a</a><b>b</b>"},
      {"closed in order", "<b><i>x</b>y", "<b><i>x</i></b><i>y</i>"},
      {"table completed", "<table><td>a", "<table><tbody><tr><td>a</td></tr></tbody></table>"},
      {"pre keeps a leading line feed", "<pre>\n\nx</pre>", "<pre>\n\nx</pre>"},
      {"entities decoded and written again", "<a title='&lt;&#34;&amp;'>&copy;&#x41;</a>",
       "<a title=\"&lt;&quot;&amp;\">\xC2\xA9"
       "A</a>"},
  };
  for (const auto& c : cases) EXPECT_EQ(SanitizeHTML(c.in), c.want) << c.name;
}

// The policy names elements as text: a name the parser does not know (a
// slip of the keyboard) would match no tag, and the element it means would
// be dropped without a word.
TEST(HTMLPolicy, NamesTheParserKnows) {
  for (const htmlout::elementRule& r : htmlout::elements)
    EXPECT_NE(gumbo_tagn_enum(r.name.data(), static_cast<unsigned>(r.name.size())),
              GUMBO_TAG_UNKNOWN)
        << r.name;
  for (std::string_view v : htmlout::voidElements)
    EXPECT_NE(gumbo_tagn_enum(v.data(), static_cast<unsigned>(v.size())), GUMBO_TAG_UNKNOWN) << v;
}

// Every element the policy keeps, with every attribute it lists for it, in
// a place where the parser lets the element stand, comes back with them all;
// a block element comes back only outside a paragraph.
TEST(HTMLPolicy, KeptAsTheTablesSay) {
  auto context = [](std::string_view name) -> std::pair<std::string, std::string> {
    for (std::string_view cell : {"td", "th"})
      if (name == cell) return {"<table><tr>", "</tr></table>"};
    if (name == "tr") return {"<table>", "</table>"};
    for (std::string_view part : {"caption", "col", "colgroup", "thead", "tbody", "tfoot"})
      if (name == part) return {"<table>", "</table>"};
    if (name == "rp" || name == "rt") return {"<ruby>", "</ruby>"};
    return {"", ""};
  };
  for (const htmlout::elementRule& r : htmlout::elements) {
    if (r.how == htmlout::keep::never) continue;
    auto [before, after] = context(r.name);
    std::string tag = "<" + std::string(r.name) + " title=t onclick=x style=y";
    for (std::string_view a : r.attributes)
      if (!a.empty()) tag += " " + std::string(a) + "=v";
    tag += ">";
    std::string out = SanitizeHTML(before + tag + "z" + after);
    std::string want = "<" + std::string(r.name) + " title=\"t\"";
    for (std::string_view a : r.attributes)
      if (!a.empty()) want += " " + std::string(a) + "=\"v\"";
    EXPECT_NE(out.find(want), std::string::npos) << r.name << ": " << out;
    EXPECT_EQ(out.find("onclick"), std::string::npos) << r.name << ": " << out;
    EXPECT_EQ(out.find("style"), std::string::npos) << r.name << ": " << out;
    // Inside a paragraph.
    std::string inParagraph = HTML("a " + before + tag + "z" + after + "\n");
    bool kept = inParagraph.find("<" + std::string(r.name) + " ") != std::string::npos;
    EXPECT_EQ(kept, r.how == htmlout::keep::phrasing) << r.name << ": " << inParagraph;
  }
}

// Void elements never count as open where the nesting of a fragment is
// measured, whether kept (br) or dropped (input, param); an element that is
// not void does.
TEST(HTMLPolicy, VoidElementsDoNotNest) {
  auto times = [](std::string_view s, int n) {
    std::string r;
    for (int i = 0; i < n; i++) r += s;
    return r;
  };
  EXPECT_EQ(SanitizeHTML(times("<br>", 600) + "x"), times("<br />", 600) + "x");
  EXPECT_EQ(SanitizeHTML(times("<input>", 600) + "x"), "x");
  EXPECT_EQ(SanitizeHTML(times("<param>", 600) + "x"), "x");
  EXPECT_TRUE(SanitizeHTML(times("<span>", 600) + "x").starts_with("&lt;span&gt;"));
}

TEST(SanitizeHTML, URLs) {
  const struct {
    const char* url;
    bool link, image;
  } cases[] = {
      {"https://example.com/a?b#c", true, true},
      {"/relative", true, true},
      {"mailto:a@b.c", true, true},
      {"javascript:alert(1)", false, false},
      {" JaVaScRiPt:alert(1)", false, false},
      {"java&#x09;script:alert(1)", false, false},
      {"java&#10;script:alert(1)", false, false},
      {"&#106;avascript:alert(1)", false, false},
      {"vbscript:msgbox", false, false},
      {"data:text/html,<script>x</script>", false, false},
      {"data:image/png;base64,iVBOR", false, true},
      {"DATA:image/GIF;base64,R0lG", false, true},
      {"data:image/svg+xml,<svg onload=x>", false, false},
      {"java%73cript:x", true, true},  // not a scheme: a relative path
  };
  for (const auto& c : cases) {
    std::string link = SanitizeHTML(std::string("<a href=\"") + c.url + "\">x</a>");
    EXPECT_EQ(link.find("href") != std::string::npos, c.link) << c.url << " " << link;
    std::string img = SanitizeHTML(std::string("<img src=\"") + c.url + "\">");
    EXPECT_EQ(img.find("src") != std::string::npos, c.image) << c.url << " " << img;
    // Markdown destinations are judged alike (entities are text there).
    if (std::string_view(c.url).find('&') == std::string_view::npos && c.url[0] != ' ' &&
        c.url[0] != '\x01' && std::string_view(c.url).find('<') == std::string_view::npos) {
      std::string md = HTML(std::string("[x](") + c.url + ") ![y](" + c.url + ")\n");
      EXPECT_EQ(md.find("href") != std::string::npos, c.link) << c.url << " " << md;
      EXPECT_EQ(md.find("src") != std::string::npos, c.image) << c.url << " " << md;
    }
  }
}

// A browser drops leading controls before it reads the scheme.
TEST(HTML, ControlBeforeScheme) {
  EXPECT_EQ(HTML("[x](<\x01javascript:x>)\n"), "<p><a>x</a></p>\n");
}

// Sanitised HTML sanitised again is the same bytes, on the shapes where a
// parser's second reading is known to differ from its first (mutation XSS).
TEST(SanitizeHTML, FixedPoint) {
  const char* cases[] = {
      "<b><i>x</b>y</i>",
      "<p><div>a</div></p>",
      "<a href=1><a href=2>x</a></a>",
      "<a href=x><form><a href=y>z",
      "<table><b>x<tr><td>y</table>",
      "<table><form><tr><td>a",
      "<svg></p><style><a id=\"</style><img src=1 onerror=alert(1)>\">",
      "<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>",
      "<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\">",
      "<form><math><mtext></form><form><mglyph><style></math><img src onerror=alert(1)>",
      "<select><b>a</b><option>b",
      "<ul><li>a<p>b<li>c",
      "<pre>\n\nx</pre><pre>\ny</pre>",
      "<textarea>\n<b>x</b></textarea>",
      "<h1><h2>a</h1></h2>",
      "<dl><dt>a<dd>b<dt>c",
      "<b>\r\nx\r</b>",
      "<plaintext><b>x",
      "<template><b>x</b></template>y",
      "<img src=\"x\" alt=\"`\"><a title='\"'>q",
      // Comments never ended, shown as text the parser reads back alike.
      "<!!h1\n-f\x02\x7f\xef\xb7\x90\n",
      "<!-- a\r\nb\rc",
      // References to characters that the parser replaces when typed.
      "<b title=\"&#x04;&#13;\">&#x04;&#xFDD0;&#13;x</b>",
  };
  for (const char* c : cases) {
    std::string once = SanitizeHTML(c);
    EXPECT_EQ(SanitizeHTML(once), once) << c;
  }
}

// Deep nesting: kept elements stop nesting at a bound (the writer's stack
// is its own either way), and a fragment that nests far deeper than any
// page is shown as text, which spares the parser's time on it.
TEST(SanitizeHTML, DeepNesting) {
  std::string deep;
  for (int i = 0; i < 400; i++) deep += "<div>";
  std::string out = SanitizeHTML(deep + "x");
  EXPECT_NE(out.find("<div><div>"), std::string::npos);
  EXPECT_EQ(SanitizeHTML(out), out);
  for (int i = 0; i < 20000; i++) deep += "<b></x>";
  out = SanitizeHTML(deep + "x");
  EXPECT_TRUE(out.starts_with("&lt;div&gt;&lt;div&gt;")) << out.substr(0, 100);
  EXPECT_EQ(SanitizeHTML(out), out);
}

}  // namespace
}  // namespace quill::markdown
