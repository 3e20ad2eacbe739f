// Reading a note on POSIX systems: open, fstat and one read for a regular
// file, so that a folder of small notes costs the kernel four calls a note.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/notes/files/files.h"

namespace quill::files {

namespace {

std::unexpected<std::string> failure(int e) {
  return std::unexpected(std::string(std::strerror(e)));
}

// Reads what fd holds past text's first `have` bytes, asking for `want`
// more at first and then twice as many as held; false with errno set when a
// read fails.
bool readRest(int fd, std::string& text, size_t have, size_t want) {
  for (;;) {
    ssize_t got = 0;
    text.resize_and_overwrite(have + want, [&](char* p, size_t) {
      do got = read(fd, p + have, want);
      while (got < 0 && errno == EINTR);
      return have + (got > 0 ? static_cast<size_t>(got) : 0);
    });
    if (got < 0) return false;
    if (got == 0) return true;
    have += static_cast<size_t>(got);
    want = std::max(have, size_t{1} << 16);
  }
}

// Makes room for bytes in text, whose contents are to be replaced. Room for
// a large note is asked for as huge pages before the read first touches it:
// on small pages the kernel would stop the copy at every 4 KiB to provide
// and zero another page, which costs a large note more than the read.
void makeRoom(std::string& text, size_t bytes) {
  if (text.capacity() >= bytes) return;
  text.clear();
  text.reserve(bytes);
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t huge = uintptr_t{2} << 20;
  auto at = reinterpret_cast<uintptr_t>(text.data());
  uintptr_t from = (at + huge - 1) & ~(huge - 1), to = (at + bytes) & ~(huge - 1);
  if (from < to) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

}  // namespace

std::expected<void, std::string> readFile(const std::string& path, std::string& text) {
  int fd;
  do fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return failure(errno);
  struct stat st;
  bool ok;
  if (fstat(fd, &st) != 0) {
    ok = false;
  } else if (S_ISDIR(st.st_mode)) {
    ok = false;
    errno = EISDIR;
  } else if (S_ISREG(st.st_mode)) {
    // One byte more than the size tells a file that grew from one that
    // did not in the same call: the read comes back short at the end.
    size_t size = static_cast<size_t>(st.st_size);
    makeRoom(text, size + 1);
    ssize_t got = 0;
    text.resize_and_overwrite(size + 1, [&](char* p, size_t) {
      do got = read(fd, p, size + 1);
      while (got < 0 && errno == EINTR);
      return got > 0 ? static_cast<size_t>(got) : 0;
    });
    // A read that stops short of the size may be the limit of one call
    // (2 GiB on Linux) or a file that shrank; the next read says which.
    ok = got >= 0 && (static_cast<size_t>(got) == size || got == 0 ||
                      readRest(fd, text, text.size(), size + 1));
  } else {
    text.clear();
    ok = readRest(fd, text, 0, size_t{1} << 16);
  }
  int e = errno;
  close(fd);
  if (!ok) return failure(e);
  return {};
}

}  // namespace quill::files
