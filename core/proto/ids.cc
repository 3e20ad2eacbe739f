/*
 * Defines each protocol identifier format as a Pattern compiled on first call into a
 * function-local static, so every caller shares one compiled instance.
 */
#include "core/proto/ids.h"

namespace quill::proto {

const Pattern& DeviceID() {
  static const Pattern p("^dev_[a-z2-7]{26}$");
  return p;
}

const Pattern& RandomUUID() {
  static const Pattern p("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  return p;
}

const Pattern& ContentDigest() {
  static const Pattern p("^sha256:[0-9a-f]{64}$");
  return p;
}

const Pattern& SHA256Hex() {
  static const Pattern p("^[0-9a-f]{64}$");
  return p;
}

}  // namespace quill::proto
