// The names of the vault's backup files: "vault-", a compact UTC time stamp,
// a hyphen, a label, and ".kdbx", the KeePass database extension.
//
//   auto g = vault::BackupFileName().Groups("vault-20261216T093000Z-daily.kdbx");
//   // (*g)[0] == "20261216T093000Z", (*g)[1] == "daily"
#pragma once

#include "core/proto/pattern.h"

namespace quill::vault {

// Whole-text check. Group 1 is the time stamp (8 digits, "T", 6 digits, "Z"),
// group 2 the label (1 to 24 lower-case letters, digits or hyphens).
const proto::Pattern& BackupFileName();

}  // namespace quill::vault
