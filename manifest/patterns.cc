#include "manifest/patterns.h"

namespace quill::manifest {

const proto::Pattern& Pattern1() {
  static const proto::Pattern p("^[a-z][a-z0-9-]{1,31}$");
  return p;
}

const proto::Pattern& Pattern2() {
  static const proto::Pattern p("^[a-z0-9][a-z0-9_-]{0,23}$");
  return p;
}

const proto::Pattern& Pattern3() {
  static const proto::Pattern p("^[a-z][a-z0-9-]{0,15}$");
  return p;
}

const proto::Pattern& Pattern4() {
  static const proto::Pattern p("^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$");
  return p;
}

const proto::Pattern& Pattern5() {
  static const proto::Pattern p("^[0-9a-f]{64}$");
  return p;
}

const proto::Pattern& Pattern6() {
  static const proto::Pattern p(R"(^(\d{1,3})\.(\d{1,2})\.(\d{1,2})$)");
  return p;
}

}  // namespace quill::manifest
