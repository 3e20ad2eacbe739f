/*
 * Tests quillmd's block JSON in two ways. blocksOf parses text and runs writeBlock in memory,
 * capturing the output through a memory stream; FieldsByKind checks one small document for each
 * kind of block. run starts the built quillmd through a shell and returns its exit status and
 * standard output. BlocksCommand covers reading a file or standard input, CR LF line ends, and the
 * statuses for a missing file, extra words, an unknown command and no command.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/cmd/quillmd/quillmd.h"
#include "core/notes/markdown/markdown.h"

namespace quillmd {
namespace {

std::string blocksOf(std::string text) {
  auto d = quill::markdown::Parse(std::move(text));
  char* buf = nullptr;
  size_t len = 0;
  // open_memstream grows buf as jsonOut writes; buf and len are only final after fclose, so got is
  // built after it.
  std::FILE* out = open_memstream(&buf, &len);
  jsonOut j(out);
  writeBlock(j, *d.root);
  j.finish();
  std::fclose(out);
  // len - 1 relies on finish ending the output with exactly one line feed, as the command test's
  // expected output shows.
  std::string got(buf, len - 1);  // without the line feed
  std::free(buf);
  return got;
}

TEST(BlockJSON, FieldsByKind) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {"", R"({"children":[],"kind":"document","line":0})"},
      {"# Hi #\n\n***", R"({"children":[{"kind":"heading","level":1,"line":1,"text":"Hi"},)"
                        R"({"kind":"thematic_break","line":3}],"kind":"document","line":0})"},
      {"> 3) [x] a\n>    b",
       R"({"children":[{"children":[{"children":[{"children":[{"kind":"paragraph","line":1,"lines":["[x] a","b"]}],)"
       R"("kind":"item","line":1,"marker":"3","marker_offset":0,"padding":3,"task":2}],)"
       R"j("delim":")","kind":"list","line":1,"ordered":true,"start":3,"tight":true}],)j"
       R"("kind":"block_quote","line":1}],"kind":"document","line":0})"},
      {"~~~ c\n<x>\n~~~\n\n    y",
       R"({"children":[{"fence_char":"~","fence_len":3,"fence_offset":0,"fenced":true,"info":"c",)"
       R"("kind":"code_block","line":1,"lines":["\u003cx\u003e"]},)"
       R"({"fenced":false,"info":"","kind":"code_block","line":5,"lines":["y"]}],"kind":"document","line":0})"},
      {"<div>\n\n[^n]: x\n\n::: a",
       R"({"children":[{"html_type":6,"kind":"html_block","line":1,"lines":["\u003cdiv\u003e"]},)"
       R"({"kind":"unknown","line":3,"lines":["[^n]: x"],"ucount":0,"ukind":"footnote"},)"
       R"({"kind":"unknown","line":5,"lines":["::: a"],"ucount":3,"ukind":"colon_fence"}],"kind":"document","line":0})"},
      {"a|b\n-:|-\n1|2",
       R"({"children":[{"align":["right","none"],"header":"a|b","kind":"table","line":2,"lines":["1|2"]}],)"
       R"("kind":"document","line":0})"},
      {"[a]: /u",
       R"({"children":[{"kind":"unknown","line":0,"lines":["[a]: /u"],"ucount":0,"ukind":"refdef"}],)"
       R"("kind":"document","line":0})"},
  };
  // The input text is printed on failure to show which case broke.
  for (const auto& c : cases) EXPECT_EQ(blocksOf(c.text), c.want) << c.text;
}

// Runs the built tool; returns its exit status and standard output.
std::pair<int, std::string> run(const std::string& args) {
  const char* bin = std::getenv("QUILL_BIN");
  // Standard error is discarded so that only standard output is compared; without QUILL_BIN the
  // tool is looked for in the current folder.
  std::string cmd = std::string(bin ? bin : ".") + "/quillmd " + args + " 2>/dev/null";
  std::FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // WEXITSTATUS turns pclose's wait status into the tool's own exit code, such as 2 for a usage
  // error.
  int status = pclose(p);
  return {WEXITSTATUS(status), out};
}

TEST(BlocksCommand, FileAndStandardInput) {
  std::string path = testing::TempDir() + "quillmd_blocks_test.md";
  // Written in binary so the CR LF line ends reach quillmd unchanged; both runs must still report
  // the plain lines a and b.
  std::ofstream(path, std::ios::binary) << "a\r\nb\r\n";
  const std::string want =
      R"({"children":[{"kind":"paragraph","line":1,"lines":["a","b"]}],"kind":"document","line":0})"
      "\n";
  EXPECT_EQ(run("blocks " + path), std::make_pair(0, want));
  EXPECT_EQ(run("blocks < " + path), std::make_pair(0, want));
  // Status 1 when the file cannot be read.
  EXPECT_EQ(run("blocks /nonexistent/x.md").first, 1);
  // Status 2 for wrong usage: two paths, an unknown command, or no command at all.
  EXPECT_EQ(run("blocks a b").first, 2);
  EXPECT_EQ(run("nosuch").first, 2);
  EXPECT_EQ(run("").first, 2);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace quillmd
