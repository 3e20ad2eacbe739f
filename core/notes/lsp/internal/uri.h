// file: URIs, the protocol's names for notes and folders, against the
// paths the file system and the index use.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quill::lsp {

// The path a file: URI names ("file:///home/me/a%20b.md" is
// "/home/me/a b.md"; "file:///c%3A/notes" and "file:///C:/notes" are
// "C:/notes"); nullopt for another scheme or a host other than "" and
// "localhost". Percent escapes are decoded; a "%" not followed by two hex
// digits stays as it is.
std::optional<std::filesystem::path> PathOfURI(std::string_view uri);

// The file: URI of an absolute path, each byte outside the unreserved set and
// "/" percent-encoded (a drive's colon too, "file:///c%3A/notes", as the
// editors that run on Windows write it).
std::string URIOfPath(const std::filesystem::path& path);

// Appends a "/"-separated UTF-8 path to a URI, encoded as URIOfPath encodes
// it (the names of a workspace's notes below its folder's URI).
void AppendURIPath(std::string& uri, std::string_view path);

// Paths as UTF-8 ("/"-separated), as URIs and the index name them, and back,
// whatever the platform's own encoding of file names.
std::string UTF8OfPath(const std::filesystem::path& path);
std::filesystem::path PathOfUTF8(std::string_view path);

}  // namespace quill::lsp
