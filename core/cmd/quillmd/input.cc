#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/cmd/quillmd/quillmd.h"

namespace quillmd {

// Reads into the text's own spare room, so each byte is copied once; a text
// reserved to the file's size is read without growing.
static bool readAll(std::FILE* f, std::string& out) {
  for (;;) {
    size_t have = out.size();
    if (have == out.capacity()) {
      int c = std::getc(f);
      if (c == EOF) break;
      out.reserve(std::max(2 * have, size_t{1} << 16));
      out.push_back(static_cast<char>(c));
      continue;
    }
    size_t got = 0;
    out.resize_and_overwrite(out.capacity(), [&](char* p, size_t room) {
      got = std::fread(p + have, 1, room - have, f);
      return have + got;
    });
    if (got == 0) break;
  }
  return !std::ferror(f);
}

std::expected<std::string, std::string> readFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::unexpected(std::string(std::strerror(errno)));
  // A file's size known up front spares the growing copies of a large note.
  // Asked of the name, not the stream: a folder opens as a stream and seeks
  // to an end far past any memory, then fails to read.
  std::string text;
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec) text = quill::markdown::NoteBuffer(static_cast<size_t>(size));
  bool ok = readAll(f, text);
  int e = errno;
  std::fclose(f);
  if (!ok) return std::unexpected(std::string(std::strerror(e)));
  return text;
}

std::expected<std::string, std::string> readStream(std::FILE* f) {
  std::string text;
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
  auto text = readFile(args[0]);
  if (!text) return std::unexpected(fail(s, 1, args[0] + ": " + text.error()));
  return std::move(*text);
}

}  // namespace quillmd
