// One folder's listing for the walk, told apart by platform: on POSIX the
// kind of each entry comes with the listing, so a folder of notes costs
// the kernel its listing and no call per note; elsewhere the standard
// library's directory iterator does the work.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace quill::files {

enum class entryKind {
  file,    // a file, or a link to anything but a folder (one that leads nowhere too)
  folder,  // a folder itself, not a link to one
  other,   // a link to a folder: never followed below a walked folder
};

struct listedEntry {
  std::string name;
  std::filesystem::path path;  // the folder's path, then the name
  entryKind kind;
};

// Appends the entries of the folder at dir ("." and ".." left out), in the
// order the system gives them; the error says why it cannot be listed
// (strerror-style text).
std::expected<void, std::string> listFolder(const std::filesystem::path& dir,
                                            std::vector<listedEntry>& out);

}  // namespace quill::files
