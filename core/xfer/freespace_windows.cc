#include <windows.h>

#include "core/text/text.h"
#include "core/text/wide.h"
#include "core/xfer/freespace.h"

namespace quill::xfer {

namespace {

// Bound by name at start; the library is loaded and the procedure looked up
// only when free space is first asked for.
constexpr const wchar_t* kernel32 = L"kernel32.dll";
constexpr const char* getDiskFreeSpaceExW = "GetDiskFreeSpaceExW";

using freeSpaceProc = BOOL(WINAPI*)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

freeSpaceProc resolve() {
  static const freeSpaceProc proc = [] {
    // Only the system directory, so a planted kernel32.dll beside the program
    // is never loaded.
    HMODULE dll = LoadLibraryExW(kernel32, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!dll) return freeSpaceProc{};
    // Through void(*)(): the generic function pointer type, from which any
    // other may be cast back.
    auto generic = reinterpret_cast<void (*)()>(GetProcAddress(dll, getDiskFreeSpaceExW));
    return reinterpret_cast<freeSpaceProc>(generic);
  }();
  return proc;
}

// A path that is not valid UTF-8 names no Windows file: refuse it rather
// than ask about the path its replacement characters would spell.
std::expected<std::wstring, std::string> widen(std::string_view s) {
  if (s.find('\0') != std::string_view::npos) return std::unexpected("path contains a NUL byte");
  if (!text::validUTF8(s)) return std::unexpected("path is not valid UTF-8");
  return text::widen(s);
}

}  // namespace

std::expected<std::uint64_t, std::string> FreeDiskSpace(std::string_view path) {
  auto wide = widen(path);
  if (!wide) return std::unexpected(wide.error());
  freeSpaceProc proc = resolve();
  if (!proc) return std::unexpected("GetDiskFreeSpaceExW is not available");
  ULARGE_INTEGER available;
  if (!proc(wide->c_str(), &available, nullptr, nullptr))
    return std::unexpected("GetDiskFreeSpaceExW " + std::string(path) + ": error " +
                           std::to_string(GetLastError()));
  return available.QuadPart;
}

}  // namespace quill::xfer
