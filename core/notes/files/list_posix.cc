// Listing a folder on POSIX systems with the entry kinds the listing itself
// carries; only a link, or a file system that leaves kinds out, costs a stat.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/notes/files/internal/list.h"

namespace quill::files {

std::expected<void, std::string> listFolder(const std::filesystem::path& dir,
                                            std::vector<listedEntry>& out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return std::unexpected(std::string(std::strerror(errno)));
  std::string prefix = dir.native();
  if (!prefix.ends_with('/')) prefix += '/';
  int e = 0;
  for (;;) {
    errno = 0;
    const dirent* ent = readdir(d);
    if (!ent) {
      e = errno;
      break;
    }
    const char* name = ent->d_name;
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
    unsigned char type = ent->d_type;
    struct stat st;
    if (type == DT_UNKNOWN)
      type = fstatat(dirfd(d), name, &st, AT_SYMLINK_NOFOLLOW) != 0 ? DT_REG
             : S_ISDIR(st.st_mode)                                  ? DT_DIR
             : S_ISLNK(st.st_mode)                                  ? DT_LNK
                                                                    : DT_REG;
    entryKind kind = entryKind::file;
    if (type == DT_DIR)
      kind = entryKind::folder;
    else if (type == DT_LNK && fstatat(dirfd(d), name, &st, 0) == 0 && S_ISDIR(st.st_mode))
      kind = entryKind::other;
    out.push_back({name, prefix + name, kind});
  }
  closedir(d);
  if (e) return std::unexpected(std::string(std::strerror(e)));
  return {};
}

}  // namespace quill::files
