/*
 * Reads a command's whole input, either the one file named or standard input, into a string. On
 * failure it prints the message through fail and returns the status it gives: 2 for more than one
 * argument, 1 for a read error. readStream does the stream reading on its own and returns the
 * error text instead.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/cmd/quillmd/quillmd.h"
#include "core/notes/files/files.h"

namespace quillmd {

// Reads into the text's own spare room, so each byte is copied once; a text
// reserved to the file's size is read without growing.
static bool readAll(std::FILE* f, std::string& out) {
  for (;;) {
    size_t have = out.size();
    // When the text is full, one byte is read with getc before any growth, so a text reserved to
    // exactly the file's size reaches end of file without reallocating. Growth doubles, with a
    // floor of 1 << 16 bytes: a full text of 100000 bytes is reserved to 200000.
    if (have == out.capacity()) {
      int c = std::getc(f);
      if (c == EOF) break;
      out.reserve(std::max(2 * have, size_t{1} << 16));
      out.push_back(static_cast<char>(c));
      continue;
    }
    size_t got = 0;
    // The callback's return value sets the final size, so the spare room that fread did not fill
    // is trimmed back off.
    out.resize_and_overwrite(out.capacity(), [&](char* p, size_t room) {
      got = std::fread(p + have, 1, room - have, f);
      return have + got;
    });
    // Zero bytes means end of file or an error, and ferror below tells the two apart.
    if (got == 0) break;
  }
  return !std::ferror(f);
}

std::expected<std::string, std::string> readStream(std::FILE* f) {
  std::string text;
  // The message comes from errno as left by the failed read.
  if (!readAll(f, text)) return std::unexpected(std::string(std::strerror(errno)));
  return text;
}

std::expected<std::string, int> readInput(const std::vector<std::string>& args, const io& s) {
  if (args.size() > 1) return std::unexpected(fail(s, 2, "too many arguments"));
  if (args.empty()) {
    auto text = readStream(s.in);
    if (!text) return std::unexpected(fail(s, 1, "read standard input: " + text.error()));
    return std::move(*text);
  }
  std::string text;
  if (auto read = quill::files::readFile(args[0], text); !read)
    return std::unexpected(fail(s, 1, args[0] + ": " + read.error()));
  return text;
}

}  // namespace quillmd
