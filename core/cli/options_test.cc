#include "core/cli/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr cli::option options[] = {{"--to", true}, {"--wait", false}};

// What the scanner hands out, one entry a word: a word that names no option
// as it is; an option between angle brackets, with its value after a blank
// when it has one ("<--to lap>", "<--wait>", "<--to>" when none was left).
std::vector<std::string> scanned(const std::vector<std::string>& args) {
  std::vector<std::string> got;
  cli::optionScanner scan(args, options);
  while (auto w = scan.next()) {
    if (!w->opt) {
      EXPECT_FALSE(w->value) << w->word;
      got.push_back(w->word);
      continue;
    }
    EXPECT_EQ(w->word, w->opt->name);
    got.push_back("<" + w->word + (w->value ? " " + *w->value : "") + ">");
  }
  return got;
}

TEST(Options, Scan) {
  struct {
    std::vector<std::string> args, want;
  } cases[] = {
      {{}, {}},
      {{"a", "--to", "lap", "b"}, {"a", "<--to lap>", "b"}},
      {{"--wait", "x", "--wait"}, {"<--wait>", "x", "<--wait>"}},
      // A value is the next word, whatever it looks like.
      {{"--to", "--wait", "x"}, {"<--to --wait>", "x"}},
      {{"--to", "", "x"}, {"<--to >", "x"}},
      {{"--to", "-"}, {"<--to ->"}},
      // The last word, with nothing left for its value.
      {{"x", "--to"}, {"x", "<--to>"}},
      // Names match exactly: no other letter case, no "=" form, no "--"
      // marker, no abbreviation.
      {{"--TO", "a"}, {"--TO", "a"}},
      {{"--to=lap", "--wait=yes"}, {"--to=lap", "--wait=yes"}},
      {{"--", "--to", "a"}, {"--", "<--to a>"}},
      {{"-t", "--wai", "--waiting"}, {"-t", "--wai", "--waiting"}},
  };
  for (const auto& c : cases) EXPECT_EQ(scanned(c.args), c.want) << testing::PrintToString(c.args);
}

}  // namespace
