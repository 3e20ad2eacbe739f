// quillmd makes the notes Markdown library usable from a shell and testable
// from outside: one subcommand per file, each reading a note (a file or
// standard input) and printing what the library makes of it.
#pragma once

#include <cstdio>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "core/cmd/quillmd/jsonout.h"
#include "core/json/json.h"
#include "core/notes/markdown/markdown.h"

namespace quillmd {

// The streams a subcommand reads and writes.
struct io {
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
};

// A subcommand: its name, its argument synopsis, what it does and an example
// for the usage text, and its handler, which gets the words after the name
// and returns the exit status.
struct command {
  const char* name;
  const char* synopsis;
  const char* about;
  const char* example;
  int (*run)(const std::vector<std::string>& args, const io& s);
};

// The text of a note: the file named by the only argument, or standard input
// without one, read as bytes. When the arguments are wrong (status 2) or the
// input cannot be read (status 1) it prints a message on err and returns the
// exit status.
std::expected<std::string, int> readInput(const std::vector<std::string>& args, const io& s);

// The bytes of a stream to its end; the error says why not (strerror-style
// text). Files are read with quill::files::readFile.
std::expected<std::string, std::string> readStream(std::FILE* f);

// Prints "quillmd: msg" on err; returns status.
int fail(const io& s, int status, const std::string& msg);

// The status of a command whose output went to s.out: status when every
// write succeeded; otherwise 1, with "quillmd: write error: ..." on err
// unless the reader went away (EPIPE: a closed pipe ends quietly; where
// there is SIGPIPE, main lets it end the program first).
int finishOutput(const io& s, int status);

// blocks [FILE]: the block tree as one JSON document.
int runBlocks(const std::vector<std::string>& args, const io& s);
// Writes the JSON form of a block and its children; with inlines, also the
// inline trees Parse attached to paragraphs, headings and table cells.
void writeBlock(jsonOut& j, const quill::markdown::node& n, bool inlines = false);

// inlines [--cell] [FILE]: the inline tree of the whole input as JSON.
int runInlines(const std::vector<std::string>& args, const io& s);
// canon [--cell] [FILE]: the canonical inline form of the input.
int runCanon(const std::vector<std::string>& args, const io& s);
// dump [--cell] [FILE]: the structural dump of the input's inline tree.
int runDump(const std::vector<std::string>& args, const io& s);
// stats [FILE]: how many block and inline nodes of each kind a full parse
// (blocks, then every paragraph, heading and table cell) gives.
int runStats(const std::vector<std::string>& args, const io& s);
// parse [FILE]: the block tree with the inline trees of paragraphs, headings
// and table cells attached.
int runParse(const std::vector<std::string>& args, const io& s);

// fmt [-w | -l | -d] [-j N] [--ext LIST] [FILE | FOLDER...]: the canonical
// form of each note (Format), on standard output, written back in place
// (-w, only files that change), only named when not canonical (-l, status
// 1), or as a unified diff (-d, status 1). Folders are walked for notes;
// files are formatted on every processor, output in the order of a
// sequential run.
int runFmt(const std::vector<std::string>& args, const io& s);
// html [--unsafe|--escape-html] [--page] [FILE...]: each note as HTML.
int runHTML(const std::vector<std::string>& args, const io& s);
// check [--json] [PATH...]: the links and footnotes of the notes a walk as
// fmt's finds that go nowhere, as "PATH:LINE:COL: message" lines (or
// "PATH: message" for a note that cannot be read) or one JSON document
// {"findings":[{"column","line","message","path"}]}, in the order of the walk;
// status 1 when anything was found. Each folder is a workspace root; a file
// joins its folder's.
int runCheck(const std::vector<std::string>& args, const io& s);
// lsp [--stdio]: the language server (core/notes/lsp/lsp.h) on s.in and
// s.out, logging on s.err; status 0 after shutdown then exit, else 1.
int runLsp(const std::vector<std::string>& args, const io& s);

// Writes the JSON form of an inline node list, children included.
void writeInlines(jsonOut& j, quill::markdown::inlList nodes);
// readInput after taking the flag --cell (table-cell mode) out of args.
std::expected<std::string, int> readInline(std::vector<std::string> args, const io& s, bool* cell);
// Writes text and a line feed on out; returns 0.
int print(const io& s, std::string text);

}  // namespace quillmd
