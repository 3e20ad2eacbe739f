// The unified diff of `quillmd fmt -d`, measured against the tools people
// read and apply diffs with: the hunks must be those `diff -u` prints, and
// `patch` must turn the note into its target with them.
#include "core/cmd/quillmd/diff.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace quillmd {
namespace {

namespace fs = std::filesystem;

class Diff : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "quillmd_diff_test." +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : dir_)
      if (c == '/' && &c > dir_.data() + testing::TempDir().size()) c = '_';
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string file(const std::string& name, const std::string& text) const {
    std::string p = dir_ + "/" + name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  static std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  // The hunks `diff -u` prints for the two texts, without its two header
  // lines.
  std::string diffU(const std::string& before, const std::string& after) const {
    std::string a = file("before", before), b = file("after", after), out = dir_ + "/diff";
    int st = std::system(("diff -u " + a + " " + b + " > " + out).c_str());
    EXPECT_NE(st, -1);
    return withoutHeader(slurp(out));
  }

  // A diff's hunks: all but its first two lines.
  static std::string withoutHeader(std::string text) {
    for (int i = 0; i < 2 && !text.empty(); ++i) text.erase(0, text.find('\n') + 1);
    return text;
  }

  // What `patch` makes of before with the diff, or "patch failed".
  std::string patched(const std::string& before, const std::string& diff) const {
    std::string a = file("before", before), p = file("patch", diff), out = dir_ + "/patched";
    fs::remove(out);
    int st =
        std::system(("patch --binary --quiet --force -F0 -o " + out + " " + a + " < " + p).c_str());
    if (st != 0) return "patch failed";
    return slurp(out);
  }

  std::string dir_;
};

std::string lines(int from, int to, const std::string& prefix = "line ") {
  std::string s;
  for (int i = from; i <= to; ++i) s += prefix + std::to_string(i) + "\n";
  return s;
}

struct pair {
  const char* name;
  std::string before, after;
};

const std::vector<pair> formatterChanges = {
    {"SetextHeading", "Title\n=====\n\nSome text.\n", "# Title\n\nSome text.\n"},
    {"Bullets", "Intro\n\n* a\n* b\n* c\n\nEnd\n", "Intro\n\n- a\n- b\n- c\n\nEnd\n"},
    {"RenumberedList", "1. one\n1. two\n1. three\n\npara\n", "1. one\n2. two\n3. three\n\npara\n"},
    {"TablePadding", "# T\n\n|a|b|\n|-|-|\n|long cell|x|\n\nafter\n",
     "# T\n\n| a         | b   |\n| --------- | --- |\n| long cell | x   |\n\nafter\n"},
    {"TrailingBlankLines", "text\n\n\n\n", "text\n"},
    {"BlankLinesAdded", "# A\ntext\n## B\nmore\n", "# A\n\ntext\n\n## B\n\nmore\n"},
    {"BlankLinesRemoved", lines(1, 3) + "\n\n\n" + lines(4, 6) + "\n\n" + lines(7, 9),
     lines(1, 3) + "\n" + lines(4, 6) + "\n" + lines(7, 9)},
    {"NoFinalNewlineBefore", "a\nb\nc", "a\nb\nc\n"},
    {"NoFinalNewlineAfter", "a\nb\nc\n", "a\nb\nc"},
    {"NoFinalNewlineEitherSideInContext", "x\ny\nz", "X\ny\nz"},
    {"NoFinalNewlineEitherSideChanged", "x\ny\nz", "x\ny\nZ"},
    {"FirstAndLastLines", lines(1, 20), "first\n" + lines(2, 19) + "last\n"},
    {"ChangesSixApartShareAHunk", lines(1, 20),
     lines(1, 4) + "five\n" + lines(6, 11) + "twelve\n" + lines(13, 20)},
    {"ChangesSevenApartDoNot", lines(1, 20),
     lines(1, 4) + "five\n" + lines(6, 12) + "thirteen\n" + lines(14, 20)},
    {"EmptyBefore", "", "# New\n\ntext\n"},
    {"EmptyAfter", "# Old\n\ntext\n", ""},
    {"EmptyAfterNoNewline", "x", ""},
    {"CarriageReturnsArePartOfLines", "a\r\nb\r\nc\r\n", "a\r\nb\nc\r\n"},
    {"FenceMarkers", "~~~\ncode\n~~~\n\n    indented\n", "```\ncode\n```\n\n```\nindented\n```\n"},
    {"ParagraphReflowed", "Some words\nwrapped here\nand there.\n\nNext.\n",
     "Some words wrapped here and there.\n\nNext.\n"},
    {"RepeatedLinesAroundAChange", "-\n-\n-\n-\nx\n-\n-\n-\n-\n", "-\n-\n-\n-\n-\n-\n-\n-\n"},
    {"ReplacingOneOfTwoEqualLines", "\n\nText\n", "Intro\n\nText\n"},
    {"LineMovedUp", lines(1, 10) + "moved\n", "moved\n" + lines(1, 10)},
    {"ManyHunks", lines(1, 60),
     [] {
       std::string s;
       for (int i = 1; i <= 60; ++i)
         s += i % 9 == 0 ? "changed\n" : "line " + std::to_string(i) + "\n";
       return s;
     }()},
};

