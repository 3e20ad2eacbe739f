// The folder walk: order, what is skipped, ignore files, links and errors,
// on trees built in a temporary folder.
#include "core/notes/files/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quill::files {
namespace {

namespace fs = std::filesystem;

// A tree to build: a path ending in '/' is a folder, any other a file with
// the text (folders above a path are made as needed).
struct node {
  std::string path;
  // The text is written as given in binary mode, so the CR LF and leading bytes of some ignore
  // cases reach the file unchanged; when left empty it makes an empty file.
  std::string text = {};
};

// Each test builds its tree in a fresh folder named after the test, under gtest's temporary
// folder; a parameterised test's name holds a '/', so that tree sits one folder deeper.
class Walk : public testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::TempDir() + "files_walk_test." +
            testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears any tree an earlier run left behind, so its files cannot show up in this walk.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    // Locked folders get their permissions back first, or remove_all could not enter them and
    // would throw; a file made unreadable needs nothing, as removing it depends on its folder's
    // permissions.
    for (const fs::path& p : locked_) fs::permissions(p, fs::perms::owner_all);
    fs::remove_all(root_);
  }

  void build(const std::vector<node>& tree) {
    for (const node& n : tree) {
      fs::path p = at(n.path);
      if (n.path.ends_with('/')) {
        fs::create_directories(p);
      } else {
        // For a file at the top, the parent is the root, which SetUp made.
        fs::create_directories(p.parent_path());
        // The stream is a temporary closed at the end of the statement, so the text is on disk
        // before any walk.
        std::ofstream(p, std::ios::binary) << n.text;
      }
    }
  }

  fs::path at(const std::string& rel) const { return fs::path(root_) / rel; }

  // The walk of the arguments (relative to the tree), as "path" or
  // "path: error", with the tree's own folder left out of the paths.
  std::vector<std::string> walk(const std::vector<std::string>& args,
                                const std::vector<std::string>& exts = {}) const {
    std::vector<std::string> full;
    // Joined as strings, not paths, so "c/" and "d//" reach the walk as typed and "." becomes
    // root_ + "/.".
    for (const std::string& a : args) full.push_back(root_ + "/" + a);
    std::vector<std::string> got;
    for (const walkEntry& e : expandPaths(full, exts)) {
      // Strips root_ and its slash: with root_ "/tmp/r", "/tmp/r/./a.md" becomes "./a.md"; a path
      // not under the root is kept whole.
      std::string p = e.path.starts_with(root_ + "/") ? e.path.substr(root_.size() + 1) : e.path;
      got.push_back(e.error.empty() ? p : p + ": " + e.error);
    }
    return got;
  }

  // Takes every permission away from a folder of the tree; false where
  // that does not stop this process from reading it (the superuser).
  bool lock(const std::string& rel) {
    fs::permissions(at(rel), fs::perms::none);
    // Recorded before the check below, so TearDown restores the folder even when the test skips.
    locked_.push_back(at(rel));
#ifdef _WIN32
    return false;
#else
    // The superuser passes access despite perms::none; then this returns false and the test skips,
    // as the lock would prove nothing.
    return access(at(rel).c_str(), R_OK) != 0;
#endif
  }

  // Held with no trailing separator: walk both adds and strips root_ followed by "/".
  std::string root_;
  std::vector<fs::path> locked_;
};

TEST_F(Walk, OrderIsLexicalByBytesFilesAndFoldersTogether) {
  build({{"b.md"},
         {"a.md"},
         {"B.md"},
         {"a.markdown"},
         {"ab.md"},
         {"c.md"},
         {"c/x.md"},
         {"c/a/y.md"},
         {"d/e/f.md"},
         {"n.txt"},
         {"README"},
         {".md"},
         {".hidden.md"},
         {"x.md/inner.md"},
         {"empty/"}});
  // Names compare within a folder, by bytes: "B.md" precedes "a.md" as 'B' is 0x42 and 'a' 0x61,
  // and folder "c" precedes "c.md" as its prefix, though '/' sorts after '.'. A folder named x.md
  // is walked, not listed; n.txt, README, ".md" and the empty folder give nothing.
  EXPECT_EQ(walk({"."}),
            (std::vector<std::string>{"./.hidden.md", "./B.md", "./a.markdown", "./a.md", "./ab.md",
                                      "./b.md", "./c/a/y.md", "./c/x.md", "./c.md", "./d/e/f.md",
                                      "./x.md/inner.md"}));
  // Arguments are walked in the order given and duplicates stay, so c's files come twice; the
  // trailing slash of "c/" adds no slash to the paths.
  EXPECT_EQ(walk({"c", "a.md", "c/"}),
            (std::vector<std::string>{"c/a/y.md", "c/x.md", "a.md", "c/a/y.md", "c/x.md"}));
  EXPECT_EQ(walk({"d//"}), (std::vector<std::string>{"d/e/f.md"}));
  // An extra extension admits n.txt beside the .md and .markdown files; README, which has none,
  // stays out.
  EXPECT_EQ(walk({"."}, {"txt"}),
            (std::vector<std::string>{"./.hidden.md", "./B.md", "./a.markdown", "./a.md", "./ab.md",
                                      "./b.md", "./c/a/y.md", "./c/x.md", "./c.md", "./d/e/f.md",
                                      "./n.txt", "./x.md/inner.md"}));
}

