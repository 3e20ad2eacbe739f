#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

#include "core/xfer/freespace.h"

namespace quill::xfer {

std::expected<std::uint64_t, std::string> FreeDiskSpace(std::string_view path) {
  std::string p(path);
  if (p.find('\0') != std::string::npos) return std::unexpected("path contains a NUL byte");
  struct statvfs st;
  if (statvfs(p.c_str(), &st) != 0)
    return std::unexpected("statvfs " + p + ": " + std::strerror(errno));
  // f_bavail, not f_bfree: blocks kept for the superuser are not ours to fill.
  return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

}  // namespace quill::xfer
