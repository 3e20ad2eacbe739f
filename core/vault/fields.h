// The fields that a vault entry may carry.
#pragma once

#include <string_view>

namespace quill::vault {

// Reports whether name is one of "title", "username", "password", "url",
// "notes" and "otp", compared exactly (letter case included).
bool IsEntryField(std::string_view name);

}  // namespace quill::vault
