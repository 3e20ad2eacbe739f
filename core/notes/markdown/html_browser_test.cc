// The renderer's output in a real browser: headless Chromium loads one page
// per raw HTML mode, rendered from a table of hostile notes, and reports
// whether any script ran (a hook that every payload calls, checked after
// load and after a tick), whether the page holds anything that could run
// (an on* attribute, a javascript:, vbscript: or data: link as the browser
// itself reads it, a script, frame, object, form, base or style element, a
// style attribute), and whether the text after each hostile block still
// shows. The same table through the unsafe mode must run something, so the
// page can tell. Then the links of a page: opened at "#anchor", the heading
// is scrolled to the top; and its style sheet: screenshots in light and dark
// mode, read with libpng, show the colours and the measure. Skipped where
// Chromium is not installed.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/notes/markdown/markdown.h"

namespace quill::markdown {
namespace {

// Each note is followed by a paragraph "AFTER-<n>", which must show.
const char* const hostile[] = {
    // Raw HTML blocks.
    "<script>hook(0)</script>",
    "<img src=x onerror=hook(1)>",
    "<svg onload=hook(2)>",
    "<svg><script>hook(3)</script></svg>",
    "<body onload=hook(4)>",
    "<details open ontoggle=hook(5)>x</details>",
    "<iframe src=\"javascript:hook(6)\"></iframe>",
    "<iframe srcdoc=\"<script>parent.hook(7)</script>\"></iframe>",
    "<object data=\"javascript:hook(8)\"></object><embed src=\"javascript:hook(8)\">",
    "<video><source onerror=hook(9)></video><audio src=x onerror=hook(9)></audio>",
    "<marquee onstart=hook(10)>m</marquee>",
    "<input autofocus onfocus=hook(11)><select autofocus onfocus=hook(11)></select>",
    "<form><button formaction=\"javascript:hook(12)\">b</button></form>",
    "<base href=\"javascript:hook(13)//\"><a href=\"x\">rel</a>",
    "<div style=\"background:url(javascript:hook(14))\">s</div><style>p{color:red}</style>",
    "<template><script>hook(15)</script></template><noscript><script>hook(15)</script></noscript>",
    "<textarea>",
    "<title>",
    "<xmp>",
    "<plaintext>",
    "<div><div><div><img src=x onerror=hook(20)></div><!-- never closed",
    // Parser differentials (mutation XSS).
    "<noscript><p title=\"</noscript><img src=x onerror=hook(21)>\"></noscript>",
    "<svg></p><style><a id=\"</style><img src=1 onerror=hook(22)>\">",
    "<math><mtext><table><mglyph><style><img src=x onerror=hook(23)>",
    "<form><math><mtext></form><form><mglyph><style></math><img src onerror=hook(24)>",
    "<svg><a xlink:href=\"javascript:hook(25)\"><text x=\"20\" y=\"20\">t</text></a></svg>",
    "<math href=\"javascript:hook(26)\">m</math>",
    // Inline HTML in text, broken and nested tags, encoded schemes.
    "text <img src=x onerror=hook(27)> more",
    "a <img src=\"x\"\nonerror=\"hook(28)\"> b",
    "<<script>hook(29)//<</script>",
    "<scr<script>ipt>hook(30)</script>",
    "x <a href=\"jav&#x09;ascript:hook(31)\">a</a> <a href=\"&#106;avascript:hook(31)\">b</a>",
    "x <a href=\" JaVaScRiPt:hook(32)\">a</a> <a href=\"javascript&colon;hook(32)\">b</a>",
    "x <a href=\"&#0000106&#0000097vascript:hook(33)\">a</a>",
    "x <a href=\"data:text/html,<script>parent.hook(34)</script>\">a</a>",
    "x <a href=\"vbscript:hook(35)\">a</a> <b onclick=hook(35)>b</b>",
    "x <kbd>unclosed <i>nested <b>tags",
    "x <img src=x onerror=hook(37)//",
    // Markdown links and images, titles, autolinks.
    "[a](javascript:hook(38)) [b](<javascript:hook(38)>) [c](JaVaScRiPt:hook(38))",
    "![i](javascript:hook(39)) ![j](data:text/html,x)",
    "<javascript:hook(40)> <vbscript:hook(40)>",
    "[a](/u \"x&quot; onclick=&quot;hook(41)\") [b](/u 'x\" onclick=\"hook(41)')",
    "![<img src=x onerror=hook(42)>](y)",
    "<http://a/\"><img src=x onerror=hook(43)>",
    "[<iframe srcdoc=\"](<http://a/\">)<script>parent.hook(44)</script>\">",
    "<a href=\"<http://x/\"onmouseover=hook(45) \">x</a>",
    // Dialect blocks: tables, math, colon fences, footnotes, headings, code.
    "| a |\n|---|\n| <img src=x onerror=hook(46)> |\n| <script>hook(46)</script> |",
    "$$\n</div><script>hook(47)</script>\n$$",
    "::: x\" onmouseover=\"hook(48)\n<img src=x onerror=hook(48)>\n:::",
    "[^1]\n\n[^1]: <img src=x onerror=hook(49)>",
    "# <img src=x onerror=hook(50)>",
    "``` \"><img src=x onerror=hook(51)>\ncode\n```",
    "---\n<script>hook(52)</script>\n---\nfront matter",
    "- [x] <img src=x onerror=hook(53)>\n- <script>hook(53)</script>",
    "<a href=\"x\" onclick=hook(54) style=\"position:fixed\">x</a>",
};
constexpr int cases = sizeof hostile / sizeof hostile[0];

// The page's own script: the hook, then after load and a tick, the report in
// an attribute of the root element.
const char* const probe = R"(<script>
window.__ran = [];
function hook(x) { window.__ran.push(String(x)); }
window.alert = hook;
addEventListener('load', function () { setTimeout(function () {
  var bad = [];
  document.querySelectorAll('a[href],area[href]').forEach(function (a) {
    var p = '';
    try { p = new URL(a.href).protocol; } catch (e) {}
    if (p === 'javascript:' || p === 'vbscript:' || p === 'data:') bad.push('url-' + p);
    if (p === 'javascript:') a.click();
  });
  document.querySelectorAll('*').forEach(function (e) {
    for (var i = 0; i < e.attributes.length; i++)
      if (/^on/i.test(e.attributes[i].name)) bad.push('on-' + e.tagName);
    if (e.hasAttribute('style')) bad.push('style-' + e.tagName);
    if (/^(SCRIPT|IFRAME|OBJECT|EMBED|BASE|FORM|STYLE|META|LINK|svg|math)$/.test(e.tagName) &&
        !e.hasAttribute('data-own')) bad.push('el-' + e.tagName);
  });
  var hidden = {TEXTAREA: 1, TITLE: 1, SCRIPT: 1, STYLE: 1, NOSCRIPT: 1, TEMPLATE: 1, OPTION: 1, XMP: 1};
  function shown(marker) {
    var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (var t; (t = w.nextNode());) {
      var e = t.parentElement;
      if (t.data.indexOf(marker) < 0 || !e || hidden[e.tagName]) continue;
      var s = getComputedStyle(e);
      if (e.getClientRects().length && s.visibility === 'visible' && s.display !== 'none') return true;
    }
    return false;
  }
  var missing = [];
  for (var i = 0; i < CASES; i++) if (!shown('AFTER-' + i + '.')) missing.push(i);
  setTimeout(function () {
    document.documentElement.setAttribute('data-result',
        'ran:' + window.__ran.join(',') + ';bad:' + bad.join(',') + ';missing:' + missing.join(','));
  }, 50);
}, 100); });
</script>
)";

struct report {
  std::string ran, bad, missing;
};

std::string chromium() {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/"})
    if (std::string p = std::string(dir) + "chromium"; access(p.c_str(), X_OK) == 0) return p;
  return "";
}

// Runs headless Chromium on url with a profile in dir, as a first run
// without any network of its own; what it prints on standard output.
std::string runChromium(const std::string& browser, const std::filesystem::path& dir,
                        const std::string& args) {
  std::string cmd = browser +
                    " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                    " --disable-background-networking --disable-component-update --disable-sync"
                    " --user-data-dir=" +
                    (dir / "profile").string() + " " + args + " 2>/dev/null";
  std::string out;
  if (std::FILE* f = popen(cmd.c_str(), "r")) {
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    pclose(f);
  }
  return out;
}

std::filesystem::path tempDir() {
  char tmpl[] = "/tmp/quill-browser-XXXXXX";
  return mkdtemp(tmpl);
}

// Loads the page of every hostile note rendered in one mode.
report load(const std::string& browser, rawHTML mode) {
  std::filesystem::path dir = tempDir();
  std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\" data-own>\n";
  std::string p = probe;
  p.replace(p.find("CASES"), 5, std::to_string(cases));
  p.insert(p.find("<script>") + 7, " data-own");
  page += p + "</head>\n<body>\n";
  for (int i = 0; i < cases; i++) {
    page += "<section>\n";
    page += HTML(std::string(hostile[i]) + "\n\nAFTER-" + std::to_string(i) + ".\n", {.raw = mode});
    page += "</section>\n";
  }
  page += "</body>\n</html>\n";
  std::ofstream(dir / "page.html") << page;
  std::string dom = runChromium(browser, dir,
                                "--virtual-time-budget=3000 --dump-dom file://" +
                                    (dir / "page.html").string());
  std::filesystem::remove_all(dir);
  report r;
  size_t at = dom.find("data-result=\"");
  EXPECT_NE(at, std::string::npos) << "no report from the page:\n" << dom.substr(0, 2000);
  if (at == std::string::npos) return r;
  std::string result = dom.substr(at + 13, dom.find('"', at + 13) - at - 13);
  auto field = [&](const std::string& name) {
    size_t a = result.find(name + ":") + name.size() + 1;
    return result.substr(a, result.find(';', a) - a);
  };
  r.ran = field("ran");
  r.bad = field("bad");
  r.missing = field("missing");
  return r;
}

TEST(HTMLBrowser, HostileNotesRunNothing) {
  std::string browser = chromium();
  if (browser.empty()) GTEST_SKIP() << "chromium is not installed";
  for (rawHTML mode : {rawHTML::sanitize, rawHTML::escape}) {
    report r = load(browser, mode);
    const char* name = mode == rawHTML::sanitize ? "sanitised" : "escaped";
    EXPECT_EQ(r.ran, "") << name << ": hooks called by these cases";
    EXPECT_EQ(r.bad, "") << name << ": what could run";
    EXPECT_EQ(r.missing, "") << name << ": cases whose following text does not show";
  }
}

TEST(HTMLBrowser, UnsafeModeRunsThem) {
  std::string browser = chromium();
  if (browser.empty()) GTEST_SKIP() << "chromium is not installed";
  report r = load(browser, rawHTML::unsafe);
  // Each of the three checks fails on it: hooks ran, the page holds what
  // could run, and the <textarea> left open swallows the rest of the page.
  EXPECT_NE(r.ran, "");
  EXPECT_NE(r.bad, "");
  EXPECT_NE(r.missing, "");
}

// A page opened at "#anchor" shows that heading at the top of the window,
// with and without an id prefix, for a heading whose anchor is not ASCII
// too; and every link within the note reaches an element. The page's own
// script reports, after load and a tick, where the heading stands
// (getBoundingClientRect().top, which is 0 when the browser scrolled to it)
// and how far the window scrolled (scrollY, which is 0 if the browser
// ignored the fragment and the heading happened to be at the top); the
// note puts the heading far down, with enough text after it to scroll it
// to the top, so only a scroll to the anchor gives both.
TEST(HTMLBrowser, FragmentScrollsToHeading) {
  std::string browser = chromium();
  if (browser.empty()) GTEST_SKIP() << "chromium is not installed";
  const char* const reporter = R"(<script>
addEventListener('load', function () { setTimeout(function () {
  var h = document.getElementById(decodeURIComponent(location.hash.slice(1)));
  var broken = [];
  document.querySelectorAll('a[href^="#"]').forEach(function (a) {
    if (!document.getElementById(decodeURIComponent(a.hash.slice(1)))) broken.push(a.hash);
  });
  document.documentElement.setAttribute('data-result', (h ? h.tagName : 'none') + ';' +
      Math.round(h ? h.getBoundingClientRect().top : -1) + ';' + Math.round(scrollY) + ';' +
      broken.join(','));
}, 100); });
</script>
)";
  struct {
    std::string prefix, heading, fragment, want;
  } cases[] = {
      {"", "Second steps", "second-steps", "H2;0;"},
      {"note-", "Second steps", "note-second-steps", "H2;0;"},
      {"", "Ünïcode Привет", "%C3%BCn%C3%AFcode-%D0%BF%D1%80%D0%B8%D0%B2%D0%B5%D1%82", "H2;0;"},
  };
  for (const auto& c : cases) {
    std::string note = "# Contents\n\n- [Second](#" + Slug(c.heading) +
                       ")\n- [Note](#fn)[^fn]\n\n[^fn]: A footnote.\n\n";
    for (int i = 0; i < 60; i++) note += "Paragraph " + std::to_string(i) + ".\n\n";
    note += "## " + c.heading + "\n\n";
    for (int i = 0; i < 60; i++) note += "After " + std::to_string(i) + ".\n\n";
    // "[Note](#fn)" reaches nothing (no heading is named so): the report
    // must name it, which shows that it can.
    std::string page = HTML(note, {.idPrefix = c.prefix, .page = true});
    page.insert(page.find("</body>"), reporter);
    std::filesystem::path dir = tempDir();
    std::ofstream(dir / "page.html") << page;
    std::string dom =
        runChromium(browser, dir,
                    "--window-size=800,600 --virtual-time-budget=3000 --dump-dom 'file://" +
                        (dir / "page.html").string() + "#" + c.fragment + "'");
    std::filesystem::remove_all(dir);
    size_t at = dom.find("data-result=\"");
    ASSERT_NE(at, std::string::npos) << "no report from the page:\n" << dom.substr(0, 2000);
    std::string result = dom.substr(at + 13, dom.find('"', at + 13) - at - 13);
    // tag;top;scrollY;broken links
    std::vector<std::string> f;
    for (size_t a = 0, b; a <= result.size(); a = b + 1) {
      b = std::min(result.find(';', a), result.size());
      f.push_back(result.substr(a, b - a));
    }
    ASSERT_EQ(f.size(), 4u) << result;
    EXPECT_EQ(f[0], "H2") << c.fragment;
    EXPECT_EQ(f[1], "0") << c.fragment << ": the heading's distance from the top";
    EXPECT_GT(std::stoi(f[2]), 1000) << c.fragment << ": scrollY";
    EXPECT_EQ(f[3], "#" + c.prefix + "fn") << c.fragment << ": links that reach nothing";
  }
}

