// quillmd html end to end through the built tool: files, standard input,
// --page and its style sheet and title, --id-prefix, CR LF notes, the raw
// HTML options, usage errors, output failures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// status is the exit code, or 128 plus the signal number when bash was killed.
struct result {
  int status;  // exit status, or 128 + signal
  std::string out, err;
};

class HTMLCommand : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "quillmd_html_test." + std::to_string(getpid());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Both notes hold a task item, emphasis, a kbd element and a script element; they differ only
    // in line endings, so both must render the same.
    spit("a.md", "# Plan\n\n- [x] *milk* <kbd>K</kbd> <script>x()</script>\n");
    spit("crlf.md", "# Plan\r\n\r\n- [x] *milk* <kbd>K</kbd> <script>x()</script>\r\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void spit(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
  }

  // Runs a bash command line in which $Q is the tool and $D the test's folder.
  result sh(const std::string& line) const {
    const char* bin = std::getenv("QUILL_BIN");
    // $D lets each case name files in the test folder.
    std::string cmd = "Q='" + std::string(bin ? bin : ".") + "/quillmd'; D='" + dir_ + "'; " + line;
    std::string quoted;
    // Each ' becomes '\'' so the line survives being wrapped in single quotes for bash -c.
    for (char c : cmd) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    // popen captures only standard output, so standard error goes to a file in the test folder.
    std::FILE* p = popen(("bash -c '" + quoted + "' 2>" + path("stderr")).c_str(), "r");
    result r{0, {}, {}};
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    int st = pclose(p);
    // A normal exit gives WEXITSTATUS; a signal becomes 128 plus its number.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    std::ifstream f(path("stderr"), std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(f), {});
    return r;
  }

  std::string dir_;
};

// The default rendering keeps the kbd element but drops the script element entirely.
const std::string rendered =
    "<h1 id=\"plan\">Plan</h1>\n<ul>\n<li><input type=\"checkbox\" disabled=\"\" checked=\"\" /> "
    "<em>milk</em> <kbd>K</kbd> </li>\n</ul>\n";

const std::string head =
    "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";

// Covers files, standard input, CR LF, --escape-html, which escapes all raw HTML, and --unsafe,
// which keeps the script. The --page cases check that the title is escaped and that '&' in the
// style sheet URL becomes &amp; (its backslash only stops bash from reading the '&'). The last
// case checks that --id-prefix reaches heading ids, raw HTML ids, footnote ids and the links to
// them.
TEST_F(HTMLCommand, FilesAndStandardInput) {
  const struct {
    const char* line;
    std::string out;
  } cases[] = {
      {"$Q html $D/a.md", rendered},
      {"$Q html < $D/a.md", rendered},
      {"$Q html - < $D/a.md", rendered},
      {"$Q html $D/crlf.md", rendered},
      {"$Q html $D/a.md - $D/a.md < $D/crlf.md", rendered + rendered + rendered},
      {"$Q html --escape-html $D/a.md",
       "<h1 id=\"plan\">Plan</h1>\n<ul>\n<li><input type=\"checkbox\" disabled=\"\" checked=\"\" /> "
       "<em>milk</em> &lt;kbd&gt;K&lt;/kbd&gt; &lt;script&gt;x()&lt;/script&gt;</li>\n</ul>\n"},
      {"$Q html --unsafe $D/a.md",
       "<h1 id=\"plan\">Plan</h1>\n<ul>\n<li><input type=\"checkbox\" disabled=\"\" checked=\"\" /> "
       "<em>milk</em> <kbd>K</kbd> <script>x()</script></li>\n</ul>\n"},
      {"$Q html --page --css ../s.css --title 'My <notes>' $D/a.md",
       head + "<title>My &lt;notes&gt;</title>\n<link rel=\"stylesheet\" href=\"../s.css\">\n"
              "</head>\n<body>\n" +
           rendered + "</body>\n</html>\n"},
      {"$Q html --page --css=https://a.b/s.css?x=1\\&y=2 $D/a.md",
       head + "<title>Plan</title>\n<link rel=\"stylesheet\" href=\"https://a.b/s.css?x=1&amp;y=2\">\n"
              "</head>\n<body>\n" +
           rendered + "</body>\n</html>\n"},
      {"printf '# A\\n\\n[a](#a) <b id=x>x</b>[^1]\\n\\n[^1]: f\\n' | $Q html --id-prefix=n-",
       "<h1 id=\"n-a\">A</h1>\n<p><a href=\"#n-a\">a</a> <b id=\"n-x\">x</b><sup "
       "class=\"footnote-ref\"><a href=\"#n-fn-1\" id=\"n-fnref-1\">1</a></sup></p>\n"
       "<section class=\"footnotes\">\n<ol>\n<li id=\"n-fn-1\">\n<p>f</p>\n<a href=\"#n-fnref-1\" "
       "class=\"footnote-backref\">\xE2\x86\xA9</a>\n</li>\n</ol>\n</section>\n"},
  };
  for (const auto& c : cases) {
    result r = sh(c.line);
    EXPECT_EQ(r.status, 0) << c.line << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.line;
    EXPECT_EQ(r.err, "") << c.line;
  }
  // The built-in style sheet, with the first heading as the title.
  result page = sh("$Q html --page $D/a.md");
  // Without --css the page carries the built-in style sheet inline, and without --title the first
  // heading becomes the title.
  EXPECT_TRUE(page.out.starts_with(head + "<title>Plan</title>\n<style>\n")) << page.out;
  EXPECT_TRUE(page.out.ends_with("</style>\n</head>\n<body>\n" + rendered + "</body>\n</html>\n"))
      << page.out;
}

