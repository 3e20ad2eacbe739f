// The control channel on Windows: a named pipe with a single instance, so
// the server talks to one client at a time and every other client finds the
// pipe busy (error 231) until the instance is free again.
//
// Clients open the pipe with SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION:
// a process that squats on the pipe name can learn who connected but cannot
// act as that user. The server creates the instance with
// FILE_FLAG_FIRST_PIPE_INSTANCE (a name already served by anyone is an
// error), rejects remote clients, and grants access to the current user only.
// windows.h first: the headers after it rely on its definitions.
#include <windows.h>

#include <sddl.h>

#include <chrono>
#include <climits>
#include <memory>
#include <utility>

#include "core/pipe/pipe.h"
#include "core/text/wide.h"

namespace pipes {

namespace {

constexpr auto busyDeadline = std::chrono::seconds(2);
constexpr DWORD busyWaitMillis = 500;
constexpr DWORD bufferSize = 64 * 1024;

Error sysError(std::string_view what, DWORD code) {
  wchar_t* msg = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&msg), 0, nullptr);
  std::wstring_view text(msg ? msg : L"", n);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
    text.remove_suffix(1);
  std::string out =
      std::string(what) + ": " + text::narrow(text) + " (error " + std::to_string(code) + ")";
  LocalFree(msg);
  return Error{static_cast<int>(code), out};
}

DWORD chunk(std::size_t n) { return static_cast<DWORD>(std::min<std::size_t>(n, MAXDWORD)); }

// The client end: a handle opened for synchronous reading and writing.
class clientConn : public Conn {
 public:
  explicit clientConn(HANDLE h) : h_(h) {}
  ~clientConn() override {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }

  std::expected<std::size_t, Error> read(char* buf, std::size_t n) override {
    DWORD got = 0;
    if (ReadFile(h_, buf, chunk(n), &got, nullptr)) return got;
    DWORD e = GetLastError();
    // The server closed its end, or disconnected it: the stream has ended.
    if (e == ERROR_BROKEN_PIPE || e == ERROR_PIPE_NOT_CONNECTED) return 0;
    return std::unexpected(sysError("read", e));
  }

  std::expected<void, Error> write(std::string_view data) override {
    while (!data.empty()) {
      DWORD put = 0;
      if (!WriteFile(h_, data.data(), chunk(data.size()), &put, nullptr))
        return std::unexpected(sysError("write", GetLastError()));
      data.remove_prefix(put);
    }
    return {};
  }

  std::expected<void, Error> close() override {
    if (h_ == INVALID_HANDLE_VALUE) return std::unexpected(sysError("close", ERROR_INVALID_HANDLE));
    BOOL ok = CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE));
    if (!ok) return std::unexpected(sysError("close", GetLastError()));
    return {};
  }

 private:
  HANDLE h_;
};

HANDLE openClient(const std::wstring& name) {
  return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                     SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
}

}  // namespace

std::expected<std::unique_ptr<Conn>, Error> Dial(std::string_view name) {
  std::wstring wide = text::widen(name);
  auto deadline = std::chrono::steady_clock::now() + busyDeadline;
  for (;;) {
    HANDLE h = openClient(wide);
    if (h != INVALID_HANDLE_VALUE) return std::make_unique<clientConn>(h);
    DWORD e = GetLastError();
    if (e != ERROR_PIPE_BUSY || std::chrono::steady_clock::now() > deadline)
      return std::unexpected(sysError(name, e));
    // Whatever the wait reports (free, timed out, or an early return), the
    // next open is what decides.
    WaitNamedPipeW(wide.c_str(), busyWaitMillis);
  }
}

namespace {

// A handle that is closed with it.
struct handle {
  HANDLE h = nullptr;
  handle() = default;
  explicit handle(HANDLE v) : h(v) {}
  handle(const handle&) = delete;
  handle& operator=(const handle&) = delete;
  ~handle() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

// Waits for an overlapped operation on `h` that was started with `ov`;
// returns its error code, ERROR_SUCCESS when it succeeded.
DWORD finish(HANDLE h, OVERLAPPED& ov, DWORD* n) {
  return GetOverlappedResult(h, &ov, n, TRUE) ? ERROR_SUCCESS : GetLastError();
}

// The server end of the connected instance. The instance belongs to the
// listener; closing the connection disconnects the client and frees the
// instance for the next one.
class serverConn : public Conn {
 public:
  explicit serverConn(HANDLE pipe)
      : pipe_(pipe), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~serverConn() override { close(); }

  std::expected<std::size_t, Error> read(char* buf, std::size_t n) override {
    DWORD got = 0;
    DWORD e = start(ReadFile(pipe_, buf, chunk(n), nullptr, overlapped()), &got);
    if (e == ERROR_SUCCESS) return got;
    if (e == ERROR_BROKEN_PIPE) return 0;
    return std::unexpected(sysError("read", e));
  }

