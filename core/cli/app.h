// The command-line front end of quillctl: the environment a run gets (Env),
// the per-run state every handler works on (app), the control-channel client
// (app::call), the error model (callError, exitFor, app::fail) and the
// reporters the handlers share (emit, simple, usage).
//
// A handler is an operation of app that returns the process exit status. It
// talks to the service only through call(), and hands every error it does not
// handle itself to fail(), returning fail's status:
//
//   int app::transfers() {
//     auto raw = call("transfers.list", json::Object{{"limit", 50}});
//     if (!raw) return fail(raw.error());
//     if (emit(*raw)) return 0;
//     ...decode *raw with json::decode(..., json::Mode::Lenient) and print...
//   }
//
// Output goes through env.Stdout / env.Stderr (out() and err() below), never
// to the process's streams directly, so tests run whole commands in-process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/json/json.h"
#include "core/pipe/pipe.h"
#include "quillmere/version.h"

namespace cli {

// A failure that carries no control-channel code: a local file or stream
// error. fail() prints its text and yields status 1.
struct plainError {
  std::string text;
};

// A failure with a control-channel code and the exit status it yields.
struct callError {
  std::string Code;  // "NOT_PAIRED", ..., or the front end's own "NO_SERVER",
                     // "INTERNAL" (and "INVALID", "NOT_PAIRED" of peer
                     // resolution); may be empty
  std::string Msg;   // the message for the user; may be empty
  int Exit = 1;

  // The text form: Code, ": ", Msg.
  std::string Error() const;
};

// The exit status for a service error code: exact, case-sensitive match on
// NOT_PAIRED 4; HASH_MISMATCH 5; PEER_OFFLINE, NO_TAILNET 6; EXPIRED,
// PAIRING_EXPIRED, NOT_FOUND 7; RATE_LIMITED, SEQUENCE_GAP 8; INVALID,
// METHOD_NOT_FOUND 2; anything else (the empty code included) 1.
int exitFor(std::string_view code);

// A readable byte stream (standard input).
class Input {
 public:
  virtual ~Input() = default;
  // Reads at most `n` bytes into `buf`; 0 means the stream has ended.
  virtual std::expected<std::size_t, plainError> read(char* buf,
                                                      std::size_t n) = 0;
};

// A writable byte stream (standard output, standard error). Bytes are written
// as they are, without translation; write errors are not reported.
class Output {
 public:
  virtual ~Output() = default;
  virtual void write(std::string_view data) = 0;
  // The width in columns of the terminal the stream writes to; 0 when it
  // does not write to a terminal.
  virtual int terminalColumns() { return 0; }
};

using DialFunc = std::function<
    std::expected<std::unique_ptr<pipes::Conn>, pipes::Error>()>;
// Pauses the caller for a signed count of nanoseconds.
using SleepFunc = std::function<void(std::int64_t nanos)>;
// The current time in nanoseconds on a clock that never goes back.
using NowFunc = std::function<std::int64_t()>;

// What the entry point hands to Run. The streams are not owned.
struct Env {
  Input* Stdin = nullptr;
  Output* Stdout = nullptr;
  Output* Stderr = nullptr;
  DialFunc Dialer;  // opens the control channel
  SleepFunc Sleep;  // may be empty: Run puts the real pause in its place
  NowFunc Now;      // may be empty: Run puts the steady clock in its place
};

// Reads lines from a connection through a buffer of 1 MiB, allocated once; a
// line longer than the buffer is read whole.
class lineReader {
 public:
  static constexpr std::size_t bufferSize = 1 << 20;
  explicit lineReader(pipes::Conn& conn);
  // Reads up to and including the next line feed. The view stays valid until
  // the next readLine. Fails when the stream ends or fails before a line feed
  // (the bytes read so far are dropped).
  std::expected<std::string_view, pipes::Error> readLine();

 private:
  struct freeBytes {
    void operator()(char* p) const;
  };

  // Makes room for `n` more bytes of a long line.
  void growLong(std::size_t n);

  pipes::Conn& conn_;
  std::unique_ptr<char[]> buf_;
  std::size_t start_ = 0, end_ = 0;  // unread bytes are buf_[start_, end_)
  // A line longer than what the buffer holds is read straight into this
  // storage, grown with realloc so that large lines are not copied over and
  // over as they grow.
  std::unique_ptr<char, freeBytes> long_;
  std::size_t longSize_ = 0, longCap_ = 0;
};

// The per-run state, created by Run and passed to every handler.
struct app {
  explicit app(Env e) : env(std::move(e)) {}

  Env env;
  bool json = false;  // --json: raw result lines, JSON failure objects
  std::unique_ptr<pipes::Conn> conn;      // none until the first dial succeeds
  std::unique_ptr<lineReader> reader;    // created with conn
  std::int64_t lastID = 0;               // number of the last request sent

  // Sends one request and reads its reply. Dials on first use; later calls
  // reuse the connection. On success returns the reply's raw `result` text
  // (empty when absent), a view that stays valid until the next call. Every
  // error is a callError: NO_SERVER (3) when the service cannot be reached or
  // the connection breaks, INTERNAL "unreadable reply" (1), or the service's
  // own code and message with exitFor(code).
  std::expected<std::string_view, callError> call(std::string_view method,
                                                  const json::Value& params);

  // Reports a failure and returns its exit status. A callError is printed as
  // "quillctl: MSG" on standard error, or in JSON mode as the line
  // {"error":{"code":...,"message":...},"ok":false} on standard output. A
  // plainError is always "quillctl: TEXT" on standard error, status 1.
  int fail(const callError& err);
  int fail(const plainError& err);

  // In JSON mode writes `raw` and a line feed on standard output and returns
  // true; otherwise writes nothing and returns false.
  bool emit(std::string_view raw);

  // call(method, params), then the raw result in JSON mode or the line okText.
  // Returns 0, or fail's status.
  int simple(std::string_view method, const json::Object& params,
             std::string_view okText);

  // Writes "quillctl: MSG" (when msg is not empty) and the usage text on
  // standard error. Returns 2 with a message, 0 without.
  int usage(std::string_view msg);

  // Command handlers. Each returns the exit status; those with `args` get the
  // words after the command word.
  int raw(std::span<const std::string> args);  // call METHOD [JSON]
  int status();
  int doctor();
  int peers(std::span<const std::string> args);
  int clip(std::span<const std::string> args);
  int inbox(std::span<const std::string> args);
  int file(std::span<const std::string> args);
  int transfers();
  int settings(std::span<const std::string> args);

  // Helpers of the handlers that cross command files.
  // A PEER argument to a device id (exact id, or unique name prefix).
  std::expected<std::string, callError> resolvePeer(std::string_view query);

  // Shorthands for env.Stdout->write and env.Stderr->write.
  void out(std::string_view s);
  void err(std::string_view s);
};

// The version the front end reports: the project's own.
inline constexpr std::string_view coreVersion = quill::version;

// Runs one command: `args` are the command-line words after the program's
// name. Returns the exit status.
int Run(const Env& env, std::span<const std::string> args);

}  // namespace cli
