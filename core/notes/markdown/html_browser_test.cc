// The renderer's output in a real browser: headless Chromium loads one page
// per raw HTML mode, rendered from a table of hostile notes, and reports
// whether any script ran (a hook that every payload calls, checked after
// load and after a tick), whether the page holds anything that could run
// (an on* attribute, a javascript:, vbscript: or data: link as the browser
// itself reads it, a script, frame, object, form, base or style element, a
// style attribute), and whether the text after each hostile block still
// shows. The same table through the unsafe mode must run something, so the
// page can tell. Skipped where Chromium is not installed.
#include <gtest/gtest.h>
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

// Loads the page of every hostile note rendered in one mode.
report load(const std::string& browser, rawHTML mode) {
  char tmpl[] = "/tmp/quill-browser-XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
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
  std::string cmd = browser +
                    " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                    " --disable-background-networking --disable-component-update --disable-sync"
                    " --user-data-dir=" +
                    (dir / "profile").string() + " --virtual-time-budget=3000 --dump-dom file://" +
                    (dir / "page.html").string() + " 2>/dev/null";
  std::string dom;
  if (std::FILE* f = popen(cmd.c_str(), "r")) {
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) dom.append(buf, n);
    pclose(f);
  }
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

}  // namespace
}  // namespace quill::markdown