  std::expected<void, Error> write(std::string_view data) override {
    while (!data.empty()) {
      DWORD put = 0;
      DWORD e =
          start(WriteFile(pipe_, data.data(), chunk(data.size()), nullptr, overlapped()), &put);
      if (e != ERROR_SUCCESS) return std::unexpected(sysError("write", e));
      data.remove_prefix(put);
    }
    return {};
  }

  std::expected<void, Error> close() override {
    if (!pipe_) return std::unexpected(sysError("close", ERROR_INVALID_HANDLE));
    // Disconnecting drops what the client has not read yet; wait for it to
    // read or go away first.
    FlushFileBuffers(pipe_);
    BOOL ok = DisconnectNamedPipe(std::exchange(pipe_, nullptr));
    if (!ok) return std::unexpected(sysError("disconnect", GetLastError()));
    return {};
  }

 private:
  OVERLAPPED* overlapped() {
    ov_ = OVERLAPPED{};
    ov_.hEvent = event_.h;
    return &ov_;
  }
  DWORD start(BOOL done, DWORD* n) {
    if (!done && GetLastError() != ERROR_IO_PENDING) return GetLastError();
    return finish(pipe_, ov_, n);
  }

  HANDLE pipe_;
  handle event_;
  OVERLAPPED ov_{};
};

// The security descriptor that admits the current user and nobody else, in
// the string form "D:P(A;;GA;;;<user's SID>)".
std::expected<std::wstring, Error> currentUserOnly() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return std::unexpected(sysError("process token", GetLastError()));
  handle tokenHandle(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  auto info = std::make_unique<char[]>(size);
  if (!GetTokenInformation(token, TokenUser, info.get(), size, &size))
    return std::unexpected(sysError("token user", GetLastError()));
  wchar_t* sid = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(info.get())->User.Sid, &sid))
    return std::unexpected(sysError("user SID", GetLastError()));
  std::wstring sddl = L"D:P(A;;GA;;;" + std::wstring(sid) + L")";
  LocalFree(sid);
  return sddl;
}

class pipeListener : public Listener {
 public:
  pipeListener(std::wstring name, HANDLE pipe)
      : name_(std::move(name)),
        pipe_(pipe),
        connected_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~pipeListener() override { Release(); }

  std::expected<std::unique_ptr<Conn>, Error> Accept() override {
    OVERLAPPED ov;
    DWORD n, e = listen(ov);
    if (e == ERROR_IO_PENDING) e = finish(pipe_.h, ov, &n);
    if (e != ERROR_SUCCESS) return std::unexpected(sysError("accept", e));
    return std::make_unique<serverConn>(pipe_.h);
  }

  // Connects a client of our own to the one instance.
  std::expected<void, Error> Hold() override {
    if (holder_.h) return {};
    OVERLAPPED ov;
    DWORD n, e = listen(ov);
    if (e != ERROR_SUCCESS && e != ERROR_IO_PENDING) return std::unexpected(sysError("hold", e));
    HANDLE h = openClient(name_);
    DWORD opened = h == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (e == ERROR_IO_PENDING) {
      if (opened != ERROR_SUCCESS) CancelIoEx(pipe_.h, &ov);
      finish(pipe_.h, ov, &n);
    }
    if (opened != ERROR_SUCCESS) return std::unexpected(sysError("hold", opened));
    holder_.h = h;
    return {};
  }

  void Release() override {
    if (!holder_.h) return;
    CloseHandle(std::exchange(holder_.h, nullptr));
    DisconnectNamedPipe(pipe_.h);
  }

 private:
  // Starts waiting for a client on the instance: ERROR_IO_PENDING while it
  // waits (finish with `ov`), ERROR_SUCCESS when one is connected already.
  DWORD listen(OVERLAPPED& ov) {
    ov = OVERLAPPED{};
    ov.hEvent = connected_.h;
    if (ConnectNamedPipe(pipe_.h, &ov)) return ERROR_SUCCESS;
    DWORD e = GetLastError();
    // A client that connected before, even one that has left already: what
    // it wrote is still there to read.
    return e == ERROR_PIPE_CONNECTED || e == ERROR_NO_DATA ? ERROR_SUCCESS : e;
  }

  std::wstring name_;
  handle pipe_;
  handle connected_;
  handle holder_;  // our own client while the pipe is held
};

}  // namespace

std::expected<std::unique_ptr<Listener>, Error> Listen(std::string_view name) {
  auto sddl = currentUserOnly();
  if (!sddl) return std::unexpected(sddl.error());
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl->c_str(), SDDL_REVISION_1, &sd,
                                                            nullptr))
    return std::unexpected(sysError("security descriptor", GetLastError()));
  SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
  std::wstring wide = text::widen(name);
  HANDLE pipe = CreateNamedPipeW(
      wide.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, bufferSize,
      bufferSize, 0, &sa);
  DWORD e = GetLastError();
  LocalFree(sd);
  if (pipe == INVALID_HANDLE_VALUE) return std::unexpected(sysError(name, e));
  return std::make_unique<pipeListener>(std::move(wide), pipe);
}

}  // namespace pipes
