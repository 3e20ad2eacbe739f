// Listing a folder on Windows through the standard library's iterator,
// which has the kinds from the listing as well.
#include <system_error>

#include "core/notes/files/internal/list.h"

namespace quill::files {

namespace fs = std::filesystem;

std::expected<void, std::string> listFolder(const fs::path& dir, std::vector<listedEntry>& out) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    fs::file_type t = it->symlink_status(typeEc).type();
    entryKind kind =
        t == fs::file_type::directory ? entryKind::folder
        : t == fs::file_type::symlink && it->status(typeEc).type() == fs::file_type::directory
            ? entryKind::other
            : entryKind::file;
    out.push_back({it->path().filename().string(), it->path(), kind});
  }
  if (ec) return std::unexpected(ec.message());
  return {};
}

}  // namespace quill::files
