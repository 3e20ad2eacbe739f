/*
 * Checks the device id pattern on texts built from the lower-case alphabet: one accepted shape
 * against several near misses.
 */
#include "core/vsync/ids.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VsyncIDs, DeviceID) {
  // Exactly 26 characters, so "dev_" plus this is one valid id.
  const std::string b32 = "abcdefghijklmnopqrstuvwxyz";
  struct {
    std::string text;
    bool want;
  } cases[] = {
      {"dev_" + b32, true},
      {"dev_" + b32.substr(6) + "234567", true},
      {"dev_" + b32.substr(1), false},
      {"dev_" + b32 + "a", false},
      {"dev_" + b32.substr(1) + "Q", false},
      {"dev_" + b32.substr(1) + "0", false},
      {"dev_" + b32 + "\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(quill::vsync::DeviceID().Matches(c.text), c.want) << c.text;
}

}  // namespace
