#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/cmd/quillmd/replace.h"

namespace quillmd {

namespace {

constexpr mode_t anyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

std::unexpected<std::string> failure(int e) {
  return std::unexpected(std::string(std::strerror(e)));
}

// Whether p may be written: the system says so and some write bit is set.
bool writable(const std::string& p, const struct stat& st) {
  return access(p.c_str(), W_OK) == 0 && (st.st_mode & anyWrite) != 0;
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::expected<void, std::string> replaceFile(const std::string& path, std::string_view data) {
  // Through a symbolic link to the file it names, so the link stays a link.
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return failure(errno);
  std::string target = resolved;  // absolute: it holds a '/'
  std::string dir(target, 0, std::max<size_t>(target.rfind('/'), 1));

  struct stat st, dst;
  if (stat(target.c_str(), &st) != 0 || stat(dir.c_str(), &dst) != 0) return failure(errno);
  if (!writable(target, st) || !writable(dir, dst)) return failure(EACCES);

  std::string tmp = target;
  tmp.append(".XXXXXX");
  int fd = mkstemp(tmp.data());
  if (fd < 0) return failure(errno);
  int e = 0;
  errno = 0;
  if (fchmod(fd, st.st_mode & 07777) != 0 ||
      ((st.st_uid != geteuid() || st.st_gid != getegid()) &&
       fchown(fd, st.st_uid, st.st_gid) != 0) ||
      !writeAll(fd, data))
    e = errno ? errno : EIO;
  if (close(fd) != 0 && e == 0) e = errno;
  if (e == 0 && rename(tmp.c_str(), target.c_str()) != 0) e = errno;
  if (e != 0) {
    unlink(tmp.c_str());
    return failure(e);
  }
  return {};
}

}  // namespace quillmd
