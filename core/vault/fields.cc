/*
 * Checks a name against a fixed table of six entry fields by exact comparison, after the vault
 * start-up step.
 */
#include "core/vault/fields.h"

#include <algorithm>
#include <array>

#include "core/vault/startup.h"

namespace quill::vault {

namespace {

constexpr std::array<std::string_view, 6> entryFields = {"title", "username", "password",
                                                         "url",   "notes",    "otp"};

}  // namespace

bool IsEntryField(std::string_view name) {
  Start();
  return std::ranges::find(entryFields, name) != entryFields.end();
}

}  // namespace quill::vault
