// quillmd fmt and quillmd's output failures, end to end through the built
// tool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// status is the exit code, or 128 plus the signal number when bash was killed, so a tool that dies
// by SIGPIPE gives 128 + 13 = 141.
struct result {
  int status;  // exit status, or 128 + signal
  std::string out, err;
};

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Binary mode keeps CR LF endings exactly as given.
void spit(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class FmtCommand : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test binaries that run at the same time apart; remove_all
    // clears anything left from an earlier run.
    dir_ = testing::TempDir() + "quillmd_fmt_test." + std::to_string(getpid());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Owner rights are added back on the folder itself before remove_all unlinks its entries.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Runs a bash command line in which $Q is the tool.
  result sh(const std::string& line) const {
    // QUILL_BIN names the folder that holds the built tool; when it is unset, the current
    // directory is used.
    const char* bin = std::getenv("QUILL_BIN");
    // popen captures only standard output, so standard error goes to this file, which is why one
    // extra entry shows up in the folder listings below.
    std::string errFile = path("stderr");
    std::string cmd = "Q='" + std::string(bin ? bin : ".") + "/quillmd'; " + line;
    // The whole line goes to bash as a single-quoted argument, with its own single quotes escaped
    // by quoted().
    std::string full = "bash -c '" + quoted(cmd) + "' 2>" + errFile;
    std::FILE* p = popen(full.c_str(), "r");
    result r{0, {}, {}};
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    // A normal exit gives WEXITSTATUS; otherwise the terminating signal is mapped to 128 plus its
    // number, the same convention bash uses.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.err = slurp(errFile);
    return r;
  }

  static std::string quoted(const std::string& s) {
    std::string q;
    // Each ' becomes '\'' (close the quote, an escaped quote, reopen it), so "it's" becomes
    // "it'\''s" inside the outer quotes.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q;
  }

  std::string dir_;
};

// A setext heading and '*' bullets; the canonical form below has an ATX heading, '-' bullets and a
// blank line between the blocks.
const std::string messy = "Title\n=====\n* a\n* b\n";
const std::string canonical = "# Title\n\n- a\n- b\n";

TEST_F(FmtCommand, PrintsTheCanonicalForm) {
  spit(path("a.md"), messy);
  spit(path("crlf.md"), "Title\r\n=====\r\n* a\r\n* b\r\n");
  EXPECT_EQ(sh("$Q fmt " + path("a.md")).out, canonical);
  EXPECT_EQ(sh("$Q fmt < " + path("a.md")).out, canonical);
  EXPECT_EQ(sh("$Q fmt - < " + path("a.md")).out, canonical);
  // The canonical form keeps CR LF line endings when the note uses them.
  EXPECT_EQ(sh("$Q fmt " + path("crlf.md")).out, "# Title\r\n\r\n- a\r\n- b\r\n");
  // A file named twice is done once; the repeat is an error of its own.
  result two = sh("$Q fmt " + path("a.md") + " " + path("a.md"));
  EXPECT_EQ(two.status, 1);
  EXPECT_EQ(two.out, canonical);
  EXPECT_EQ(two.err, "quillmd: " + path("a.md") + ": given more than once\n");
  result missing = sh("$Q fmt " + path("nosuch.md") + " " + path("a.md"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, canonical);
  // Only the start of the message is matched, since the rest comes from the system's error text.
  EXPECT_NE(missing.err.find("nosuch.md: No such file"), std::string::npos) << missing.err;
}

// A folder stands for the notes below it, in a fixed order; hidden folders
// and what ignore files name are left out, but a file named is always done.
TEST_F(FmtCommand, FoldersAreWalked) {
  for (const char* d : {"notes/b", "notes/.git", "notes/drafts"}) fs::create_directories(path(d));
  for (const char* f : {"notes/a.md", "notes/b/c.markdown", "notes/b/d.txt", "notes/.git/e.md",
                        "notes/drafts/f.md", "notes/z.md", "notes/skip.md"})
    spit(path(f), messy);
  spit(path("notes/.gitignore"), "drafts/\n");
  spit(path("notes/.quillmdignore"), "skip.md\n");
  // Expected order: the walk's files sorted, then the named skip.md. .git is hidden, drafts is
  // named in .gitignore and skip.md in .quillmdignore, and d.txt lacks a note extension. Status 1
  // because the files listed are not canonical.
  result r = sh("cd " + dir_ + " && $Q fmt -l notes/ notes/skip.md");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "notes/a.md\nnotes/b/c.markdown\nnotes/z.md\nnotes/skip.md\n");
  // --ext txt adds .txt to the walk while .markdown is still taken.
  EXPECT_EQ(sh("cd " + dir_ + " && $Q fmt -l --ext txt notes/b").out,
            "notes/b/c.markdown\nnotes/b/d.txt\n");
  // -w rewrites what the walk finds and nothing else.
  EXPECT_EQ(sh("cd " + dir_ + " && $Q fmt -w notes").status, 0);
  EXPECT_EQ(slurp(path("notes/b/c.markdown")), canonical);
  EXPECT_EQ(slurp(path("notes/drafts/f.md")), messy);
  EXPECT_EQ(slurp(path("notes/.git/e.md")), messy);
  EXPECT_EQ(slurp(path("notes/skip.md")), messy);
  // After the rewrite nothing in the walk differs from its canonical form, so -l gives status 0.
  EXPECT_EQ(sh("cd " + dir_ + " && $Q fmt -l notes").status, 0);
}

