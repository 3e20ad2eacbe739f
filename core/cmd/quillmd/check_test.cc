// quillmd check end to end through the built tool: the index's fixture
// workspace as text and JSON, the current folder, workspace roots of folders
// and files, notes that cannot be read, odd bytes in names and notes, usage
// errors.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::literals;

struct result {
  int status;  // exit status, or 128 + signal
  std::string out, err;
};

const std::string fixture = QUILL_INDEX_TESTDATA;

class CheckCommand : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "quillmd_check_test." + std::to_string(getpid());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void spit(const std::string& name, const std::string& text) const {
    fs::create_directories(fs::path(path(name)).parent_path());
    std::ofstream(path(name), std::ios::binary) << text;
  }

  // Runs a bash command line in which $Q is the tool, $D the test's folder
  // and $F the fixture folder (its workspace is $F/ws).
  result sh(const std::string& line) const {
    const char* bin = std::getenv("QUILL_BIN");
    std::string cmd = "Q='" + std::string(bin ? bin : ".") + "/quillmd'; D='" + dir_ + "'; F='" +
                      fixture + "'; " + line;
    std::string quoted;
    for (char c : cmd) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    std::FILE* p = popen(("bash -c '" + quoted + "' 2>" + path("stderr")).c_str(), "r");
    result r{0, {}, {}};
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    std::ifstream f(path("stderr"), std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(f), {});
    return r;
  }

  std::string dir_;
};

// Every finding of the fixture, in the order of the walk and of each note's
// text; what the fixture marks as fine or ignored gives nothing.
const char* const fixtureFindings =
    "README.md:12:8: no such file or folder: plans/q4.md\n"
    "README.md:12:32: no anchor \"nope\" in plans/q3.md\n"
    "README.md:13:1: link climbs above the workspace root: ../../../../etc/passwd\n"
    "README.md:13:31: no anchor \"nowhere\" in this note\n"
    "README.md:13:49: no such file or folder: img/none.png\n"
    "README.md:15:18: no such file or folder: gone.md\n"
    "README.md:18:19: footnote [^missing] has no definition\n"
    "README.md:32:45: no such file or folder: gone-too.md\n"
    "README.md:33:1: footnote [^1] defined again (first on line 32)\n"
    "README.md:36:1: no such file or folder: gone-ref.md\n";

TEST_F(CheckCommand, TheFixtureWorkspace) {
  // The current folder by default, paths as found below it.
  result here = sh("cd \"$F/ws\" && $Q check");
  EXPECT_EQ(here.status, 1);
  EXPECT_EQ(here.out, fixtureFindings);
  EXPECT_EQ(here.err, "");
  // A folder named: its path first, the same findings.
  result named = sh("cd \"$F\" && $Q check ws/");
  EXPECT_EQ(named.status, 1);
  std::string prefixed;
  for (std::string_view rest = fixtureFindings; !rest.empty();) {
    size_t nl = rest.find('\n');
    prefixed += "ws/" + std::string(rest.substr(0, nl + 1));
    rest.remove_prefix(nl + 1);
  }
  EXPECT_EQ(named.out, prefixed);
  // The note alone joins its folder's workspace: the same findings, the
  // anchors of the notes it links to read from their files.
  EXPECT_EQ(sh("cd \"$F/ws\" && $Q check README.md").out, fixtureFindings);
  // A note without findings.
  result clean = sh("cd \"$F/ws\" && $Q check \"notes with spaces.md\"");
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "");
  // A note named from a folder below: that folder is its workspace root.
  EXPECT_EQ(sh("cd \"$F/ws\" && $Q check plans/q3.md").out,
            "plans/q3.md:10:9: link climbs above the workspace root: ../README.md#workspace\n");
}

TEST_F(CheckCommand, JSON) {
  result r = sh("cd \"$F/ws\" && $Q check --json README.md");
  EXPECT_EQ(r.status, 1);
  std::string want =
      "{\"findings\":["
      "{\"column\":8,\"line\":12,\"message\":\"no such file or folder: plans/q4.md\","
      "\"path\":\"README.md\"},";
  EXPECT_EQ(r.out.substr(0, want.size()), want) << r.out;
  EXPECT_TRUE(r.out.ends_with(
      "{\"column\":1,\"line\":36,\"message\":\"no such file or folder: gone-ref.md\","
      "\"path\":\"README.md\"}]}\n"))
      << r.out;
  EXPECT_EQ(sh("cd \"$F/ws\" && $Q check --json -- \"notes with spaces.md\"").out,
            "{\"findings\":[]}\n");
  // Names and messages that are not UTF-8 come out as U+FFFD: JSON is text.
  spit("bad/a.md", "[x](gone\xff.md)\n");
  result odd = sh("$Q check --json \"$D/bad/a.md\"");
  EXPECT_EQ(odd.out,
            "{\"findings\":[{\"column\":1,\"line\":1,\"message\":\"no such file or "
            "folder: gone\xef\xbf\xbd.md\",\"path\":\"" +
                path("bad/a.md") + "\"}]}\n");
}

