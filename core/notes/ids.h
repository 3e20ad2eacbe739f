// Identifier formats of the notes store. The first four are whole-text
// checks; BlobRef finds a blob reference anywhere in a note's text. See
// core/proto/pattern.h for the matching rules.
#pragma once

#include "core/proto/ids.h"
#include "core/proto/pattern.h"

namespace quill::notes {

// A device id: "dev_" and 26 lower-case base32 characters (a-z, 2-7). The
// protocol's own definition: a note names its device as peers do.
using proto::DeviceID;

// A note id: "nt_" and 26 lower-case base32 characters.
const proto::Pattern& NoteID();

// A revision id: "r_" and 32 lower-case hexadecimal digits (16 bytes).
const proto::Pattern& RevisionID();

// A blob's name: its SHA-256 value as 64 lower-case hexadecimal digits
// (proto::SHA256Hex).
const proto::Pattern& BlobName();

// "blob:" and 64 lower-case hexadecimal digits, anywhere in a text; group 1
// is the digits. When more hexadecimal digits follow, the first 64 count.
const proto::Pattern& BlobRef();

}  // namespace quill::notes
