#include "manifest/patterns.h"

#include <gtest/gtest.h>

#include <string>

using namespace quill::manifest;

namespace {

TEST(ManifestPatterns, Table) {
  const std::string hex64 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  struct {
    int n;
    const quill::proto::Pattern& (*pattern)();
    std::string text;
    bool want;
  } cases[] = {
      {1, Pattern1, "ab", true},
      {1, Pattern1, "my-app-2", true},
      {1, Pattern1, "a" + std::string(31, 'b'), true},
      {1, Pattern1, "a", false},  // at least 2 characters
      {1, Pattern1, "a" + std::string(32, 'b'), false},
      {1, Pattern1, "2ab", false},
      {1, Pattern1, "-ab", false},
      {1, Pattern1, "aB", false},
      {1, Pattern1, "a_b", false},
      {1, Pattern1, "ab\n", false},

      {2, Pattern2, "a", true},
      {2, Pattern2, "0", true},
      {2, Pattern2, "0_a-b", true},
      {2, Pattern2, "a" + std::string(23, '_'), true},
      {2, Pattern2, "a" + std::string(24, '_'), false},
      {2, Pattern2, "_a", false},
      {2, Pattern2, "-a", false},
      {2, Pattern2, "A", false},
      {2, Pattern2, "", false},
      {2, Pattern2, "a.b", false},

      {3, Pattern3, "a", true},  // a single letter, unlike pattern 1
      {3, Pattern3, "a" + std::string(15, '-'), true},
      {3, Pattern3, "a" + std::string(16, '-'), false},
      {3, Pattern3, "1a", false},
      {3, Pattern3, "a_b", false},
      {3, Pattern3, "a\n", false},

      {4, Pattern4, "A", true},
      {4, Pattern4, "Build_1.2-rc.3", true},
      {4, Pattern4, "x" + std::string(127, '.'), true},
      {4, Pattern4, "x" + std::string(128, '.'), false},
      {4, Pattern4, ".hidden", false},
      {4, Pattern4, "_x", false},
      {4, Pattern4, "a b", false},
      {4, Pattern4, "a/b", false},
      {4, Pattern4, "caf\xc3\xa9", false},
      {4, Pattern4, "", false},

      {5, Pattern5, hex64, true},
      {5, Pattern5, hex64.substr(1), false},
      {5, Pattern5, hex64.substr(1) + "A", false},
      {5, Pattern5, hex64 + "\n", false},

      {6, Pattern6, "1.2.3", true},
      {6, Pattern6, "100.10.10", true},
      {6, Pattern6, "007.00.01", true},
      {6, Pattern6, "1.2", false},
      {6, Pattern6, "1.2.345", false},
      {6, Pattern6, "v1.2.3", false},
      {6, Pattern6, "1000.1.1", false},
      {6, Pattern6, "1.2.3-rc1", false},
      {6, Pattern6, "1.2.3\n", false},
      {6, Pattern6, "1x2.3", false},
      {6, Pattern6, "\u0661.2.3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("pattern " + std::to_string(c.n) + ": " + c.text);
    EXPECT_EQ(c.pattern().Matches(c.text), c.want);
  }
}

TEST(ManifestPatterns, VersionGroups) {
  auto g = Pattern6().Groups("100.07.1");
  ASSERT_TRUE(g);
  EXPECT_EQ(*g, (std::vector<std::string_view>{"100", "07", "1"}));
}

}  // namespace
