// Reading a note on Windows, through the C runtime's descriptors: binary
// mode, so the bytes arrive as they are (no CR LF translation, no end at a
// Ctrl-Z), and the size asked of the open file.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "core/notes/files/files.h"

namespace quill::files {

std::expected<void, std::string> readFile(const std::string& path, std::string& text) {
  int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
  struct _stat64 st;
  bool ok = _fstat64(fd, &st) == 0;
  if (ok && (st.st_mode & _S_IFDIR)) {
    ok = false;
    errno = EISDIR;
  }
  // A size known up front is read in one call; a file that grows, or one
  // without a size, is read on in ever larger steps until a read gives
  // nothing.
  size_t have = 0;
  size_t want = ok && (st.st_mode & _S_IFREG) ? static_cast<size_t>(st.st_size) + 1 : 1 << 16;
  while (ok) {
    want = std::min<size_t>(want, INT_MAX);
    int got = 0;
    text.resize_and_overwrite(have + want, [&](char* p, size_t) {
      got = _read(fd, p + have, static_cast<unsigned>(want));
      return have + (got > 0 ? static_cast<size_t>(got) : 0);
    });
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    have += static_cast<size_t>(got);
    if (static_cast<size_t>(got) < want && (st.st_mode & _S_IFREG)) break;
    want = std::max(have, size_t{1} << 16);
  }
  int e = errno;
  _close(fd);
  if (!ok) return std::unexpected(std::string(std::strerror(e)));
  return {};
}

}  // namespace quill::files
