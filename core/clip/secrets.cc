#include "core/clip/secrets.h"

namespace quill::clip {

const proto::Pattern& JWT() {
  static const proto::Pattern p(R"(^eyJ[A-Za-z0-9_-]{5,}\.[A-Za-z0-9_-]{5,}\.[A-Za-z0-9_-]*$)");
  return p;
}

const proto::Pattern& OneTimeCode() {
  static const proto::Pattern p(R"(^\d{6,8}$)");
  return p;
}

const proto::Pattern& VendorToken() {
  static const proto::Pattern p(R"(\bAKIA[0-9A-Z]{16}\b)"
                                R"(|\bgh[pousr]_[A-Za-z0-9]{30,})"
                                R"(|\bgithub_pat_[A-Za-z0-9_]{30,})"
                                R"(|\bsk-[A-Za-z0-9_-]{20,})"
                                R"(|\bxox[baprs]-[A-Za-z0-9-]{10,})"
                                R"(|\bAIza[0-9A-Za-z_-]{35}\b)"
                                R"(|\bglpat-[A-Za-z0-9_-]{20,})");
  return p;
}

}  // namespace quill::clip
