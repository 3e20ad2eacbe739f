#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/cmd/quillmd/quillmd.h"

namespace quillmd {

int fail(const io& s, int status, const std::string& msg) {
  std::fprintf(s.err, "quillmd: %s\n", msg.c_str());
  return status;
}

int finishOutput(const io& s, int status) {
  errno = 0;
  if (std::fflush(s.out) == 0 && !std::ferror(s.out)) return status;
  int e = errno ? errno : EIO;
  if (e != EPIPE) fail(s, 1, std::string("write error: ") + std::strerror(e));
  return 1;
}

static bool readAll(std::FILE* f, std::string& out) {
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return !std::ferror(f);
}

std::expected<std::string, int> readInput(const std::vector<std::string>& args, const io& s) {
  std::string text;
  if (args.size() > 1) return std::unexpected(fail(s, 2, "too many arguments"));
  if (args.empty()) {
    if (!readAll(s.in, text))
      return std::unexpected(
          fail(s, 1, std::string("read standard input: ") + std::strerror(errno)));
    return text;
  }
  std::FILE* f = std::fopen(args[0].c_str(), "rb");
  if (!f) return std::unexpected(fail(s, 1, args[0] + ": " + std::strerror(errno)));
  // A file's size known up front spares the growing copies of a large note.
  // Asked of the name, not the stream: a folder opens as a stream and seeks
  // to an end far past any memory, then fails to read.
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(args[0], ec);
  if (!ec) text.reserve(static_cast<size_t>(size));
  bool ok = readAll(f, text);
  int e = errno;
  std::fclose(f);
  if (!ok) return std::unexpected(fail(s, 1, args[0] + ": " + std::strerror(e)));
  return text;
}

}  // namespace quillmd