TEST_F(Walk, HiddenFoldersAreSkippedBelowTheArgument) {
  build({{".git/a.md"}, {".notes/b.md"}, {"v/.x/c.md"}, {"v/d.md"}, {".hid/e.md"}});
  // Hidden folders at any depth below the argument are skipped, .git and v/.x alike, while hidden
  // files such as ".hidden.md" above are kept.
  EXPECT_EQ(walk({"."}), (std::vector<std::string>{"./v/d.md"}));
  // Named as the argument itself, a hidden folder is walked.
  EXPECT_EQ(walk({".hid"}), (std::vector<std::string>{".hid/e.md"}));
}

TEST_F(Walk, ArgumentsThatAreNotFoldersPassThrough) {
  build({{".gitignore", "listed.md\n*.txt\n"}, {"listed.md"}, {"other.md"}, {"n.txt"}});
  // Arguments that are not folders come back unchanged and in place: listed.md and n.txt despite
  // the ignore file and the extension, nosuch with no error. Only the folder "." applies
  // .gitignore, which leaves other.md.
  EXPECT_EQ(walk({"listed.md", "nosuch", "n.txt", "."}),
            (std::vector<std::string>{"listed.md", "nosuch", "n.txt", "./other.md"}));
  // Called directly, with no root joined on: "-" comes back unchanged as the first path.
  EXPECT_EQ(expandPaths({"-"}, {}).at(0).path, "-");
}

// Each case is one .gitignore at the top of the tree; the walk of the tree
// must give exactly the files listed.
struct ignoreCase {
  const char* name;
  std::string gitignore;
  std::vector<node> files;
  std::vector<std::string> want;
};

// Lets gtest show a failing parameter by its name.
void PrintTo(const ignoreCase& c, std::ostream* os) { *os << c.name; }

class IgnorePatterns : public Walk, public testing::WithParamInterface<ignoreCase> {};

TEST_P(IgnorePatterns, SelectTheFiles) {
  const ignoreCase& c = GetParam();
  build(c.files);
  // The ignore file is written after the case's files, and the walk starts at t, so it is read at
  // the argument's own level.
  build({{"t/.gitignore", c.gitignore}});
  std::vector<std::string> want;
  for (const std::string& w : c.want) want.push_back("t/" + w);
  // The walk returns paths prefixed "t/", which is why want is prefixed above.
  std::vector<std::string> got = walk({"t"});
  EXPECT_EQ(got, want) << c.gitignore;
}

// Files of the cases live below a folder "t"; the ignore file is t's.
std::vector<node> under(std::vector<node> files) {
  for (node& n : files) n.path = "t/" + n.path;
  return files;
}