// Output comes in the order of the arguments and of the walk whatever the
// number of jobs, errors among it where they stand.
TEST_F(FmtCommand, OutputOrderIsASequentialRunsUnderJobs) {
  fs::create_directories(path("many"));
  for (int i = 0; i < 60; i++) {
    std::string note = "Note " + std::to_string(i) + "\n===\n";
    // Sizes vary with i % 7, from 0 up to 2400 items, so under several jobs notes finish out of
    // order; numbering from 1000 gives every name the same width, so name order matches number
    // order.
    for (int k = 0; k < (i % 7) * 400; k++) note += "* item " + std::to_string(k) + "\n";
    spit(path("many/n" + std::to_string(1000 + i) + ".md"), note);
  }
  // The folder, a missing file, and a file the walk already found, which makes it a repeat.
  std::string args = path("many") + " " + path("missing.md") + " " + path("many/n1003.md");
  result one = sh("$Q fmt -j 1 " + args);
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.err, "quillmd: " + path("missing.md") + ": No such file or directory\n" +
                         "quillmd: " + path("many/n1003.md") + ": given more than once\n");
  for (const char* jobs : {"-j 2", "-j8", ""}) {
    // 2>&1 merges the error lines into the output, so their place among the notes is compared as
    // well.
    result many = sh("$Q fmt " + std::string(jobs) + " " + args + " 2>&1");
    EXPECT_EQ(many.out, sh("$Q fmt -j 1 " + args + " 2>&1").out) << jobs;
    EXPECT_EQ(many.status, 1) << jobs;
  }
}

// -d prints what diff -u prints between the note and its canonical form,
// under the names a/PATH and b/PATH, or PATH itself when it is absolute.
TEST_F(FmtCommand, DiffIsDiffU) {
  const std::string notes[] = {
      messy,
      "a\n",
      "# ok\n\nno final line feed",
      "para  \nwith break\n\n\n\n* x\n* y\n\n" + std::string(12, 'l') + "\n\n1) one\n",
  };
  int n = 0;
  for (const std::string& note : notes) {
    std::string name = "d" + std::to_string(n++) + ".md";
    spit(path(name), note);
    result r = sh("cd " + dir_ + " && $Q fmt -d " + name);
    // The reference is diff -u between the note and its canonical form; tail -n +3 drops diff's
    // two header lines, which name the files differently.
    result want = sh("cd " + dir_ + " && $Q fmt < " + name + " > canon && diff -u " + name +
                     " canon | tail -n +3");
    // An empty diff means the note is already canonical, so -d must print nothing and exit 0.
    if (want.out.empty()) {
      EXPECT_EQ(r.status, 0) << name;
      EXPECT_EQ(r.out, "") << name;
      continue;
    }
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.out, "--- a/" + name + "\n+++ b/" + name + "\n" + want.out) << name;
    // Named by its absolute path, the note is shown under that path alone.
    std::string abs = path(name);
    ASSERT_TRUE(abs.starts_with('/')) << abs;
    r = sh("$Q fmt -d " + abs);
    EXPECT_EQ(r.out, "--- " + abs + "\n+++ " + abs + "\n" + want.out) << abs;
  }
}

