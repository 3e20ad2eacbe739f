// quillmd lsp as a library: a language server (the Language Server
// Protocol 3.17, JSON-RPC 2.0 in Content-Length frames) for folders of
// notes in this library's Markdown dialect. An editor starts it and talks to
// it over two streams; the server keeps the workspace folders the editor
// names, every note's text (the editor's for open notes, the disk's for the
// rest) and the index of their links, and answers from them: symbols,
// folding, formatting, links and references, rename, completion, and the
// findings of `quillmd check` as diagnostics, pulled or pushed after each
// burst of changes.
//
// A program serves one client over its standard streams:
//
//   #include "core/notes/lsp/lsp.h"
//   int main() { return quill::lsp::Serve(stdin, stdout, stderr); }
//
// How it runs:
//
// - One thread reads frames from in and parses them, whatever the server
//   is doing; the calling thread takes them one at a time and writes every
//   reply and notification to out in whole frames. A $/cancelRequest answers a request still waiting its
//   turn with -32800 (RequestCancelled) instead of running it.
// - After initialized, each workspace folder is walked as `quillmd fmt`
//   walks (.md and .markdown files, hidden folders and ignore files left
//   out) and its notes read and indexed on every processor, while requests
//   are answered from what is indexed so far. A client that reports work
//   done progress sees it as "Indexing notes", begun and ended.
// - The workspace changes with the editor's edits, its workspace folder
//   changes, and the file changes it watches: the server asks for
//   **/*.{md,markdown} to be watched when the client can be asked, and
//   reads again only the files named.
// - Waiting for the client costs no processor time: blocked reads and a
//   condition variable, no polling and no timers.
// - Bad input is answered, not fatal: a message that is not JSON, or whose
//   header has no usable Content-Length, gets -32700 (ParseError, id null)
//   and the server reads on; a body over 64 MiB is passed over unread
//   ("message too large"); requests before initialize get -32002, unknown
//   methods -32601, requests after shutdown -32600.
//
// Positions are counted in UTF-16 code units unless the client offers
// UTF-8. On Windows both streams must be in binary mode (_setmode), so that
// the byte counts of the frames hold.
#pragma once

#include <cstdio>

namespace quill::lsp {

// Serves the client on in and out until it sends exit or closes in, and
// returns the exit status: 0 after shutdown then exit (or shutdown then the
// end of in), 1 otherwise. in is read through its file descriptor, not the
// C library's buffer; out is made unbuffered, so that each message goes out
// in one write; log gets a line for what the client cannot be told
// (a note that cannot be read, a stream that ended inside a message).
// Returning does not wait for in to end: its reading thread stops there.
int Serve(std::FILE* in, std::FILE* out, std::FILE* log);

}  // namespace quill::lsp