// A worked case: "?.md" has no slash, so it matches at any depth and drops a.md and s/b.md, but
// keeps ab.md, which has two bytes before ".md". In LastMatchingRuleWins, "*.md" comes after
// "!keep.md" and so excludes keep.md again.
const std::vector<ignoreCase> ignoreCases = {
    {"NameAtAnyDepth",
     "*.draft.md\n",
     under({{"a.draft.md"}, {"s/b.draft.md"}, {"c.md"}}),
     {"c.md"}},
    {"QuestionMarkIsOneByte", "?.md\n", under({{"a.md"}, {"ab.md"}, {"s/b.md"}}), {"ab.md"}},
    {"LeadingSlashAnchors", "/top.md\n", under({{"top.md"}, {"s/top.md"}}), {"s/top.md"}},
    {"MiddleSlashAnchors",
     "s/x.md\n",
     under({{"s/x.md"}, {"s/y.md"}, {"u/s/x.md"}}),
     {"s/y.md", "u/s/x.md"}},
    {"StarStopsAtSlash", "s/*.md\n", under({{"s/x.md"}, {"s/u/y.md"}}), {"s/u/y.md"}},
    {"LeadingStarStar",
     "**/logs\n",
     under({{"logs/a.md"}, {"s/logs/b.md"}, {"s/logs.md"}, {"s/u/logs/c.md"}}),
     {"s/logs.md"}},
    {"LeadingStarStarWithPath",
     "**/s/x.md\n",
     under({{"s/x.md"}, {"u/s/x.md"}, {"u/s/y.md"}, {"x.md"}}),
     {"u/s/y.md", "x.md"}},
    {"TrailingStarStarIsWhatIsInside",
     "a/**\n!a/keep.md\n",
     under({{"a/keep.md"}, {"a/x.md"}, {"a/b/y.md"}, {"a.md"}}),
     {"a/keep.md", "a.md"}},
    {"MiddleStarStarIsAnyNumberOfFolders",
     "a/**/z.md\n",
     under({{"a/z.md"}, {"a/b/z.md"}, {"a/b/c/z.md"}, {"a/b/y.md"}, {"x/a/z.md"}}),
     {"a/b/y.md", "x/a/z.md"}},
    {"StarStarInsideANameIsAStar",
     "a**.md\n",
     under({{"abc.md"}, {"s/ax.md"}, {"b.md"}}),
     {"b.md"}},
    {"TrailingSlashIsFoldersOnly",
     "notes.md/\nbuild/\n",
     under({{"notes.md/a.md"}, {"s/notes.md"}, {"build/b.md"}, {"build.md"}}),
     {"build.md", "s/notes.md"}},
    {"NegationReincludes",
     "*.md\n!keep.md\n",
     under({{"a.md"}, {"keep.md"}, {"s/keep.md"}}),
     {"keep.md", "s/keep.md"}},
    {"LastMatchingRuleWins", "!keep.md\n*.md\n", under({{"a.md"}, {"keep.md"}}), {}},
    {"NoReincludingInsideAnExcludedFolder",
     "priv/\n!priv/a.md\n!a.md\n",
     under({{"priv/a.md"}, {"a.md"}}),
     {"a.md"}},
    {"WhitelistByNegatingFolders",
     "*\n!*/\n!*.md\n",
     under({{"a.md"}, {"s/b.md"}, {"s/c.markdown"}}),
     {"a.md", "s/b.md"}},
    {"CommentsBlankLinesAndEscapes",
     "#c.md\n\n   \n\\#hash.md\n\\!bang.md\n",
     under({{"#hash.md"}, {"!bang.md"}, {"c.md"}, {"#c.md"}}),
     {"#c.md", "c.md"}},
    {"TrailingSpacesTrimmedUnlessEscaped",
     "t.md   \nsp\\ \n",
     under({{"t.md"}, {"sp/a.md"}, {"sp /b.md"}}),
     {"sp/a.md"}},
    {"CarriageReturnsAndByteOrderMark",
     "\xEF\xBB\xBFx.md\r\ny.md\r\n",
     under({{"x.md"}, {"y.md"}, {"z.md"}}),
     {"z.md"}},
    {"CharacterClasses",
     "[ab].md\n[!a-c]x.md\n[]]y.md\n",
     under({{"a.md"}, {"b.md"}, {"c.md"}, {"ax.md"}, {"dx.md"}, {"]y.md"}}),
     {"ax.md", "c.md"}},
    {"UnclosedBracketMatchesNothing", "[a.md\n", under({{"[a.md"}, {"a.md"}}), {"[a.md", "a.md"}},
};

// Each case is reported under its own name, so the names must be distinct and valid as gtest test
// names.
INSTANTIATE_TEST_SUITE_P(Walk, IgnorePatterns, testing::ValuesIn(ignoreCases),
                         [](const testing::TestParamInfo<ignoreCase>& i) { return i.param.name; });

TEST_F(Walk, DeeperIgnoreFilesWin) {
  build({{".gitignore", "*.md\ns/x.md\n"},
         {"s/.gitignore", "!keep.md\n!x.md\n"},
         {"s/keep.md"},
         {"s/x.md"},
         {"s/other.md"},
         {"keep.md"},
         // .quillmdignore is read after .gitignore in the same folder.
         {"q/.gitignore", "!*.md\nb.md\n"},
         {"q/.quillmdignore", "!b.md\nc.md\n"},
         {"q/a.md"},
         {"q/b.md"},
         {"q/c.md"}});
  // The deeper file overrides the anchored "s/x.md" and the top "*.md", but only within s, so the
  // top keep.md and s/other.md stay out. In q, .quillmdignore re-includes b.md after .gitignore
  // dropped it and then drops c.md.
  EXPECT_EQ(walk({"."}),
            (std::vector<std::string>{"./q/a.md", "./q/b.md", "./s/keep.md", "./s/x.md"}));
}