class DiffAgainstDiffU : public Diff, public testing::WithParamInterface<pair> {};

void PrintTo(const pair& p, std::ostream* os) { *os << p.name; }

TEST_P(DiffAgainstDiffU, SameHunks) {
  const pair& p = GetParam();
  std::string got = unifiedDiff("notes/x.md", p.before, p.after);
  ASSERT_TRUE(got.starts_with("--- a/notes/x.md\n+++ b/notes/x.md\n")) << got;
  EXPECT_EQ(withoutHeader(got), diffU(p.before, p.after));
  EXPECT_EQ(patched(p.before, got), p.after);
}

INSTANTIATE_TEST_SUITE_P(Diff, DiffAgainstDiffU, testing::ValuesIn(formatterChanges),
                         [](const testing::TestParamInfo<pair>& i) { return i.param.name; });

// A relative path gains the a/ and b/ that `patch -p1` strips; an absolute
// one stays as given, as diff -u prints it.
TEST(DiffHeader, NamesThePath) {
  const struct {
    const char* path;
    const char* header;
  } cases[] = {
      {"x.md", "--- a/x.md\n+++ b/x.md\n"},
      {"notes/x.md", "--- a/notes/x.md\n+++ b/notes/x.md\n"},
      {"/abs/note.md", "--- /abs/note.md\n+++ /abs/note.md\n"},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(unifiedDiff(c.path, "a\n", "b\n").starts_with(c.header))
        << c.path << "\n"
        << unifiedDiff(c.path, "a\n", "b\n");
}

TEST(DiffEqual, IsEmpty) {
  EXPECT_EQ(unifiedDiff("x.md", "", ""), "");
  EXPECT_EQ(unifiedDiff("x.md", "a\nb", "a\nb"), "");
}

// A note and an edit of it: lines from a small stock, so that many are
// equal and the shortest edit is far from unique, with lines deleted,
// inserted and replaced, and the final line feed sometimes dropped.
std::pair<std::string, std::string> randomPair(std::mt19937& rng, int size, int stock) {
  const std::vector<std::string> base = {"\n", "- item\n", "# Title\n", "text\r\n", "| a |\n"};
  auto line = [&] {
    int k = static_cast<int>(rng() % stock);
    return k < 5 ? base[k] : "line " + std::to_string(k) + "\n";
  };
  std::vector<std::string> a;
  for (int i = 0; i < size; ++i) a.push_back(line());
  std::vector<std::string> b;
  for (const std::string& l : a) {
    switch (rng() % 8) {
      case 0:
        break;
      case 1:
        b.push_back(line());
        break;
      case 2:
        b.push_back(line());
        b.push_back(l);
        break;
      default:
        b.push_back(l);
    }
  }
  std::string before, after;
  for (const std::string& l : a) before += l;
  for (const std::string& l : b) after += l;
  if (rng() % 4 == 0 && !before.empty()) before.pop_back();
  if (rng() % 4 == 0 && !after.empty()) after.pop_back();
  return {before, after};
}

TEST_F(Diff, PatchReproducesTheTarget) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 300; ++round) {
    auto [before, after] = randomPair(rng, 1 + round % 40, 3 + round % 20);
    std::string d = unifiedDiff("x.md", before, after);
    ASSERT_EQ(d.empty(), before == after);
    if (d.empty()) continue;
    ASSERT_EQ(patched(before, d), after) << "round " << round << "\n" << d;
  }
}

// Two long notes that share little in order: the shortest edit costs far
// more steps than the search may take, so the diff comes from the coarser
// splits, and must still be exact.
TEST_F(Diff, BeyondTheCostLimitTheDiffIsStillExact) {
  std::mt19937 rng(7);
  auto [before, after] = randomPair(rng, 40000, 3);
  std::mt19937 other(8);
  after = randomPair(other, 40000, 3).first;
  std::string d = unifiedDiff("x.md", before, after);
  EXPECT_EQ(patched(before, d), after);
}

}  // namespace
}  // namespace quillmd
