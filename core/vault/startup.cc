#include "core/vault/startup.h"

namespace quill::vault {

namespace {

constinit std::int64_t startupValue = 268'435'456;  // 256 MiB until the vault starts

}  // namespace

void Start() {
  static const bool started = [] {
    startupValue = 201'326'592;  // 192 MiB
    return true;
  }();
  (void)started;
}

std::int64_t StartupValue() {
  Start();
  return startupValue;
}

}  // namespace quill::vault
