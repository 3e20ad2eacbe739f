/*
 * Each pattern is built once, on first call, as a function-local static; NoteID and RevisionID are
 * anchored at both ends, while BlobRef is not, so it finds a reference inside longer text.
 */
#include "core/notes/ids.h"

namespace quill::notes {

const proto::Pattern& NoteID() {
  static const proto::Pattern p("^nt_[a-z2-7]{26}$");
  return p;
}

const proto::Pattern& RevisionID() {
  static const proto::Pattern p("^r_[0-9a-f]{32}$");
  return p;
}

const proto::Pattern& BlobName() { return proto::SHA256Hex(); }

const proto::Pattern& BlobRef() {
  static const proto::Pattern p("blob:([0-9a-f]{64})");
  return p;
}

}  // namespace quill::notes
