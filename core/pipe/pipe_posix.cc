// The control channel on POSIX systems: Unix-domain stream sockets.
//
// A connect to a listener whose accept queue is full fails with EAGAIN on a
// non-blocking socket; that is the busy pipe, retried until the deadline.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "core/pipe/pipe.h"

namespace pipes {

namespace {

// Only names that begin with exactly this prefix are mapped into the runtime directory. Any other
// name is used unchanged as a socket path.
constexpr std::string_view pipePrefix = "\\\\.\\pipe\\";
// Dial keeps retrying a connect that fails with EAGAIN, pausing busyPause between attempts, until
// this much time has passed since its first attempt. A busy pipe therefore fails after a little
// over two seconds.
constexpr auto busyDeadline = std::chrono::seconds(2);
constexpr auto busyPause = std::chrono::milliseconds(10);

// The Error keeps the raw errno as its code, which callers and tests compare, with strerror's text
// after the caller's label.
Error sysError(std::string_view what, int code) {
  return Error{code, std::string(what) + ": " + std::strerror(code)};
}

std::string uidDir() { return "/tmp/quillmere-" + std::to_string(getuid()); }

// The directory that holds the sockets that pipe names designate.
std::string runtimeDir() {
  // An unset XDG_RUNTIME_DIR and an empty one both fall back to the per-user directory under /tmp.
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg) return xdg;
  return uidDir();
}

std::expected<sockaddr_un, Error> address(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path must also hold the terminating NUL, which the zeroed struct supplies. A path as long
  // as sun_path or longer is refused with ENAMETOOLONG instead of being cut short.
  if (path.size() >= sizeof addr.sun_path) return std::unexpected(sysError(path, ENAMETOOLONG));
  std::memcpy(addr.sun_path, path.data(), path.size());
  return addr;
}

class socketConn : public Conn {
 public:
  // Owns fd. The value -1 marks it closed, so the destructor skips a descriptor that close()
  // already released.
  explicit socketConn(int fd) : fd_(fd) {}
  ~socketConn() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // Returns 0 at end of stream. A read interrupted by a signal is retried instead of reporting
  // EINTR.
  std::expected<std::size_t, Error> read(char* buf, std::size_t n) override {
    for (;;) {
      ssize_t r = ::read(fd_, buf, n);
      if (r >= 0) return static_cast<std::size_t>(r);
      if (errno != EINTR) return std::unexpected(sysError("read", errno));
    }
  }

  // send may accept only part of data, so the loop moves past what went out until everything is
  // sent or an error other than EINTR occurs.
  std::expected<void, Error> write(std::string_view data) override {
    while (!data.empty()) {
      // MSG_NOSIGNAL: a peer that went away is an error value, not SIGPIPE.
      ssize_t r = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (r < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(sysError("write", errno));
      }
      data.remove_prefix(static_cast<std::size_t>(r));
    }
    return {};
  }

  std::expected<void, Error> close() override {
    // A second close reports EBADF instead of closing a descriptor number that may since have been
    // reused.
    if (fd_ < 0) return std::unexpected(sysError("close", EBADF));
    int r = ::close(fd_);
    // fd_ is cleared even when close fails, so the descriptor is never closed twice.
    fd_ = -1;
    if (r < 0) return std::unexpected(sysError("close", errno));
    return {};
  }

 private:
  int fd_;
};

// One non-blocking connect attempt; returns the socket or the errno.
std::expected<int, int> tryConnect(const sockaddr_un& addr) {
  // Non-blocking, so a connect to a full accept queue returns EAGAIN at once instead of waiting.
  // Close-on-exec keeps the socket out of child processes.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return std::unexpected(errno);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) < 0) {
    // errno is saved before close, which may overwrite it.
    int e = errno;
    ::close(fd);
    return std::unexpected(e);
  }
  return fd;
}

// Refuses a server that runs as neither this user nor root.
std::expected<void, Error> checkPeer(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) < 0)
    return std::unexpected(sysError("peer credentials", errno));
  // The caller's own uid and root are both accepted. Any other uid fails with EACCES, and the uid
  // appears in the message.
  if (cred.uid != getuid() && cred.uid != 0)
    return std::unexpected(Error{EACCES, "the server runs as user " + std::to_string(cred.uid)});
  return {};
}

}  // namespace

std::string socketPath(std::string_view name) {
  // Example: with XDG_RUNTIME_DIR=/run/user/7, the prefix followed by x maps to /run/user/7/x.
  if (name.starts_with(pipePrefix))
    return runtimeDir() + "/" + std::string(name.substr(pipePrefix.size()));
  return std::string(name);
}

std::expected<std::unique_ptr<Conn>, Error> Dial(std::string_view name) {
  std::string path = socketPath(name);
  auto addr = address(path);
  if (!addr) return std::unexpected(addr.error());
  // The deadline is fixed once, before the first attempt, so the total wait does not grow with the
  // number of retries.
  auto deadline = std::chrono::steady_clock::now() + busyDeadline;
  int fd;
  for (;;) {
    auto r = tryConnect(*addr);
    if (r) {
      fd = *r;
      break;
    }
    // Only EAGAIN, the busy pipe, is retried. ENOENT, ECONNREFUSED and every other error fail at
    // once, and the last attempt's errno is the one returned.
    if (r.error() != EAGAIN || std::chrono::steady_clock::now() > deadline)
      return std::unexpected(sysError(path, r.error()));
    std::this_thread::sleep_for(busyPause);
  }
  // The socketConn takes ownership before the fcntl and peer checks, so returning early from
  // either one closes the socket.
  auto conn = std::make_unique<socketConn>(fd);
  int flags = ::fcntl(fd, F_GETFL);
  // Clearing O_NONBLOCK makes the connection's reads and writes block. read() has no retry on
  // EAGAIN.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
    return std::unexpected(sysError(path, errno));
  // The peer check runs right after the connect, so a server of another user is dropped before the
  // caller can send anything.
  if (auto ok = checkPeer(fd); !ok) return std::unexpected(ok.error());
  return conn;
}

