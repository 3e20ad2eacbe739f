// Reading a note whole: the bytes as they are, a string reused from one file
// to the next, and the errors of what is not a readable file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/notes/files/files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace quill::files {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class Read : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "files_read_test." +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& bytes) {
    std::string p = dir_ + "/" + name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  std::string dir_;
};

TEST_F(Read, GivesTheBytesOfFileAfterFileInOneString) {
  // Longer, shorter, empty, then longer than any before: each read replaces
  // what the string held, whatever room it has left from the one before.
  const std::string texts[] = {
      "# a\r\nline\x1a\0after\r\n"s,
      "b",
      "",
      std::string(300000, 'x') + "end",
  };
  std::string text = "left over";
  for (const std::string& want : texts) {
    ASSERT_TRUE(readFile(write("n.md", want), text).has_value());
    EXPECT_EQ(text, want);
  }
}

TEST_F(Read, SaysWhyAFileCannotBeRead) {
  std::string text;
  auto missing = readFile(dir_ + "/nosuch.md", text);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory");
#ifndef _WIN32
  // Windows refuses to open a folder at all; elsewhere it opens and must not
  // be read as an empty note.
  auto folder = readFile(dir_, text);
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error(), "Is a directory");
#endif
}

#ifndef _WIN32
// A pipe has no size to ask for; it is read to its end, in several reads.
TEST_F(Read, ReadsAFileWithoutASizeToItsEnd) {
  std::string fifo = dir_ + "/fifo.md";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string want = std::string(200000, 'p') + "!";
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << want; });
  std::string text;
  auto r = readFile(fifo, text);
  writer.join();
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(text, want);
}
#endif

}  // namespace
}  // namespace quill::files
