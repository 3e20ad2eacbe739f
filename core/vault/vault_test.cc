/*
 * Tests the vault's start-up value, the backup file-name pattern on accepted and refused names,
 * its two capture groups, and the exact, case-sensitive entry-field check.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/vault/backup.h"
#include "core/vault/fields.h"
#include "core/vault/startup.h"

using namespace quill::vault;

namespace {

// Any vault call runs the start-up step first, so the value read is the one it set.
TEST(Vault, StartupValue) { EXPECT_EQ(StartupValue(), 201'326'592); }

// Each bound is probed: 24 label characters pass and 25 fail; so do an empty label, upper case, an
// underscore, anything after .kdbx, a short date, a missing Z and an Arabic-Indic digit.
TEST(Vault, BackupFileName) {
  struct {
    std::string text;
    bool want;
  } cases[] = {
      {"vault-20261216T093000Z-daily.kdbx", true},
      {"vault-20261216T093000Z-pre-upgrade-2.kdbx", true},
      {"vault-20261216T093000Z-" + std::string(24, 'a') + ".kdbx", true},
      {"vault-20261216T093000Z-" + std::string(25, 'a') + ".kdbx", false},
      {"vault-20261216T093000Z-.kdbx", false},
      {"vault-20261216T093000Z-Daily.kdbx", false},
      {"vault-20261216T093000Z-da_ly.kdbx", false},
      {"vault-20261216T093000Z-daily.KDBX", false},
      {"vault-20261216T093000Z-daily.kdbx\n", false},
      {"vault-20261216T093000Z-daily.kdbx.bak", false},
      {"vault-20261216T093000-daily.kdbx", false},
      {"vault-2026121T093000Z-daily.kdbx", false},
      {"vault-20261216t093000Z-daily.kdbx", false},
      {"vault-2026121\u0666T093000Z-daily.kdbx", false},  // an Arabic-Indic digit is not \d
      {"vault-20261216T093000Z-dailyxkdbx", false},
      {"Vault-20261216T093000Z-daily.kdbx", false},
  };
  for (const auto& c : cases) EXPECT_EQ(BackupFileName().Matches(c.text), c.want) << c.text;

  // Groups gives the two captures in order, time stamp then label; the hyphen inside the label is
  // kept.
  auto g = BackupFileName().Groups("vault-20261216T093000Z-pre-upgrade.kdbx");
  ASSERT_TRUE(g);
  EXPECT_EQ(*g, (std::vector<std::string_view>{"20261216T093000Z", "pre-upgrade"}));
}

TEST(Vault, EntryFields) {
  for (std::string_view f : {"title", "username", "password", "url", "notes", "otp"})
    EXPECT_TRUE(IsEntryField(f)) << f;
  for (std::string_view f : {"Title", "URL", "user", "passwords", "otp ", "", "tags"})
    EXPECT_FALSE(IsEntryField(f)) << f;
}

}  // namespace