TEST_F(HTMLCommand, MissingFileIsAnErrorAndTheOthersAreDone) {
  result r = sh("$Q html $D/nosuch.md $D/a.md");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, rendered);
  EXPECT_NE(r.err.find("nosuch.md: No such file"), std::string::npos) << r.err;
}

TEST_F(HTMLCommand, UsageErrors) {
  // Conflicting raw modes, unknown long and short options, a missing, empty or out-of-range id
  // prefix, style sheet URLs that are not http:, https: or relative, a missing title, and --css or
  // --title without --page.
  for (const char* args :
       {"html --unsafe --escape-html x", "html --nope", "html -x", "html --id-prefix", "html --id-prefix=",
        "html --id-prefix 'a b'", "html --id-prefix '\"x'", "html --page --css",
        "html --page --css 'javascript:alert(1)'", "html --page --css file:///s.css",
        "html --page --css 'C:\\s.css'", "html --page --title", "html --css s.css x",
        "html --title t x"}) {
    result r = sh(std::string("$Q ") + args);
    EXPECT_EQ(r.status, 2) << args;
    // Each usage error is exactly one line, with the subcommand named after the tool.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    EXPECT_TRUE(r.err.starts_with("quillmd: html: ")) << r.err;
  }
  EXPECT_NE(sh("$Q html --help")
                .out.find("quillmd html [--unsafe|--escape-html] [--id-prefix P] [--page] "
                          "[FILE...]"),
            std::string::npos);
}

TEST_F(HTMLCommand, OutputFailures) {
  // Writes to /dev/full fail with ENOSPC, which must give status 1 and one error line.
  result full = sh("$Q html $D/a.md > /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "quillmd: write error: No space left on device\n");

  // A reader that goes away: the tool ends quietly, by SIGPIPE, even when
  // its parent ignores that signal.
  std::string big;
  // Large enough that head closes the pipe while output is still being written.
  for (int i = 0; i < 20000; i++) big += "- item <b>" + std::to_string(i) + "</b>\n";
  spit("big.md", big);
  // With SIGPIPE ignored by bash, and so by the tool after exec, the tool is still expected to die
  // by that signal and print nothing.
  for (const char* trap : {"", "trap '' PIPE; "}) {
    result r = sh(
        trap +
        std::string("$Q html $D/big.md $D/big.md | head -c 10 >/dev/null; exit ${PIPESTATUS[0]}"));
    EXPECT_EQ(r.status, 128 + SIGPIPE) << trap;
    EXPECT_EQ(r.err, "") << trap;
  }
}

}  // namespace
