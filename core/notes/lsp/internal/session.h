// The state of one run of the server, which every handler takes: the
// workspace folders with the text of each of their notes (the open text
// where the client has the note open, the disk's elsewhere), the index of
// their links, and what the client said it can do.
//
// One thread, the server's, reads and changes a session; handlers run there
// one at a time. When a handler runs, every folder's index agrees with the
// texts of its notes (the server re-indexes what changed before it calls a
// handler).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/json/json.h"
#include "core/notes/index/index.h"
#include "core/notes/lsp/internal/positions.h"
#include "core/notes/markdown/markdown.h"

namespace quill::lsp {

// One note's text and what is worked out from it on demand.
class document {
 public:
  document() = default;
  document(std::string path, std::string text);

  const std::string& Path() const { return path_; }  // from its folder's root, "/"-separated
  const std::string& Text() const { return text_; }
  const lineMap& Lines() const { return lines_; }

  // Replaces the bytes [from, to) with text (offsets clamped, and swapped
  // when out of order), or the whole text.
  void Edit(size_t from, size_t to, std::string_view text);
  void Replace(std::string text);

  // The parsed tree of the current text, parsed at the first call after a
  // change; its front matter reads as blank lines, as the index reads it.
  const markdown::Document& Tree() const;
  // The byte offset in Text() of a byte of Tree()'s text (which reads each
  // CR LF as LF, so the two differ where the note has CR LF line ends).
  size_t FromTree(const char* p) const;

  // The protocol's position of a byte offset, and back, in the encoding e.
  position Position(size_t offset, encoding e) const { return lines_.Position(text_, offset, e); }
  size_t Offset(position p, encoding e) const { return lines_.Offset(text_, p, e); }
  json::Value Range(size_t from, size_t to, encoding e) const {
    return RangeJSON(lines_, text_, from, to, e);
  }
  void AppendRange(std::string& out, size_t from, size_t to, encoding e) const {
    lsp::AppendRange(out, lines_, text_, from, to, e);
  }

  int64_t version = 0;  // the client's, while the note is open
  bool open = false;    // the client has it open: its text is the client's
  bool stale = false;   // changed since the index last read it

 private:
  std::string path_;
  std::string text_;
  lineMap lines_;
  mutable std::shared_ptr<const markdown::Document> tree_;
  mutable std::unique_ptr<lineMap> treeLines_;  // Tree()'s, where it differs from Text()
};

// A workspace folder: its notes and their index. A note the client opens
// outside every workspace folder gets a folder of its own, its parent
// folder, holding only the notes opened there.
struct folder {
  std::filesystem::path root;
  std::string uri;  // root's, without a final "/"
  bool walked = true;
  noteindex::Index index;
  std::unordered_map<std::string, document> notes;  // by path from root

  document* Find(std::string_view path);
  const document* Find(std::string_view path) const;
  // The URI of a path from root (a note, a file or a folder).
  std::string URI(std::string_view path) const;
};

// What the client said it can do, as the handlers need it.
struct clientCaps {
  bool hierarchicalSymbols = false;  // documentSymbol may answer DocumentSymbol[]
  bool snippets = false;             // completion items may be snippets
  bool markdownHover = false;        // hover contents may be markdown
  bool documentChanges = false;      // workspace edits may use documentChanges
  bool watchFilesDynamically = false;
  bool pullDiagnostics = false;
  bool lineFoldingOnly = false;
};

// Where a URI lies: its folder and its path from the folder's root.
struct place {
  folder* where = nullptr;
  std::string path;
};

struct session {
  encoding enc = encoding::utf16;
  clientCaps caps;
  std::vector<std::unique_ptr<folder>> folders;

  // The folder a URI lies in (the deepest that holds it) and its path
  // there; nullopt for a URI that is not a file: URI or lies in no folder.
  std::optional<place> Locate(std::string_view uri) const;
  // The note a URI names, nullptr when it is not a note of any folder.
  document* Note(std::string_view uri) const;
};

// A failed request, as the reply's error member.
struct rpcError {
  int code = 0;
  std::string message;
};

inline constexpr int errParse = -32700;
inline constexpr int errInvalidRequest = -32600;
inline constexpr int errMethodNotFound = -32601;
inline constexpr int errInvalidParams = -32602;
inline constexpr int errInternal = -32603;
inline constexpr int errNotInitialized = -32002;
inline constexpr int errRequestFailed = -32803;
inline constexpr int errCancelled = -32800;

using reply = std::expected<json::Value, rpcError>;

// A request's or a notification's handler: its params (null when absent) in,
// its result out (ignored for a notification).
using handler = reply (*)(session& s, const json::Value& params);

// Reading params: a member of an object (nullptr when v is not an object or
// lacks it), and the values of the JSON types (nullopt for another type).
const json::Value* Member(const json::Value& v, std::string_view name);
std::optional<std::string_view> String(const json::Value* v);
std::optional<int64_t> Integer(const json::Value* v);
std::optional<bool> Bool(const json::Value* v);
// params.position of a text document request, in the client's encoding.
std::optional<position> PositionOf(const json::Value* v);

// The note and byte offset of a TextDocumentPositionParams
// ({textDocument: {uri}, position}); an invalid-params error when they are
// missing, a failed request when the note is not one of the workspace's.
struct notePoint {
  folder* where;
  document* note;
  size_t offset;
};
std::expected<notePoint, rpcError> PointOf(const session& s, const json::Value& params);
// The note of {textDocument: {uri}}.
std::expected<std::pair<folder*, document*>, rpcError> NoteOf(const session& s,
                                                              const json::Value& params);

}  // namespace quill::lsp
