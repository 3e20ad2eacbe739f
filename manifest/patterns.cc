/*
 * Builds each manifest pattern once, as a function-local static on its first call, and returns it
 * by reference, so every caller shares that one object.
 */
#include "manifest/patterns.h"

namespace quill::manifest {

const proto::Pattern& LowerSlug32() {
  // The leading letter plus {1,31} gives 2 to 32 characters, so a lone "a" fails here though
  // LowerSlug16 accepts it.
  static const proto::Pattern p("^[a-z][a-z0-9-]{1,31}$");
  return p;
}

const proto::Pattern& LowerToken24() {
  static const proto::Pattern p("^[a-z0-9][a-z0-9_-]{0,23}$");
  return p;
}

const proto::Pattern& LowerSlug16() {
  static const proto::Pattern p("^[a-z][a-z0-9-]{0,15}$");
  return p;
}

const proto::Pattern& DottedToken128() {
  static const proto::Pattern p("^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$");
  return p;
}

const proto::Pattern& ThreePartVersion() {
  static const proto::Pattern p(R"(^(\d{1,3})\.(\d{1,2})\.(\d{1,2})$)");
  return p;
}

}  // namespace quill::manifest
