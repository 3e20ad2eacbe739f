// Test doubles for running the front end in-process: string streams, a fake
// control channel that records every request and replays scripted reply
// bytes, and a recording Sleep. For tests only.
//
//   clitest::harness h;
//   h.replies = {R"({"ok":true,"result":{"peers":[]}})" "\n"};
//   EXPECT_EQ(h.run({"peers"}), 0);
//   EXPECT_EQ(h.requests[0], R"({"id":"1","method":"peers.list","params":{}})" "\n");
//   EXPECT_EQ(h.out.text, "no paired devices\n");
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/cli/app.h"

namespace clitest {

// Standard input holding `data`; with `fails` set, reading fails instead.
struct stringInput : cli::Input {
  std::string data;
  std::size_t pos = 0;
  bool fails = false;
  std::expected<std::size_t, cli::plainError> read(char* buf, std::size_t n) override;
};

// An output stream that keeps everything written to it, up to `room` bytes;
// a write beyond them keeps what fits and fails with `full`.
struct stringOutput : cli::Output {
  std::string text;
  int columns = 0;  // set to pretend the stream is a terminal this wide
  std::size_t room = std::string::npos;
  cli::writeError full{false, "No space left on device"};
  std::expected<void, cli::writeError> write(std::string_view data) override;
  int terminalColumns() override { return columns; }
};

// A reply line that carries `result` (JSON text).
inline std::string ok(std::string_view result) {
  return R"({"ok":true,"result":)" + std::string(result) + "}\n";
}

// A reply line that reports the service error `code` with `message`.
inline std::string failed(std::string_view code, std::string_view message) {
  return R"({"ok":false,"error":{"code":")" + std::string(code) + R"(","message":")" +
         std::string(message) + "\"}}\n";
}

// A file holding `contents` in the temporary directory, removed when this
// goes. It is named after the running test: ctest runs tests side by side,
// and one that removed a file another was still reading failed the other.
struct scratchFile {
  explicit scratchFile(std::string_view contents);
  ~scratchFile();
  scratchFile(const scratchFile&) = delete;
  scratchFile& operator=(const scratchFile&) = delete;
  const std::string path;
};

// Runs Run() with fake streams and a fake service. Fill the public fields
// that describe the service, call run(), then inspect what was recorded.
struct harness {
  // The service as the fake dialer sees it.
  bool serverDown = false;           // every dial fails
  std::vector<std::string> replies;  // bytes the service sends, in order; the
                                     // connection ends once they run out
  std::size_t chunk = 0;             // at most this many bytes per read (0: any)
  bool writesFail = false;           // every request write fails

  stringInput in;
  stringOutput out, err;

  // What happened.
  int dials = 0;                      // dial attempts
  std::vector<std::string> requests;  // every write on the channel, in order
  int closes = 0;                     // closes of the channel
  std::vector<std::int64_t> sleeps;   // durations passed to Sleep
  std::int64_t clock = 0;             // Now; moves only by what Sleep is given

  cli::Env env();
  int run(std::initializer_list<std::string> args);
  int run(const std::vector<std::string>& args);

  // The connection's remaining scripted bytes, drained by reads.
  std::string pending;
};

}  // namespace clitest
