// Replacing a file's contents so that a reader never sees half of them: the
// new bytes go to a temporary file in the same folder, which is then renamed
// over the file. The file keeps its permission bits. A file or folder that
// has no write permission at all is left alone, even for the superuser, so
// that "read-only" means what its owner meant.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace quillmd {

// Replaces the contents of the existing file path with data. On failure the
// file is as it was and the error says why (strerror-style text).
std::expected<void, std::string> replaceFile(const std::string& path, std::string_view data);

}  // namespace quillmd