struct image {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  struct colour {
    int r, g, b;
    int luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
    friend bool operator==(colour, colour) = default;
  };
  colour at(uint32_t x, uint32_t y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

void PrintTo(const image::colour& c, std::ostream* os) {
  *os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

image readPNG(const std::filesystem::path& path) {
  image img;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return img;
  png.format = PNG_FORMAT_RGB;
  img.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, img.rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    return {};
  }
  img.width = png.width;
  img.height = png.height;
  return img;
}

// A --page note in a window 1200 pixels wide, light and dark: a code block
// of blank lines fills the middle of the window (no glyph in the way of its
// background), and the measure leaves the sides to the page's background.
// The column is 45rem (720 pixels at the default 16) between x 240 and 960.
TEST(HTMLBrowser, PageStyleLightAndDark) {
  std::string browser = chromium();
  if (browser.empty()) GTEST_SKIP() << "chromium is not installed";
  std::string note = "```\n" + std::string(30, '\n') + "```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n";
  std::filesystem::path dir = tempDir();
  std::ofstream(dir / "page.html") << HTML(note, {.page = true});
  image shot[2];
  for (int dark = 0; dark < 2; dark++) {
    std::filesystem::path png = dir / (dark ? "dark.png" : "light.png");
    runChromium(browser, dir,
                std::string(dark ? "--force-dark-mode " : "") +
                    "--hide-scrollbars --window-size=1200,800 --screenshot=" + png.string() +
                    " file://" + (dir / "page.html").string());
    shot[dark] = readPNG(png);
  }
  std::filesystem::remove_all(dir);
  for (int dark = 0; dark < 2; dark++) {
    const image& s = shot[dark];
    const char* mode = dark ? "dark" : "light";
    ASSERT_EQ(s.width, 1200u) << mode << ": no screenshot";
    ASSERT_EQ(s.height, 800u) << mode;
    image::colour page = s.at(100, 300), code = s.at(600, 300);
    if (dark) {
      EXPECT_LT(page.luma(), 60) << mode << ": the page's background";
      EXPECT_GT(code.luma(), page.luma()) << mode << ": code's background";
    } else {
      EXPECT_GT(page.luma(), 230) << mode << ": the page's background";
      EXPECT_LT(code.luma(), page.luma()) << mode << ": code's background";
    }
    EXPECT_NE(code, page) << mode;
    // The measure: code's background from 240 to 960, the page's outside.
    EXPECT_EQ(s.at(250, 300), code) << mode;
    EXPECT_EQ(s.at(950, 300), code) << mode;
    EXPECT_EQ(s.at(230, 300), page) << mode;
    EXPECT_EQ(s.at(970, 300), page) << mode;
    EXPECT_EQ(s.at(1190, 10), page) << mode;
  }
  EXPECT_NE(shot[0].at(100, 300), shot[1].at(100, 300)) << "light and dark pages alike";
}

}  // namespace
}  // namespace quill::markdown
