// The server's lifecycle (initialize, shutdown, exit) and the dispatch of
// every message to what handles it.
#include "core/notes/lsp/internal/server.h"

#include <algorithm>
#include <span>

#include "core/notes/lsp/internal/handlers.h"
#include "core/notes/lsp/internal/uri.h"
#include "quillmere/version.h"

namespace quill::lsp {

namespace {

// Every request answered by a handler, with the capability that announces it.
const std::vector<method>& methods() {
  // Built once on first use. Each entry holds a request name, its handler, a capability path and
  // the value that merge puts at that path.
  static const std::vector<method> table = [] {
    // Two filters for willRename: every file, and every folder.
    json::Value files = json::Object{{"glob", "**/*"}, {"matches", "file"}};
    json::Value folders = json::Object{{"glob", "**"}, {"matches", "folder"}};
    // Because merge joins objects, renameProvider ends as {prepareProvider: true} whichever of the
    // rename and prepareRename entries comes first.
    return std::vector<method>{
        {"textDocument/documentSymbol", DocumentSymbol, {"documentSymbolProvider"}, true},
        {"workspace/symbol", WorkspaceSymbol, {"workspaceSymbolProvider"}, true},
        {"textDocument/foldingRange", FoldingRange, {"foldingRangeProvider"}, true},
        {"textDocument/selectionRange", SelectionRange, {"selectionRangeProvider"}, true},
        {"textDocument/formatting", Formatting, {"documentFormattingProvider"}, true},
        {"textDocument/rangeFormatting", RangeFormatting, {"documentRangeFormattingProvider"},
         true},
        {"textDocument/hover", Hover, {"hoverProvider"}, true},
        {"textDocument/definition", Definition, {"definitionProvider"}, true},
        {"textDocument/references", References, {"referencesProvider"}, true},
        {"textDocument/documentHighlight", DocumentHighlight, {"documentHighlightProvider"},
         true},
        {"textDocument/documentLink", DocumentLink, {"documentLinkProvider"}, json::Object{}},
        {"textDocument/rename", Rename, {"renameProvider"}, json::Object{}},
        {"textDocument/prepareRename", PrepareRename, {"renameProvider", "prepareProvider"},
         true},
        // Links to any file, images included, follow a renamed file or folder.
        {"workspace/willRenameFiles",
         WillRenameFiles,
         {"workspace", "fileOperations", "willRename"},
         json::Object{{"filters", json::Array{json::Object{{"pattern", files}},
                                              json::Object{{"pattern", folders}}}}}},
        {"textDocument/completion",
         Completion,
         {"completionProvider"},
         json::Object{{"triggerCharacters", json::Array{"(", "/", "#", "^"}}}},
        {"textDocument/codeAction",
         CodeAction,
         {"codeActionProvider"},
         json::Object{{"codeActionKinds", json::Array{"quickfix"}}}},
        {"textDocument/diagnostic",
         Diagnostic,
         {"diagnosticProvider"},
         json::Object{{"interFileDependencies", true}, {"workspaceDiagnostics", false}}},
    };
  }();
  return table;
}

// Sets the member at path of v to value; objects on the way are made, and
// an object meets an object by merging members.
void merge(json::Value& v, std::span<const std::string> path, const json::Value& value) {
  // At the end of the path two objects merge member by member, recursively. Any other pair means
  // value replaces v.
  if (path.empty()) {
    auto* have = std::get_if<json::Object>(&v.v);
    const auto* give = std::get_if<json::Object>(&value.v);
    if (have && give)
      for (const auto& [k, x] : *give) merge((*have)[k], {}, x);
    else
      v = value;
    return;
  }
  // A non-object met on the way is replaced by an empty object, and its old value is lost.
  if (!std::holds_alternative<json::Object>(v.v)) v = json::Object{};
  merge(std::get<json::Object>(v.v)[path[0]], path.subspan(1), value);
}

// Starts from document sync (open and close, change kind 2, which is incremental in the protocol,
// and save without text) and workspace-folder support. Each method's capability is then merged in,
// so workspace.fileOperations joins workspace.workspaceFolders.
json::Value capabilities() {
  json::Value caps = json::Object{
      {"textDocumentSync",
       json::Object{{"openClose", true},
                    {"change", 2},
                    {"save", json::Object{{"includeText", false}}}}},
      {"workspace",
       json::Object{{"workspaceFolders",
                     json::Object{{"supported", true}, {"changeNotifications", true}}}}},
  };
  for (const method& m : methods()) merge(caps, m.capability, m.value);
  return caps;
}

// A member by a path of names, nullptr where any is missing.
const json::Value* dig(const json::Value& v, std::initializer_list<std::string_view> path) {
  const json::Value* at = &v;
  // Stops at the first name that is missing, or that Member cannot find in a non-object.
  for (std::string_view name : path)
    if (!(at = Member(*at, name))) return nullptr;
  return at;
}

bool flag(const json::Value& v, std::initializer_list<std::string_view> path) {
  const json::Value* at = dig(v, path);
  // A flag that is missing or not a boolean reads as false.
  return at && Bool(at).value_or(false);
}

bool listHas(const json::Value& v, std::initializer_list<std::string_view> path,
             std::string_view want) {
  const json::Value* at = dig(v, path);
  const auto* list = at ? std::get_if<json::Array>(&at->v) : nullptr;
  // True only when the path leads to an array holding want as a string. Any other value at the
  // path gives false.
  return list && std::any_of(list->begin(), list->end(),
                             [&](const json::Value& x) { return String(&x) == want; });
}

}  // namespace

// A missing id becomes null. An id that Integer reads comes back as an int64_t, and any other id
// comes back as it was. The cancel matching in serve compares these results.
json::Value IdOf(const json::Value& message) {
  const json::Value* id = Member(message, "id");
  if (!id) return nullptr;
  if (std::optional<int64_t> i = Integer(id)) return *i;
  return *id;
}

server::server(sender send, poster post, std::FILE* log, options o)
    : send_(std::move(send)), post_(std::move(post)), log_(log), o_(o) {}

// The walks stop before the session they fill goes.
server::~server() { jobs_.clear(); }

// Each line is flushed at once. Without a log file, nothing is written.
void server::log(const std::string& line) {
  if (!log_) return;
  std::fprintf(log_, "quillmd lsp: %s\n", line.c_str());
  std::fflush(log_);
}

// Events after done_ are ignored. An end gives status 0 only if it is clean and comes after
// shutdown, and any other end is logged. Settle runs only once the inbox is drained, so a burst of
// changes is reindexed and published once.
void server::Take(event e, bool drained) {
  if (done_) return;
  if (auto* m = std::get_if<incoming>(&e)) {
    message(*m);
  } else if (auto* u = std::get_if<unreadable>(&e)) {
    respond(nullptr, std::unexpected(rpcError{u->code, u->message}));
  } else if (auto* b = std::get_if<indexed>(&e)) {
    takeIndexed(*b);
  } else {
    const ended& end = std::get<ended>(e);
    // A client that goes away after shutdown has said all it meant to.
    if (!end.clean || !shutdown_) log(end.why + (shutdown_ ? "" : " without shutdown"));
    status_ = end.clean && shutdown_ ? 0 : 1;
    done_ = true;
  }
  if (drained && !done_) Settle();
}

// Stale notes are reindexed before publish, so what is published reflects the current texts.
void server::Settle() {
  reindexStale();
  publish();
}

// The id is null when a message could not be read or its id was unusable. The error carries code
// and message.
void server::respond(const json::Value& id, reply r) {
  json::Object out{{"jsonrpc", "2.0"}, {"id", id}};
  if (r)
    out["result"] = std::move(*r);
  else
    out["error"] = json::Object{{"code", r.error().code}, {"message", r.error().message}};
  send_(json::Value(std::move(out)));
}

void server::message(const incoming& m) {
  const json::Value& msg = m.message;
  std::optional<std::string_view> name = String(Member(msg, "method"));
  const json::Value* id = Member(msg, "id");
  // The id forms accepted are a string, a value Integer reads, or a double.
  bool idOK = id && (std::holds_alternative<std::string>(id->v) || Integer(id) ||
                     std::holds_alternative<double>(id->v));
  if (!name) {
    // A reply to one of the server's own requests, whose answer it does not
    // need; anything else is no message of the protocol.
    if (idOK && (Member(msg, "result") || Member(msg, "error"))) return;
    // Messages with no method and no usable reply shape are answered as invalid requests. The id
    // is echoed only when it is usable.
    respond(idOK ? IdOf(msg) : nullptr,
            std::unexpected(rpcError{errInvalidRequest, "not a request, notification or reply"}));
    return;
  }
  // A static null stands in for missing params, so handlers always get a reference.
  static const json::Value none;
  const json::Value* params = Member(msg, "params");
  if (!params) params = &none;
  if (id) {
    if (!idOK) {
      respond(nullptr, std::unexpected(rpcError{errInvalidRequest, "an id is a number or a string"}));
      return;
    }
    // A request cancelled while it waited is answered with errCancelled and never runs.
    if (m.cancelled) {
      respond(IdOf(msg), std::unexpected(rpcError{errCancelled, "cancelled"}));
      return;
    }
    request(IdOf(msg), *name, *params);
    return;
  }
  // exit is taken in any state, before initialize or after shutdown alike.
  if (*name == "exit") {
    exit(*params);
    return;
  }
  // Before initialize and after shutdown, notifications other than exit are
  // dropped, as the protocol asks.
  if (!initialized_ || shutdown_) return;
  // Calls the member function through its pointer. A notification with no entry is ignored.
  if (const notification* n = notificationOf(*name)) (this->*(*n))(*params);
}

// The checks run in order: initialize is accepted once; every other request before it is refused;
// every request after shutdown is refused. shutdown clears the jobs, which stops the walks, and
// answers null.
void server::request(const json::Value& id, std::string_view name, const json::Value& params) {
  if (name == "initialize") {
    respond(id, initialized_ ? std::unexpected(rpcError{errInvalidRequest, "already initialized"})
                             : initialize(params));
    return;
  }
  if (!initialized_) {
    respond(id, std::unexpected(rpcError{errNotInitialized, "initialize comes first"}));
    return;
  }
  if (shutdown_) {
    respond(id, std::unexpected(rpcError{errInvalidRequest, "the server is shutting down"}));
    return;
  }
  if (name == "shutdown") {
    shutdown_ = true;
    jobs_.clear();
    respond(id, nullptr);
    return;
  }
  const std::vector<method>& table = methods();
  // Requests are looked up by a linear search of the methods table, and a name with no entry gets
  // errMethodNotFound.
  auto m = std::find_if(table.begin(), table.end(), [&](const method& x) { return x.name == name; });
  if (m == table.end()) {
    respond(id, std::unexpected(rpcError{errMethodNotFound, "no such method: " + std::string(name)}));
    return;
  }
  // Handlers read the index: it must agree with the texts first.
  reindexStale();
  respond(id, m->run(s_, params));
}

reply server::initialize(const json::Value& params) {
  const json::Value none;
  const json::Value* c = Member(params, "capabilities");
  const json::Value& caps = c ? *c : none;
  // UTF-8 is chosen only when the client lists "utf-8". Otherwise positions are UTF-16, the
  // protocol's default.
  s_.enc = listHas(caps, {"general", "positionEncodings"}, "utf-8") ? encoding::utf8
                                                                     : encoding::utf16;
  s_.caps.hierarchicalSymbols =
      flag(caps, {"textDocument", "documentSymbol", "hierarchicalDocumentSymbolSupport"});
  s_.caps.snippets = flag(caps, {"textDocument", "completion", "completionItem", "snippetSupport"});
  s_.caps.markdownHover = listHas(caps, {"textDocument", "hover", "contentFormat"}, "markdown");
  s_.caps.documentChanges = flag(caps, {"workspace", "workspaceEdit", "documentChanges"});
  s_.caps.watchFilesDynamically =
      flag(caps, {"workspace", "didChangeWatchedFiles", "dynamicRegistration"});
  // True when the client sends a textDocument.diagnostic object at all, even an empty one.
  s_.caps.pullDiagnostics = dig(caps, {"textDocument", "diagnostic"}) != nullptr;
  s_.caps.lineFoldingOnly = flag(caps, {"textDocument", "foldingRange", "lineFoldingOnly"});
  workDoneProgress_ = flag(caps, {"window", "workDoneProgress"});

  std::vector<std::string> roots;
  // A workspaceFolders member that is null or not an array leaves list empty, and rootUri is used
  // instead.
  const auto* list = Member(params, "workspaceFolders")
                         ? std::get_if<json::Array>(&Member(params, "workspaceFolders")->v)
                         : nullptr;
  if (list) {
    for (const json::Value& f : *list)
      if (std::optional<std::string_view> uri = String(Member(f, "uri")))
        roots.emplace_back(*uri);
  } else if (std::optional<std::string_view> uri = String(Member(params, "rootUri"))) {
    roots.emplace_back(*uri);
  }
  for (const std::string& uri : roots)
    if (PathOfURI(uri)) addFolder(uri, true);

  initialized_ = true;
  return json::Object{
      {"capabilities", capabilities()},
      {"positionEncoding", s_.enc == encoding::utf8 ? "utf-8" : "utf-16"},
      {"serverInfo", json::Object{{"name", "quillmd"}, {"version", std::string(quill::version)}}},
  };
}

void server::initialized(const json::Value&) {
  // The watcher is registered only if the client allows dynamic registration and o_.disk is set.
  // The request id comes from a counter, and the client's reply is dropped in message.
  if (s_.caps.watchFilesDynamically && o_.disk) {
    json::Value watcher = json::Object{{"globPattern", "**/*.{md,markdown}"}};
    send_(json::Object{
        {"jsonrpc", "2.0"},
        {"id", "quillmd-" + std::to_string(nextRequest_++)},
        {"method", "client/registerCapability"},
        {"params",
         json::Object{{"registrations",
                       json::Array{json::Object{
                           {"id", "quillmd-watch"},
                           {"method", "workspace/didChangeWatchedFiles"},
                           {"registerOptions", json::Object{{"watchers", json::Array{watcher}}}}}}}}},
    });
  }
  // Walks each folder whose walked flag is set, which happens only once the client has sent
  // initialized.
  for (const std::unique_ptr<folder>& f : s_.folders)
    if (f->walked) walk(*f);
}

void server::exit(const json::Value&) {
  // exit without a prior shutdown ends the server with status 1.
  status_ = shutdown_ ? 0 : 1;
  done_ = true;
}

const server::notification* server::notificationOf(std::string_view name) {
  // A fixed table, searched linearly. The returned pointer refers to a static entry and stays
  // valid, and an unknown name gives nullptr.
  static const std::pair<std::string_view, notification> table[] = {
      {"initialized", &server::initialized},
      {"textDocument/didOpen", &server::didOpen},
      {"textDocument/didChange", &server::didChange},
      {"textDocument/didSave", &server::didSave},
      {"textDocument/didClose", &server::didClose},
      {"workspace/didChangeWorkspaceFolders", &server::didChangeWorkspaceFolders},
      {"workspace/didChangeWatchedFiles", &server::didChangeWatchedFiles},
  };
  for (const auto& [n, f] : table)
    if (n == name) return &f;
  return nullptr;
}

}  // namespace quill::lsp
