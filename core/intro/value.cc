/*
 * Builds the intro value pattern once, on first use.
 */
#include "core/intro/value.h"

namespace quill::intro {

const proto::Pattern& Value() {
  static const proto::Pattern p("^[A-Za-z0-9_-]{43}$");
  return p;
}

}  // namespace quill::intro