// Each folder named is a workspace root, where a leading "/" starts; a file
// named belongs to its folder's, with the other files named from there.
TEST_F(CheckCommand, WorkspaceRoots) {
  spit("a/x.md", "# X\n[root](/y.md) [up](../b/y.md)\n");
  spit("a/y.md", "# Y\n");
  spit("b/x.md", "[root](/y.md#y) [to a](/x.md#x)\n");
  spit("b/y.md", "# Why\n");
  result r = sh("cd \"$D\" && $Q check a b");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "a/x.md:2:15: link climbs above the workspace root: ../b/y.md\n"
            "b/x.md:1:1: no anchor \"y\" in y.md\n"
            "b/x.md:1:17: no anchor \"x\" in this note\n");
  // Two notes of one folder check each other's anchors.
  EXPECT_EQ(sh("cd \"$D\" && $Q check b/x.md b/y.md").out,
            "b/x.md:1:1: no anchor \"y\" in y.md\n"
            "b/x.md:1:17: no anchor \"x\" in this note\n");
  // From the parent folder, "/" is that folder and ../b is within it.
  EXPECT_EQ(sh("cd \"$D\" && $Q check").out,
            "a/x.md:2:1: no such file or folder: /y.md\n"
            "b/x.md:1:1: no such file or folder: /y.md#y\n"
            "b/x.md:1:17: no such file or folder: /x.md#x\n");
}

// A note that cannot be read is reported where it stands in the walk and
// the others are still checked: a missing file named, a link to itself (a
// loop of symbolic links), a link to nowhere.
TEST_F(CheckCommand, UnreadableNotesInTheirPlace) {
  spit("n/a.md", "[x](gone.md)\n");
  spit("n/z.md", "[x](a.md) [y](loop.md)\n");
  fs::create_symlink("loop.md", path("n/loop.md"));
  fs::create_symlink("nowhere", path("n/m.md"));
  result r = sh("cd \"$D\" && $Q check nosuch.md n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "nosuch.md: cannot read: No such file or directory\n"
            "n/a.md:1:1: no such file or folder: gone.md\n"
            "n/loop.md: cannot read: Too many levels of symbolic links\n"
            "n/m.md: cannot read: No such file or directory\n"
            "n/z.md:1:11: no such file or folder: loop.md\n");
  EXPECT_EQ(r.err, "");
}

// Bytes that are not text, in names and in notes: reported, never a crash,
// control bytes shown escaped so a line stays one line.
TEST_F(CheckCommand, OddBytes) {
  spit("n/\xff\xfe.md", "# \xc3\n[a](\xfe.md) [b](<x\x01y.md>)\n\0[c](#nul)\0\n"s);
  spit("n/up.md", "[far](../../../../../../../../../../../../../../../../../etc/x.md)\n");
  result r = sh("cd \"$D\" && $Q check n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "n/up.md:1:1: link climbs above the workspace root: "
            "../../../../../../../../../../../../../../../../../etc/x.md\n"
            "n/\xff\xfe.md:2:1: no such file or folder: \xfe.md\n"
            "n/\xff\xfe.md:2:11: no such file or folder: x\\x01y.md\n"
            "n/\xff\xfe.md:3:2: no anchor \"nul\" in this note\n");
}

TEST_F(CheckCommand, UsageErrors) {
  struct {
    const char* args;
    const char* err;
  } cases[] = {
      {"--bogus", "quillmd: check: unknown option --bogus\n"},
      {"-", "quillmd: check: reads notes from files, not standard input\n"},
      {"''", "quillmd: check: an empty path\n"},
  };
  for (const auto& c : cases) {
    result r = sh(std::string("cd \"$D\" && $Q check ") + c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
  result help = sh("$Q check --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage:\n  quillmd check [--json] [PATH...]\n")) << help.out;
  EXPECT_NE(sh("$Q help").out.find("quillmd check"), std::string::npos);
}

}  // namespace
