// Free disk space for incoming files: the bytes that the current user may
// still write on the volume that holds a path.
//
// On Windows the answer comes from GetDiskFreeSpaceExW of kernel32.dll,
// bound by name when the program starts and looked up in the system
// directory the first time it is asked for; on POSIX systems from statvfs.
//
//   auto free = xfer::FreeDiskSpace("/home/me/Downloads");
//   if (free && *free < size) ...
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quill::xfer {

// path is UTF-8 and names an existing file or directory. Fails with a message
// when the path holds a NUL byte (or, on Windows, is not valid UTF-8) or the
// system cannot answer for it.
std::expected<std::uint64_t, std::string> FreeDiskSpace(std::string_view path);

}  // namespace quill::xfer