// A file that cannot be read is reported in its place; the others are done.
TEST_F(FmtCommand, UnreadableFilesAndOddNames) {
  spit(path("a.md"), messy);
  std::string odd = path("caf\xe9.md");  // not UTF-8
  spit(odd, messy);
  spit(path("locked.md"), messy);
  fs::permissions(path("locked.md"), fs::perms::none);
  // access succeeds for root despite the mode, so the error checks below run only when the file
  // really cannot be read.
  bool root = access(path("locked.md").c_str(), R_OK) == 0;
  result r = sh("$Q fmt -w " + path("locked.md") + " " + dir_);
  // The other notes in the folder are rewritten although one file failed.
  EXPECT_EQ(slurp(path("a.md")), canonical);
  EXPECT_EQ(slurp(odd), canonical);
  if (!root) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quillmd: " + path("locked.md") + ": Permission denied\n");
  }
}

TEST_F(FmtCommand, HelpForEveryCommand) {
  // Every subcommand must answer both help flags on standard output with status 0 and nothing on
  // standard error.
  for (const char* cmd : {"fmt", "parse", "blocks", "inlines", "canon", "dump", "stats"}) {
    for (const char* flag : {"-h", "--help"}) {
      result r = sh(std::string("$Q ") + cmd + " " + flag);
      EXPECT_EQ(r.status, 0) << cmd;
      EXPECT_TRUE(r.out.starts_with(std::string("usage:\n  quillmd ") + cmd + " ")) << r.out;
      EXPECT_EQ(r.err, "") << cmd;
    }
  }
  result all = sh("$Q --help");
  EXPECT_EQ(all.status, 0);
  EXPECT_NE(all.out.find("quillmd fmt"), std::string::npos);
  EXPECT_EQ(all.err, "");
}

TEST_F(FmtCommand, UsageErrors) {
  // Conflicting modes, -w with no file or with standard input, an unknown option, a bad or missing
  // -j value, and --ext with no value.
  for (const char* args : {"fmt -w --check x", "fmt -d -l x", "fmt -w", "fmt -w -", "fmt --nope x",
                           "fmt -j 0 x", "fmt -j x y", "fmt -j", "fmt --ext"}) {
    result r = sh(std::string("$Q ") + args);
    EXPECT_EQ(r.status, 2) << args;
    // Each usage error is exactly one line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    EXPECT_TRUE(r.err.starts_with("quillmd: ")) << r.err;
  }
}