namespace {

class socketListener : public Listener {
 public:
  socketListener(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  // Releases held connections first, then closes the socket and unlinks its file so the name is
  // free for the next Listen.
  ~socketListener() override {
    Release();
    ::close(fd_);
    ::unlink(path_.c_str());
  }

  std::expected<std::unique_ptr<Conn>, Error> Accept() override {
    pollfd fds[1] = {{fd_, POLLIN, 0}};
    for (;;) {
      // Waits with no timeout until a connection is pending.
      int n = ::poll(fds, 1, -1);
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(sysError("poll", errno));
      }
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) return std::make_unique<socketConn>(c);
      // A client that left between poll and accept (ECONNABORTED), a wakeup with nothing to accept
      // (EAGAIN) or a signal all loop back to poll.
      if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED)
        return std::unexpected(sysError("accept", errno));
    }
  }

  // Makes our own non-blocking connects until the kernel answers EAGAIN, which means the accept
  // queue is full and every other dialer sees the pipe busy. Each connected socket stays in
  // fillers_ until Release.
  std::expected<void, Error> Hold() override {
    auto addr = address(path_);
    if (!addr) return std::unexpected(addr.error());
    for (;;) {
      auto r = tryConnect(*addr);
      if (!r) {
        if (r.error() == EAGAIN) return {};
        return std::unexpected(sysError("hold", r.error()));
      }
      fillers_.push_back(*r);
    }
  }

  void Release() override {
    // The held connections are the oldest in the queue: take them off it so
    // the next dial finds room.
    for (int f : fillers_) {
      ::close(f);
      // Each filler close is paired with one accept, which takes one queued entry off and closes
      // it at once.
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) ::close(c);
    }
    fillers_.clear();
  }

 private:
  int fd_;
  std::string path_;
  // Descriptors of the connects Hold made. Empty while the pipe is not held.
  std::vector<int> fillers_;
};

// Creates the per-user socket directory, or checks the one that is there.
std::expected<void, Error> ensureUidDir(const std::string& dir) {
  // Mode 0700, so only the owner can reach the sockets inside.
  if (::mkdir(dir.c_str(), 0700) == 0) return {};
  if (errno != EEXIST) return std::unexpected(sysError(dir, errno));
  struct stat st {};
  // lstat does not follow a symlink at this name, so a link fails the directory check instead of
  // being trusted through its target.
  if (::lstat(dir.c_str(), &st) < 0) return std::unexpected(sysError(dir, errno));
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid())
    return std::unexpected(Error{EACCES, dir + " is not a directory of this user"});
  return {};
}

// Whether `path` is a socket that nobody listens on, left over from a server
// that died.
bool stale(const std::string& path, const sockaddr_un& addr) {
  struct stat st {};
  // A missing path or a non-socket file is never stale, so a regular file at the name stays, and
  // bind's EADDRINUSE is what gets reported.
  if (::lstat(path.c_str(), &st) < 0 || !S_ISSOCK(st.st_mode)) return false;
  auto probe = tryConnect(addr);
  if (probe) ::close(*probe);
  // Only ECONNREFUSED counts as stale. A successful probe (live listener) or EAGAIN (busy
  // listener) leaves the file alone.
  return !probe && probe.error() == ECONNREFUSED;
}

}  // namespace

std::expected<std::unique_ptr<Listener>, Error> Listen(std::string_view name) {
  std::string path = socketPath(name);
  // The directory is created or checked only for prefixed names that resolve under /tmp. An XDG
  // runtime directory or an explicit path is used as it is.
  if (name.starts_with(pipePrefix) && runtimeDir() == uidDir())
    if (auto ok = ensureUidDir(uidDir()); !ok) return std::unexpected(ok.error());
  auto addr = address(path);
  if (!addr) return std::unexpected(addr.error());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(sysError("socket", errno));
  auto bindTo = [&] { return ::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr); };
  if (bindTo() < 0) {
    int e = errno;
    // The stale file is unlinked and bind is retried once; e becomes 0 when the retry succeeds.
    // Any other bind error, or a socket someone still listens on, closes fd and returns the error.
    if (e == EADDRINUSE && stale(path, *addr) && ::unlink(path.c_str()) == 0)
      e = bindTo() == 0 ? 0 : errno;
    if (e) {
      ::close(fd);
      return std::unexpected(sysError(path, e));
    }
  }
  // The backlog bounds the accept queue, which Hold fills and whose fullness makes dialers see
  // EAGAIN.
  if (::listen(fd, 8) < 0) {
    int e = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return std::unexpected(sysError("listen", e));
  }
  return std::make_unique<socketListener>(fd, path);
}

}  // namespace pipes
