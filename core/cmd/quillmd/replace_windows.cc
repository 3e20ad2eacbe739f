/*
 * Replaces a file's contents by writing a new file beside it, named after the target plus this
 * process's id, then moving that over the target with write-through. A read-only target is refused
 * before anything is written. On any failure after the new file exists, it is deleted and the
 * target stays as it was.
 */
#include <windows.h>

#include <string>

#include "core/cmd/quillmd/replace.h"

namespace quillmd {

namespace {

// The first call only sizes the result and the second fills it, both using the active code page.
std::wstring wide(const std::string& s) {
  int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::unexpected<std::string> failure(DWORD code) {
  char buf[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, buf, sizeof buf, nullptr);
  std::string msg(buf, n);
  // Trailing line ends and periods are trimmed to leave strerror-style text; if nothing remains,
  // the message falls back to the error number.
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r' || msg.back() == '.'))
    msg.pop_back();
  if (msg.empty()) msg = "error " + std::to_string(code);
  return std::unexpected(msg);
}

}  // namespace

std::expected<void, std::string> replaceFile(const std::string& path, std::string_view data) {
  std::wstring target = wide(path);
  DWORD attrs = GetFileAttributesW(target.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return failure(GetLastError());
  if (attrs & FILE_ATTRIBUTE_READONLY) return failure(ERROR_ACCESS_DENIED);

  std::wstring tmp = target + L".quillmd-" + std::to_wstring(GetCurrentProcessId());
  // CREATE_NEW fails if that name already exists; the new file takes the target's attributes
  // without read-only.
  HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         attrs & ~FILE_ATTRIBUTE_READONLY, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failure(GetLastError());
  DWORD err = 0;
  while (!data.empty() && err == 0) {
    // WriteFile takes a DWORD count, so the data goes out in pieces of at most 1 GiB: 3 GiB takes
    // three writes.
    DWORD chunk = data.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(data.size());
    DWORD written = 0;
    if (!WriteFile(h, data.data(), chunk, &written, nullptr) || written == 0)
      err = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    data.remove_prefix(written);
  }
  if (!CloseHandle(h) && err == 0) err = GetLastError();
  if (err == 0 &&
      !MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    err = GetLastError();
  if (err != 0) {
    DeleteFileW(tmp.c_str());
    return failure(err);
  }
  return {};
}

}  // namespace quillmd
