// quillmd makes the notes Markdown library usable from a shell and testable
// from outside: one subcommand per file, each reading a note (a file or
// standard input) and printing what the library makes of it.
#pragma once

#include <cstdio>
#include <expected>
#include <string>
#include <vector>

#include "core/json/json.h"
#include "core/notes/markdown/block.h"

namespace quillmd {

// The streams a subcommand reads and writes.
struct io {
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
};

// A subcommand: its name, its argument synopsis for the usage text, and its
// handler, which gets the words after the name and returns the exit status.
struct command {
  const char* name;
  const char* synopsis;
  int (*run)(const std::vector<std::string>& args, const io& s);
};

// The text of a note: the file named by the only argument, or standard input
// without one, read as bytes. When the arguments are wrong (status 2) or the
// input cannot be read (status 1) it prints a message on err and returns the
// exit status.
std::expected<std::string, int> readInput(const std::vector<std::string>& args, const io& s);

// Prints "quillmd: msg" on err; returns status.
int fail(const io& s, int status, const std::string& msg);

// blocks [FILE]: the block tree as one JSON document.
int runBlocks(const std::vector<std::string>& args, const io& s);
// The JSON form of a block and its children.
json::Value blockJSON(const quill::markdown::node& n);

}  // namespace quillmd
