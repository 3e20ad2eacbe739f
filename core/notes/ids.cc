#include "core/notes/ids.h"

namespace quill::notes {

const Pattern& DeviceID() {
  static const Pattern p("^dev_[a-z2-7]{26}$");
  return p;
}

const Pattern& NoteID() {
  static const Pattern p("^nt_[a-z2-7]{26}$");
  return p;
}

const Pattern& RevisionID() {
  static const Pattern p("^r_[0-9a-f]{32}$");
  return p;
}

const Pattern& BlobName() {
  static const Pattern p("^[0-9a-f]{64}$");
  return p;
}

const Pattern& BlobRef() {
  static const Pattern p("blob:([0-9a-f]{64})");
  return p;
}

}  // namespace quill::notes
