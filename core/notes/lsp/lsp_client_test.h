// For end-to-end tests of quillmd lsp: a client that starts the built tool
// ($QUILL_BIN/quillmd lsp) on pipes, writes frames and reads the server's
// messages, with a deadline on every read so that a server that hangs fails
// the test instead of stalling it. POSIX only.
//
//   lspClient c;
//   json::Value r = c.Request("initialize", json::Object{{"capabilities", json::Object{}}});
//   c.Notify("initialized", json::Object{});
//   ...
//   c.Request("shutdown", nullptr);
//   c.Notify("exit", nullptr);
//   EXPECT_EQ(c.Wait(), 0);
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json/json.h"
#include "core/notes/lsp/internal/framing.h"

namespace quill::lsp::testing {

class lspClient {
 public:
  explicit lspClient(std::string errPath = "/dev/null") : errPath_(std::move(errPath)) {
    int in[2], out[2];
    if (pipe(in) || pipe(out)) std::abort();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&fa, fd);
    const char* bin = std::getenv("QUILL_BIN");
    std::string tool = std::string(bin ? bin : ".") + "/quillmd";
    char* argv[] = {tool.data(), const_cast<char*>("lsp"), nullptr};
    if (posix_spawn(&pid_, tool.c_str(), &fa, nullptr, argv, environ)) std::abort();
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    // A server that died must fail the write, not end the test run.
    signal(SIGPIPE, SIG_IGN);
  }
  ~lspClient() {
    CloseInput();
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(from_);
  }
  lspClient(const lspClient&) = delete;
  lspClient& operator=(const lspClient&) = delete;

  // Writes bytes as they are, in one write where they fit a pipe's buffer,
  // so that the server reads them in one go.
  void Raw(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      ssize_t n = write(to_, bytes.data() + at, bytes.size() - at);
      if (n <= 0) return;
      at += static_cast<size_t>(n);
    }
  }
  static std::string Framed(const json::Value& v) { return Frame(json::write(v)); }
  static json::Value Message(std::string_view method, json::Value params,
                             std::optional<json::Value> id = std::nullopt) {
    json::Object m{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
    if (id) m["id"] = *id;
    return m;
  }

  void Notify(std::string_view method, json::Value params) {
    Raw(Framed(Message(method, std::move(params))));
  }
  // Sends a request and returns its reply (the whole message); the messages
  // that come before it are kept in Seen().
  json::Value Request(std::string_view method, json::Value params) {
    json::Value id = nextId_++;
    Raw(Framed(Message(method, std::move(params), id)));
    return Until([&](const json::Value& m) { return IsReplyTo(m, id); }).value_or(nullptr);
  }
  // Whether m is the reply to the request id (the reader makes numbers
  // doubles: 1 and 1.0 are the same id).
  static bool IsReplyTo(const json::Value& m, const json::Value& id) {
    const auto* o = std::get_if<json::Object>(&m.v);
    if (!o || o->contains("method")) return false;
    auto it = o->find("id");
    if (it == o->end()) return false;
    const auto* d = std::get_if<double>(&it->second.v);
    const auto* i = std::get_if<int64_t>(&id.v);
    return d && i ? *d == static_cast<double>(*i) : it->second == id;
  }

  // The next message from the server; nullopt when it closed its output or
  // sent nothing for the deadline.
  std::optional<json::Value> Next() {
    auto body = frames_.Next();
    if (!body) return std::nullopt;
    lastBody_ = *body;
    auto v = json::parse(*body);
    if (!v) return json::Value("unparsable: " + *body);
    return *v;
  }
  // Reads until a message satisfies want (returned, not kept) and keeps the
  // others in Seen().
  std::optional<json::Value> Until(const std::function<bool(const json::Value&)>& want) {
    while (std::optional<json::Value> m = Next()) {
      if (want(*m)) return m;
      seen_.push_back(std::move(*m));
    }
    return std::nullopt;
  }
  std::vector<json::Value>& Seen() { return seen_; }
  // The bytes of the last message read, as the server wrote them.
  const std::string& LastBody() const { return lastBody_; }

  void CloseInput() {
    if (to_ >= 0) close(to_);
    to_ = -1;
  }
  // The exit status once the server ends (128 + signal when killed).
  int Wait() {
    CloseInput();
    int st = 0;
    waitpid(pid_, &st, 0);
    pid_ = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  pid_t Pid() const { return pid_; }
  std::string Stderr() const {
    std::ifstream f(errPath_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

 private:
  size_t readSome(char* p, size_t n) {
    pollfd fd{from_, POLLIN, 0};
    if (poll(&fd, 1, deadlineMs) <= 0) return 0;
    ssize_t got = read(from_, p, n);
    return got > 0 ? static_cast<size_t>(got) : 0;
  }

  static constexpr int deadlineMs = 20000;
  std::string errPath_;
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  int64_t nextId_ = 1;
  frameReader frames_{[this](char* p, size_t n) { return readSome(p, n); }};
  std::vector<json::Value> seen_;
  std::string lastBody_;
};

}  // namespace quill::lsp::testing