TEST_F(Walk, OnlyIgnoreFilesAtOrBelowTheArgumentCount) {
  build({{".gitignore", "*.md\n"},
         {"sub/a.md"},
         {"sub/deep/.quillmdignore", "b.md"},
         {"sub/deep/b.md"},
         {"sub/deep/c.md"}});
  // The top .gitignore sits above "sub" and is not read, while deep's ignore file, which ends
  // without a newline, drops b.md.
  EXPECT_EQ(walk({"sub"}), (std::vector<std::string>{"sub/a.md", "sub/deep/c.md"}));
  // From the top, "*.md" drops every file; deep's file re-includes nothing.
  EXPECT_EQ(walk({"."}), std::vector<std::string>{});
}

TEST_F(Walk, LinksToFoldersAreNotFollowed) {
  build({{"a/x.md"}, {"a/z.md"}, {"real/r.md"}});
  std::error_code ec;
  // A link to ".." would make the walk endless if it were followed; if the link cannot be made,
  // the test skips.
  fs::create_directory_symlink("..", at("a/loop"), ec);
  if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
  fs::create_directory_symlink("../real", at("a/linked.md"));
  fs::create_symlink("x.md", at("a/y.md"));
  fs::create_symlink("nowhere", at("a/dangling.md"));
  // The links to folders (loop, linked.md) are left out. The link to a file and the dangling link
  // are listed as files.
  EXPECT_EQ(walk({"a"}), (std::vector<std::string>{"a/dangling.md", "a/x.md", "a/y.md", "a/z.md"}));
  // A link named as an argument is followed.
  EXPECT_EQ(walk({"a/linked.md"}), (std::vector<std::string>{"a/linked.md/r.md"}));
}

TEST_F(Walk, AnUnreadableFolderIsAnErrorInItsPlace) {
  build({{"a/1.md"}, {"b/2.md"}, {"c/3.md"}, {"d/.gitignore", "x.md\n"}, {"d/4.md"}});
  if (!lock("b")) GTEST_SKIP() << "permissions are not enforced for this user";
  fs::permissions(at("d/.gitignore"), fs::perms::none);
  // An unreadable folder becomes one error entry in its sorted place, and the walk goes on. An
  // unreadable ignore file does the same, and none of d's other files (4.md) are listed.
  EXPECT_EQ(walk({"."}), (std::vector<std::string>{"./a/1.md", "./b: Permission denied", "./c/3.md",
                                                   "./d/.gitignore: Permission denied"}));
  // A locked folder given as the argument yields just its error.
  EXPECT_EQ(walk({"b"}), (std::vector<std::string>{"b: Permission denied"}));
}

TEST_F(Walk, NamesAreBytes) {
#ifdef _WIN32
  GTEST_SKIP() << "names on Windows are UTF-16";
#endif
  build({{"caf\xE9/x.md"},
         {"\xFF\xFE.md"},
         {"b.md"},
         {"\xC3\xA9.md"},
         {".gitignore", "\xFF?.md\n"},
         {"\xFF\x41.md"}});
  // '?' in the pattern stands for one byte, so both names that open with byte 0xFF are dropped
  // whatever byte follows. The other names keep their bytes and sort by unsigned value, with 0xC3
  // after "caf".
  EXPECT_EQ(walk({"."}), (std::vector<std::string>{"./b.md", "./caf\xE9/x.md", "./\xC3\xA9.md"}));
}

// walkPaths hands each entry over before it lists the folders after it: a
// note written into a later folder while the first entry is handled is
// found; one written into the folder already listed is not.
TEST_F(Walk, EntriesComeBeforeLaterFoldersAreListed) {
  build({{"a/1.md"}, {"b/"}});
  std::vector<std::string> got;
  walkPaths({root_}, {}, [&](walkEntry e) {
    // The files are written only while the first entry is being handled.
    if (got.empty()) {
      std::ofstream(at("a/2.md")) << "";
      std::ofstream(at("b/3.md")) << "";
    }
    // The argument is root_ itself, with no "." joined on, so each path starts with root_ and "/".
    got.push_back(e.path.substr(root_.size() + 1));
  });
  EXPECT_EQ(got, (std::vector<std::string>{"a/1.md", "b/3.md"}));
}

}  // namespace
}  // namespace quill::files
