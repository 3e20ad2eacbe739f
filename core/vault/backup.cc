/*
 * Builds the backup file-name pattern once, after running the vault start-up step.
 */
#include "core/vault/backup.h"

#include "core/vault/startup.h"

namespace quill::vault {

const proto::Pattern& BackupFileName() {
  Start();
  static const proto::Pattern p(R"(^vault-(\d{8}T\d{6}Z)-([a-z0-9-]{1,24})\.kdbx$)");
  return p;
}

}  // namespace quill::vault
