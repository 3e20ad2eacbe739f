// The map of the server: every method it answers, by the file that answers
// it. Each handler takes the session and the request's params and returns
// the result (see session.h); the server's table (server.cc) names the
// method each one serves.
#pragma once

#include "core/notes/lsp/internal/session.h"

namespace quill::lsp {

// structure.cc: the shape of a note and of the workspace.
reply DocumentSymbol(session& s, const json::Value& params);   // textDocument/documentSymbol
reply WorkspaceSymbol(session& s, const json::Value& params);  // workspace/symbol
reply FoldingRange(session& s, const json::Value& params);     // textDocument/foldingRange
reply SelectionRange(session& s, const json::Value& params);   // textDocument/selectionRange

// formatting.cc: Format of the open text, as the edits that make it.
reply Formatting(session& s, const json::Value& params);       // textDocument/formatting
reply RangeFormatting(session& s, const json::Value& params);  // textDocument/rangeFormatting

// hover.cc: a preview of what a link points at.
reply Hover(session& s, const json::Value& params);  // textDocument/hover

// links.cc: where links, headings and footnotes lead, and what leads to them.
reply Definition(session& s, const json::Value& params);         // textDocument/definition
reply References(session& s, const json::Value& params);         // textDocument/references
reply DocumentHighlight(session& s, const json::Value& params);  // textDocument/documentHighlight
reply DocumentLink(session& s, const json::Value& params);       // textDocument/documentLink

// rename.cc: headings, footnote labels and notes renamed with what links to them.
reply PrepareRename(session& s, const json::Value& params);    // textDocument/prepareRename
reply Rename(session& s, const json::Value& params);           // textDocument/rename
reply WillRenameFiles(session& s, const json::Value& params);  // workspace/willRenameFiles

// completion.cc: paths, anchors and footnote labels as they are typed.
reply Completion(session& s, const json::Value& params);  // textDocument/completion

// actions.cc: quick fixes for what the diagnostics find.
reply CodeAction(session& s, const json::Value& params);  // textDocument/codeAction

}  // namespace quill::lsp
