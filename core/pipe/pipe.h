// The control channel's transport: Dial opens the service's pipe for the
// front end; Listen and Listener::Accept serve it (for quillmere-sim).
//
// Pipe names: "\\.\pipe\NAME" designates the Unix-domain socket NAME inside
// $XDG_RUNTIME_DIR, or inside /tmp/quillmere-<uid> when that variable is unset
// or empty. Any other name is a socket path used as it stands.
//
// Dial never creates anything and never waits for a missing server: a missing
// socket, or one with no listener, fails at once. A listener whose accept
// queue is full is busy; Dial retries it until 2 seconds after its start.
// Once connected it reads the server's credentials and refuses a server that
// runs as neither the caller's user nor root, so text meant for the service
// never reaches another user's process squatting on the name.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace pipes {

// A failure of the transport; `code` is the errno behind it (0 when none).
struct Error {
  int code = 0;
  std::string text;
};

// One open connection: a byte stream that can be read, written and closed.
class Conn {
 public:
  virtual ~Conn() = default;
  // Reads at most `n` bytes into `buf`; 0 means the stream has ended.
  virtual std::expected<std::size_t, Error> read(char* buf, std::size_t n) = 0;
  // Writes all of `data` (one call, however the system splits it).
  virtual std::expected<void, Error> write(std::string_view data) = 0;
  // Closes the connection; later reads and writes fail.
  virtual std::expected<void, Error> close() = 0;
};

// The file-system path of the socket that `name` designates.
std::string socketPath(std::string_view name);

// Opens the pipe `name` for reading and writing.
std::expected<std::unique_ptr<Conn>, Error> Dial(std::string_view name);

// The serving side: one listening socket, connections accepted one at a time.
class Listener {
 public:
  virtual ~Listener() = default;
  // Waits for the next connection.
  virtual std::expected<std::unique_ptr<Conn>, Error> Accept() = 0;
  // Makes further dials find the pipe busy until Release: fills the accept
  // queue with connections of its own. Release takes them off the queue
  // again; call it while no other thread accepts.
  virtual std::expected<void, Error> Hold() = 0;
  virtual void Release() = 0;
};

// Starts serving `name`. For the default directory it creates
// /tmp/quillmere-<uid> with mode 0700 when missing and refuses one that belongs
// to another user. A stale socket left at the path is replaced; a live one is
// an error. The socket is removed when the Listener is destroyed.
std::expected<std::unique_ptr<Listener>, Error> Listen(std::string_view name);

}  // namespace pipes
