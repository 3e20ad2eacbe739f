/*
 * Runs the subcommands in-process on memory streams instead of through the built tool, and checks
 * what they print for each inline kind, the --cell flag, canon, stats, parse with inline trees
 * attached, and argument errors. run wires the input, output and error streams into an io and
 * gives back the status and the captured output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/cmd/quillmd/quillmd.h"

namespace quillmd {
namespace {

// Runs a subcommand in-process on input; returns its status and output.
std::pair<int, std::string> run(int (*cmd)(const std::vector<std::string>&, const io&),
                                std::vector<std::string> args, const std::string& input) {
  // An empty input gets an empty temporary file instead, since fmemopen may refuse a zero size.
  std::FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
  if (input.empty()) in = std::tmpfile();
  char* buf = nullptr;
  size_t len = 0;
  // buf and len hold the written bytes only once the stream is flushed or closed.
  std::FILE* out = open_memstream(&buf, &len);
  // Error text goes to a temporary file and is not checked.
  std::FILE* err = std::tmpfile();
  int status = cmd(args, io{in, out, err});
  // Closing out first makes buf and len final before they are copied.
  std::fclose(out);
  std::string got(buf, len);
  std::free(buf);
  std::fclose(in);
  std::fclose(err);
  return {status, got};
}

TEST(Inlines, JSONByKind) {
  struct c {
    std::string in, want;
  } cases[] = {
      {"", "[]"},
      {"a  \nb\nc",
       R"([{"kind":"text","src":"a"},{"kind":"hard_break","n":2},{"kind":"text","src":"b"},)"
       R"({"kind":"soft_break"},{"kind":"text","src":"c"}])"},
      {"` a\nb `", R"([{"code":"a b","kind":"code","multiline":true,"src":"` a\nb `"}])"},
      {"<b><ab:c>", R"([{"kind":"html","src":"\u003cb\u003e"},)"
                    R"({"dest":"ab:c","kind":"autolink","src":"\u003cab:c\u003e"}])"},
      {"_a_ ~~b~~",
       R"([{"children":[{"kind":"text","src":"a"}],"kind":"emph","marker":"_","n":1},)"
       R"({"kind":"text","src":" "},)"
       R"({"children":[{"kind":"text","src":"b"}],"kind":"strike","marker":"~","n":2}])"},
      {"![**x**](u 't')",
       R"([{"children":[{"children":[{"kind":"text","src":"x"}],"kind":"strong","marker":"*","n":2}],)"
       R"j("dest":"u","kind":"image","tail":"(u 't')","title":"t"}])j"},
  };
  for (const auto& tc : cases) {
    auto [status, out] = run(runInlines, {}, tc.in);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, tc.want + "\n") << tc.in;
  }
}

TEST(Inlines, CellFlag) {
  // With --cell, the escaped pipe inside a code span is read as a plain '|'; without it, dump
  // keeps the backslash.
  EXPECT_EQ(run(runInlines, {"--cell"}, "`a\\|b`").second,
            R"([{"code":"a|b","kind":"code","multiline":false,"src":"`a\\|b`"}])"
            "\n");
  EXPECT_EQ(run(runDump, {"--cell"}, "`a\\|b`").second, "c\"a|b\"\n");
  EXPECT_EQ(run(runDump, {}, "`a\\|b`").second, "c\"a\\\\|b\"\n");
}

TEST(Canon, PrintsCanonicalText) {
  // Underscore emphasis is rewritten with '*', and a two-space line break becomes a backslash
  // break.
  EXPECT_EQ(run(runCanon, {}, "_a_  \nb").second, "*a*\\\nb\n");
  EXPECT_EQ(run(runCanon, {"--cell"}, "__x__").second, "**x**\n");
}

TEST(Stats, CountsBlocksAndInlines) {
  // Counts every kind, zeros included; the seven text nodes come from the heading, the paragraph
  // lines and the table cells.
  auto [status, out] =
      run(runStats, {}, "# *T*\n\npara `c`\nline\n\n| a | _b_ |\n|---|---|\n| [l](u) | x |\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, R"({"blocks":{"block_quote":0,"code_block":0,"document":1,"heading":1,)"
                 R"("html_block":0,"item":0,"list":0,"paragraph":1,"table":1,"thematic_break":0,)"
                 R"("unknown":0},"inlines":{"autolink":0,"code":1,"emph":2,"hard_break":0,)"
                 R"("html":0,"image":0,"link":1,"soft_break":1,"strike":0,"strong":0,"text":7}})"
                 "\n");
}

TEST(Parse, AttachesInlineTrees) {
  auto [status, out] = run(runParse, {}, "# h\n\na\nb  \n\n|x|\n|-|\n|`y`|\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(
      out,
      R"({"children":[{"inlines":[{"kind":"text","src":"h"}],"kind":"heading","level":1,)"
      R"("line":1,"text":"h"},{"inlines":[{"kind":"text","src":"a"},{"kind":"soft_break"},)"
      R"({"kind":"text","src":"b"}],"kind":"paragraph","line":3,"lines":["a","b  "]},)"
      R"({"align":["none"],"cells":[[[{"code":"y","kind":"code","multiline":false,"src":"`y`"}]]],)"
      R"("header":"|x|","header_cells":[[{"kind":"text","src":"x"}]],"kind":"table","line":7,)"
      R"("lines":["|`y`|"]}],"kind":"document","line":0})"
      "\n");
}

TEST(Inlines, BadArguments) {
  // Two arguments are too many and give 2; a file that cannot be read gives 1.
  EXPECT_EQ(run(runCanon, {"a", "b"}, "").first, 2);
  EXPECT_EQ(run(runStats, {"/nonexistent/file"}, "").first, 1);
}

}  // namespace
}  // namespace quillmd
