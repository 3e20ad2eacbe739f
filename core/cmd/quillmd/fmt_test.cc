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

void spit(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class FmtCommand : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "quillmd_fmt_test." + std::to_string(getpid());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Runs a bash command line in which $Q is the tool.
  result sh(const std::string& line) const {
    const char* bin = std::getenv("QUILL_BIN");
    std::string errFile = path("stderr");
    std::string cmd = "Q='" + std::string(bin ? bin : ".") + "/quillmd'; " + line;
    std::string full = "bash -c '" + quoted(cmd) + "' 2>" + errFile;
    std::FILE* p = popen(full.c_str(), "r");
    result r{0, {}, {}};
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.err = slurp(errFile);
    return r;
  }

  static std::string quoted(const std::string& s) {
    std::string q;
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q;
  }

  std::string dir_;
};

const std::string messy = "Title\n=====\n* a\n* b\n";
const std::string canonical = "# Title\n\n- a\n- b\n";

TEST_F(FmtCommand, PrintsTheCanonicalForm) {
  spit(path("a.md"), messy);
  spit(path("crlf.md"), "Title\r\n=====\r\n* a\r\n* b\r\n");
  EXPECT_EQ(sh("$Q fmt " + path("a.md")).out, canonical);
  EXPECT_EQ(sh("$Q fmt < " + path("a.md")).out, canonical);
  EXPECT_EQ(sh("$Q fmt - < " + path("a.md")).out, canonical);
  EXPECT_EQ(sh("$Q fmt " + path("crlf.md")).out, "# Title\r\n\r\n- a\r\n- b\r\n");
  result two = sh("$Q fmt " + path("a.md") + " " + path("a.md"));
  EXPECT_EQ(two.out, canonical + canonical);
  result missing = sh("$Q fmt " + path("nosuch.md") + " " + path("a.md"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, canonical);
  EXPECT_NE(missing.err.find("nosuch.md: No such file"), std::string::npos) << missing.err;
}

// A folder opens like a file but has no size to read: an error like any
// other, and the other files are still done.
TEST_F(FmtCommand, AFolderIsAnErrorNotACrash) {
  spit(path("a.md"), messy);
  for (const char* opt : {"", "-w ", "--check "}) {
    result r = sh(std::string("$Q fmt ") + opt + dir_ + " " + path("a.md"));
    EXPECT_EQ(r.status, 1) << opt << r.err;
    EXPECT_NE(r.err.find(dir_ + ": Is a directory"), std::string::npos) << opt << r.err;
  }
  EXPECT_EQ(slurp(path("a.md")), canonical);
}

TEST_F(FmtCommand, UsageErrors) {
  for (const char* args : {"fmt -w --check x", "fmt -w", "fmt -w -", "fmt --nope x"}) {
    result r = sh(std::string("$Q ") + args);
    EXPECT_EQ(r.status, 2) << args;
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
  EXPECT_EQ(sh("$Q fmt --check < " + path("messy.md")).out, "-\n");
  EXPECT_EQ(slurp(path("messy.md")), messy);
}

TEST_F(FmtCommand, WriteRewritesOnlyWhatChanges) {
  spit(path("messy.md"), messy);
  spit(path("ok.md"), canonical);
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
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  // Nothing left beside the notes.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir_)) entries += e.path().extension() == ".md";
  EXPECT_EQ(entries, 2);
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
  fs::permissions(sub, fs::perms(0555));
  r = sh("$Q fmt -w " + sub + "/a.md " + path("b.md"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(slurp(sub + "/a.md"), messy);
  EXPECT_EQ(std::distance(fs::directory_iterator(sub), fs::directory_iterator()), 1);
  EXPECT_EQ(slurp(path("b.md")), canonical);  // the other file still done
}

TEST_F(FmtCommand, WriteFollowsSymbolicLinks) {
  spit(path("real.md"), messy);
  fs::create_symlink(path("real.md"), path("link.md"));
  EXPECT_EQ(sh("$Q fmt -w " + path("link.md")).status, 0);
  EXPECT_TRUE(fs::is_symlink(path("link.md")));
  EXPECT_EQ(slurp(path("real.md")), canonical);
}

TEST_F(FmtCommand, OutputFailures) {
  spit(path("a.md"), messy);
  result full = sh("$Q parse " + path("a.md") + " > /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "quillmd: write error: No space left on device\n");
  EXPECT_EQ(sh("$Q fmt " + path("a.md") + " > /dev/full").err,
            "quillmd: write error: No space left on device\n");

  // A reader that goes away: the tool ends quietly, by SIGPIPE, even when
  // its parent ignores that signal.
  std::string big;
  for (int i = 0; i < 20000; i++) big += "- item " + std::to_string(i) + "\n";
  spit(path("big.md"), big);
  for (const char* cmd : {"parse", "fmt", "blocks"}) {
    for (const char* trap : {"", "trap '' PIPE; "}) {
      result r = sh(trap + std::string("$Q ") + cmd + " " + path("big.md") +
                    " | head -c 10 >/dev/null; exit ${PIPESTATUS[0]}");
      EXPECT_EQ(r.status, 128 + SIGPIPE) << cmd << " " << trap;
      EXPECT_EQ(r.err, "") << cmd << " " << trap;
    }
  }
}

}  // namespace
