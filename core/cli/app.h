// The command-line front end of quillctl: the environment a run gets (Env),
// the per-run state every handler works on (app), the control-channel client
// (app::call), the error model (callError, exitFor, app::fail), the request
// path and reporters the handlers share (request, ask, emit, simple, usage).
// The commands themselves are listed in commands.h.
//
// A handler gets the per-run state and the words after its command word, and
// returns the process exit status. It talks to the service only through
// ask() (or request(), when its answer is not printed as it comes), which
// calls, reports a failure, prints the --json line and decodes the result,
// so that a handler reads as what it asks and what it prints:
//
//   int transfers(app& a, words) {
//     std::vector<transferInfo> list;
//     auto answer = a.ask("transfers.list", json::Object{{"limit", 50}},
//                         {{"transfers", json::list(list, transferFields)}});
//     if (!answer) return answer.error();
//     ...print list...
//   }
//
// It hands every other error it does not handle itself to fail(), returning
// fail's status.
//
// Output goes through env.Stdout / env.Stderr (out() and err() below), never
// to the process's streams directly, so tests run whole commands in-process.
// Text that the service or another device chose is printed through
// text::safe in text mode; --json lines are the service's bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/cli/stream.h"
#include "core/json/json.h"
#include "core/pipe/linereader.h"
#include "core/pipe/pipe.h"
#include "quillmere/version.h"

namespace cli {

class progressLine;

// The exit statuses of quillctl, which tell a script what went wrong.
inline constexpr int okStatus = 0;
inline constexpr int failedStatus = 1;        // any failure without a status of its own
inline constexpr int usageStatus = 2;         // bad usage, or a request the service calls invalid
inline constexpr int noServerStatus = 3;      // the service cannot be reached, or the channel broke
inline constexpr int notPairedStatus = 4;     // no paired device (matches)
inline constexpr int hashMismatchStatus = 5;  // a transferred file arrived other than it left
inline constexpr int offlineStatus = 6;       // peer offline, no tailnet, a failed doctor check
inline constexpr int goneStatus = 7;          // expired, not found, rejected or cancelled
inline constexpr int busyStatus = 8;          // rate limited, or a sequence gap

// A failure with a control-channel code and the exit status it yields.
struct callError {
  std::string Code;  // "NOT_PAIRED", ..., or the front end's own "NO_SERVER",
                     // "INTERNAL" (and "INVALID", "NOT_PAIRED" of peer
                     // resolution); may be empty
  std::string Msg;   // the message for the user; may be empty
  int Exit = failedStatus;

  // The text form: Code, ": ", Msg.
  std::string Error() const;
};

// The failure of a reply that cannot be read, or that lacks what the service
// must send: INTERNAL "unreadable reply", status 1.
inline callError unreadableReply() { return {"INTERNAL", "unreadable reply", failedStatus}; }

// The exit status for a service error code: exact, case-sensitive match on
// NOT_PAIRED 4; HASH_MISMATCH 5; PEER_OFFLINE, NO_TAILNET 6; EXPIRED,
// PAIRING_EXPIRED, NOT_FOUND 7; RATE_LIMITED, SEQUENCE_GAP 8; INVALID,
// METHOD_NOT_FOUND 2; anything else (the empty code included) 1.
int exitFor(std::string_view code);

// Statuses of the run itself rather than of a command: standard output's
// reader went away (what a shell reports for a tool that SIGPIPE ended), and
// the user interrupted a wait with Ctrl-C (likewise, for SIGINT).
inline constexpr int brokenPipeStatus = 141;
inline constexpr int interruptedStatus = 130;

// A message of the front end's own for standard error: "quillctl: ", msg and
// a line feed. Every such line is made here.
std::string messageLine(std::string_view msg);

using DialFunc = std::function<std::expected<std::unique_ptr<pipes::Conn>, pipes::Error>()>;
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
  SleepFunc Sleep;  // may be empty: Run puts the real pause (interrupt.h) in its place
  NowFunc Now;      // may be empty: Run puts the steady clock in its place
};