TEST_F(FmtCommand, CheckNamesFilesThatAreNotCanonical) {
  spit(path("messy.md"), messy);
  spit(path("ok.md"), canonical);
  result r = sh("$Q fmt --check " + path("messy.md") + " " + path("ok.md"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, path("messy.md") + "\n");
  EXPECT_EQ(sh("$Q fmt --check " + path("ok.md")).status, 0);
  // Standard input is named "-" in the list.
  EXPECT_EQ(sh("$Q fmt --check < " + path("messy.md")).out, "-\n");
  EXPECT_EQ(slurp(path("messy.md")), messy);
}

TEST_F(FmtCommand, WriteRewritesOnlyWhatChanges) {
  spit(path("messy.md"), messy);
  spit(path("ok.md"), canonical);
  // A mode other than the usual default, so a rewrite that kept the mode can be told from one that
  // did not.
  fs::permissions(path("messy.md"), fs::perms(0640));
  // An old modification time, which a rewrite would renew.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path("ok.md").c_str(), old, 0), 0);

  result r = sh("$Q fmt -w " + path("messy.md") + " " + path("ok.md"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(slurp(path("messy.md")), canonical);
  EXPECT_EQ(fs::status(path("messy.md")).permissions(), fs::perms(0640));
  struct stat st;
  ASSERT_EQ(stat(path("ok.md").c_str(), &st), 0);
  // The unchanged timestamp shows that the already canonical file was not written.
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  // Nothing left beside the notes.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir_)) entries += e.path().extension() == ".md";
  EXPECT_EQ(entries, 2);
  // Two notes plus the stderr file that sh() writes, so no extra file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);  // + stderr
}

TEST_F(FmtCommand, WriteLeavesReadOnlyFilesAndFoldersAlone) {
  spit(path("ro.md"), messy);
  fs::permissions(path("ro.md"), fs::perms(0444));
  result r = sh("$Q fmt -w " + path("ro.md"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ro.md: Permission denied"), std::string::npos) << r.err;
  EXPECT_EQ(slurp(path("ro.md")), messy);

  std::string sub = path("sub");
  fs::create_directories(sub);
  spit(sub + "/a.md", messy);
  spit(path("b.md"), messy);
  // The folder becomes read-only while a.md itself stays writable; the test expects a.md unchanged
  // and no new entry in the folder.
  fs::permissions(sub, fs::perms(0555));
  r = sh("$Q fmt -w " + sub + "/a.md " + path("b.md"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(slurp(sub + "/a.md"), messy);
  EXPECT_EQ(std::distance(fs::directory_iterator(sub), fs::directory_iterator()), 1);
  // A failure on one file does not stop the others.
  EXPECT_EQ(slurp(path("b.md")), canonical);  // the other file still done
}

TEST_F(FmtCommand, WriteFollowsSymbolicLinks) {
  spit(path("real.md"), messy);
  fs::create_symlink(path("real.md"), path("link.md"));
  EXPECT_EQ(sh("$Q fmt -w " + path("link.md")).status, 0);
  // The link stays a link and its target gets the canonical text.
  EXPECT_TRUE(fs::is_symlink(path("link.md")));
  EXPECT_EQ(slurp(path("real.md")), canonical);
}

TEST_F(FmtCommand, OutputFailures) {
  spit(path("a.md"), messy);
  // Writes to /dev/full fail with ENOSPC, which must give status 1 and a single error line.
  result full = sh("$Q parse " + path("a.md") + " > /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "quillmd: write error: No space left on device\n");
  EXPECT_EQ(sh("$Q fmt " + path("a.md") + " > /dev/full").err,
            "quillmd: write error: No space left on device\n");

  // A reader that goes away: the tool ends quietly, by SIGPIPE, even when
  // its parent ignores that signal.
  std::string big;
  // Output long enough that head has gone away while the tool is still writing.
  for (int i = 0; i < 20000; i++) big += "- item " + std::to_string(i) + "\n";
  spit(path("big.md"), big);
  for (const char* cmd : {"parse", "fmt", "blocks"}) {
    // trap '' PIPE makes bash ignore SIGPIPE, and an ignored signal stays ignored across exec, yet
    // the tool is still expected to die by SIGPIPE with nothing on standard error.
    for (const char* trap : {"", "trap '' PIPE; "}) {
      result r = sh(trap + std::string("$Q ") + cmd + " " + path("big.md") +
                    " | head -c 10 >/dev/null; exit ${PIPESTATUS[0]}");
      EXPECT_EQ(r.status, 128 + SIGPIPE) << cmd << " " << trap;
      EXPECT_EQ(r.err, "") << cmd << " " << trap;
    }
  }
}

}  // namespace
