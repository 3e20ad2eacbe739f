// The server: what it does with each message, one at a time, on its own
// thread. Messages arrive as events in the order the client sent them,
// mixed with the notes the workspace walk has indexed; the server answers
// requests, applies notifications to the session, and, when no event is
// waiting, brings the index up to date and publishes the diagnostics that
// may have changed. Threads (serve.cc) only move events to it.
//
//   frame -> event -> Take: handler -> reply -> frame
#pragma once

#include <cstdint>
#include <cstdio>
#include <expected>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "core/json/json.h"
#include "core/notes/index/index.h"
#include "core/notes/lsp/internal/framing.h"
#include "core/notes/lsp/internal/session.h"

namespace quill::lsp {

// What the server thread takes, in order.
struct incoming {  // a message from the client
  json::Value message;
  bool cancelled = false;  // a $/cancelRequest for it came while it waited
};
struct unreadable {  // a message that could not be read: answered with id null
  int code;
  std::string message;
};
struct indexed {  // notes the walk of a folder read and indexed
  uint64_t job;
  std::vector<std::pair<noteindex::note, std::string>> notes;  // entries and text
  bool last = false;                                           // the walk is done
};
struct ended {  // the stream from the client is over
  bool clean;   // between messages, not inside one
  std::string why;
};
using event = std::variant<incoming, unreadable, indexed, ended>;

// The event a frame read from the client stands for: a message, one that
// cannot be read, or the end of the stream.
event EventOf(std::expected<std::string, frameError> frame);

// A message's id, as written back: a number the reader made a double is an
// integer again when it is whole.
json::Value IdOf(const json::Value& message);

// A request the server answers with a handler, and what it announces in
// the capabilities of initialize: value, at a path of members (merged into
// what another method put there). server.cc's table lists them all.
struct method {
  std::string_view name;
  handler run;
  std::vector<std::string> capability;
  json::Value value;
};

// textDocument/diagnostic: the note's findings as a full report.
reply Diagnostic(session& s, const json::Value& params);
// The diagnostics of a note of f, from the index's check of it.
json::Array Diagnostics(const folder& f, const document& note, encoding e);

class server {
 public:
  struct options {
    // false: the workspace is only what the client opens: folders are not
    // walked and no note is read from disk (the fuzz target feeds messages
    // in-process and must not read the machine's files).
    bool disk = true;
    unsigned jobs = 0;  // threads for reading notes; 0: every processor
  };
  using sender = std::function<void(const json::Value&)>;
  // post hands an event back to whoever feeds Take (the walk's batches).
  using poster = std::function<void(event)>;

  server(sender send, poster post, std::FILE* log, options o);
  ~server();
  server(const server&) = delete;
  server& operator=(const server&) = delete;

  // Handles one event. drained: no other event is waiting, so the server
  // settles (re-indexes and publishes) before it waits for the next.
  void Take(event e, bool drained);
  // The index brought up to the texts, and diagnostics published.
  void Settle();

  bool Done() const { return done_; }
  // The exit status once Done: 0 after shutdown then exit, 1 otherwise.
  int Status() const { return status_; }
  const session& Session() const { return s_; }

 private:
  struct job {
    folder* where;
    std::jthread walk;
  };
  using notification = void (server::*)(const json::Value& params);

  // server.cc: the lifecycle and the dispatch.
  void message(const incoming& m);
  void request(const json::Value& id, std::string_view name, const json::Value& params);
  void respond(const json::Value& id, reply r);
  void log(const std::string& line);
  reply initialize(const json::Value& params);
  void initialized(const json::Value& params);
  void exit(const json::Value& params);
  static const notification* notificationOf(std::string_view name);

  // sync.cc: the client's texts.
  void didOpen(const json::Value& params);
  void didChange(const json::Value& params);
  void didSave(const json::Value& params);
  void didClose(const json::Value& params);
  void reindexStale();

  // workspace.cc: folders and the disk.
  folder& addFolder(std::string uri, bool walked);
  void removeFolder(folder* f);
  void walk(folder& f);
  void takeIndexed(indexed& batch);
  void didChangeWorkspaceFolders(const json::Value& params);
  void didChangeWatchedFiles(const json::Value& params);
  void dropNote(folder& f, const std::string& path);
  void progress(const char* kind, const std::string& message);

  // diagnostics.cc: pushing findings.
  void changed(folder& f, const std::string& path);
  void publish();

  session s_;
  sender send_;
  poster post_;
  std::FILE* log_;
  options o_;
  bool initialized_ = false, shutdown_ = false, done_ = false;
  int status_ = 1;
  bool workDoneProgress_ = false, progressing_ = false;
  int64_t nextRequest_ = 1;  // the ids of the server's own requests
  uint64_t nextJob_ = 1;
  std::map<uint64_t, job> jobs_;
  // The client's URIs of its open notes, by folder and path, so that what
  // the server publishes names a note as the client does.
  std::map<std::pair<const folder*, std::string>, std::string> openURIs_;
  // Notes changed since diagnostics were last published.
  std::set<std::pair<folder*, std::string>> changed_;
  bool recheckAll_ = false;  // a walk ended: anchors of notes unseen before count now
};

}  // namespace quill::lsp