// The per-run state, created by Run and passed to every handler.
struct app {
  explicit app(Env e) : env(std::move(e)) {}

  Env env;
  bool json = false;                          // --json: raw result lines, JSON failure objects
  std::unique_ptr<pipes::Conn> conn;          // none until the first dial succeeds
  std::unique_ptr<pipes::lineReader> reader;  // created with conn
  std::int64_t lastID = 0;                    // number of the last request sent
  // The first failed write to standard output. Later output is dropped, so
  // what was written before stays whole, and Run reports the failure when
  // the command returns.
  std::optional<writeError> outFailed;
  // The progress line drawn on standard error while `file send --wait`
  // waits (progress.h), or none. err() erases it before it writes, so that
  // no message runs into it.
  progressLine* progress = nullptr;

  // Sends one request and reads its reply. Dials on first use; later calls
  // reuse the connection. On success returns the reply's raw `result` text
  // (empty when absent), a view that stays valid until the next call. Every
  // error is a callError: NO_SERVER (3) when the service cannot be reached or
  // the connection breaks, INTERNAL "unreadable reply" (1), or the service's
  // own code and message with exitFor(code).
  std::expected<std::string_view, callError> call(std::string_view method,
                                                  const json::Value& params);

  // Reports a failure and returns its exit status. A callError is printed as
  // "quillctl: MSG" (made safe) on standard error, or in JSON mode as the line
  // {"error":{"code":...,"message":...},"ok":false} on standard output. A
  // plainError is always "quillctl: TEXT" on standard error, with status
  // (failedStatus unless the handler knows better: a path that is not a
  // file is a usage error).
  int fail(const callError& err);
  int fail(const plainError& err, int status = failedStatus);

  // In JSON mode writes `raw` and a line feed on standard output and returns
  // true; otherwise writes nothing and returns false.
  bool emit(std::string_view raw);

  // One request of a handler and what every handler does first with its
  // answer: call(); a failure goes to fail(); the result is decoded into
  // `fields` by the lenient rule (a missing member, or one of the wrong
  // type, leaves its field empty; nothing is reported). Returns the raw
  // result, or fail's status as the error.
  std::expected<std::string_view, int> request(std::string_view method, const json::Value& params,
                                               const json::Fields& fields = {});

  // request() for a handler that prints the answer: in JSON mode the raw
  // result line is printed (emit) instead of decoded, and the handler is
  // done. Returns the raw result, with `fields` filled, for the handler to
  // print for people; or the status it ends with as the error: fail's, or 0
  // once the JSON line is out.
  //
  //   std::vector<transferInfo> list;
  //   auto answer = a.ask("transfers.list", json::Object{{"limit", 50}},
  //                       {{"transfers", json::list(list, transferFields)}});
  //   if (!answer) return answer.error();
  //   ...print list...
  std::expected<std::string_view, int> ask(std::string_view method, const json::Value& params,
                                           const json::Fields& fields = {});

  // ask(method, params), then the line okText for people. Returns 0, or
  // fail's status.
  int simple(std::string_view method, const json::Object& params, std::string_view okText);

  // Writes "quillctl: MSG" (when msg is not empty) and the usage text, made
  // from the command table (help.cc), on standard error. Returns
  // usageStatus with a message, okStatus without.
  int usage(std::string_view msg);

  // Write to standard output (a failure is kept in outFailed) and standard
  // error (a failure there has nowhere to be reported; a progress line shown
  // there is erased first).
  void out(std::string_view s);
  void err(std::string_view s);
};

// The words a handler gets: those after its command word.
using words = std::span<const std::string>;

// The version the front end reports: the project's own.
inline constexpr std::string_view coreVersion = quill::version;

// Runs one command: `args` are the command-line words after the program's
// name. Returns the exit status.
int Run(const Env& env, std::span<const std::string> args);

}  // namespace cli
