/*
 * Checks the named regular-expression patterns against a table of strings and expected match
 * results, then checks that ThreePartVersion splits a version into its three parts. Each pattern
 * is reached through a function returning a reference to a Pattern, so one loop can test all of
 * them. The rows fix the rules the patterns must keep: length limits, allowed first characters,
 * character sets, letter case, and that a trailing newline never matches.
 */
#include "manifest/patterns.h"

#include <gtest/gtest.h>

#include <string>

using namespace quill::manifest;

namespace {

TEST(ManifestPatterns, Table) {
  // Sixty-four lowercase hex digits. substr(1) gives 63, and appending "A" brings it back to 64
  // with an uppercase digit, so those rows test the length and the case rules separately.
  const std::string hex64 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  struct {
    const char* name;
    // Pointer to the accessor itself, so the test calls the accessor for each row rather than
    // storing a copy of its Pattern.
    const quill::proto::Pattern& (*pattern)();
    std::string text;
    bool want;
  } cases[] = {
      {"LowerSlug32", LowerSlug32, "ab", true},
      {"LowerSlug32", LowerSlug32, "my-app-2", true},
      {"LowerSlug32", LowerSlug32, "a" + std::string(31, 'b'), true},
      {"LowerSlug32", LowerSlug32, "a", false},  // at least 2 characters
      {"LowerSlug32", LowerSlug32, "a" + std::string(32, 'b'), false},
      {"LowerSlug32", LowerSlug32, "2ab", false},
      {"LowerSlug32", LowerSlug32, "-ab", false},
      {"LowerSlug32", LowerSlug32, "aB", false},
      {"LowerSlug32", LowerSlug32, "a_b", false},
      {"LowerSlug32", LowerSlug32, "ab\n", false},

      {"LowerToken24", LowerToken24, "a", true},
      {"LowerToken24", LowerToken24, "0", true},
      {"LowerToken24", LowerToken24, "0_a-b", true},
      {"LowerToken24", LowerToken24, "a" + std::string(23, '_'), true},
      {"LowerToken24", LowerToken24, "a" + std::string(24, '_'), false},
      {"LowerToken24", LowerToken24, "_a", false},
      {"LowerToken24", LowerToken24, "-a", false},
      {"LowerToken24", LowerToken24, "A", false},
      {"LowerToken24", LowerToken24, "", false},
      {"LowerToken24", LowerToken24, "a.b", false},

      {"LowerSlug16", LowerSlug16, "a", true},  // a single letter, unlike LowerSlug32
      {"LowerSlug16", LowerSlug16, "a" + std::string(15, '-'), true},
      {"LowerSlug16", LowerSlug16, "a" + std::string(16, '-'), false},
      {"LowerSlug16", LowerSlug16, "1a", false},
      {"LowerSlug16", LowerSlug16, "a_b", false},
      {"LowerSlug16", LowerSlug16, "a\n", false},

      {"DottedToken128", DottedToken128, "A", true},
      {"DottedToken128", DottedToken128, "Build_1.2-rc.3", true},
      {"DottedToken128", DottedToken128, "x" + std::string(127, '.'), true},
      {"DottedToken128", DottedToken128, "x" + std::string(128, '.'), false},
      {"DottedToken128", DottedToken128, ".hidden", false},
      {"DottedToken128", DottedToken128, "_x", false},
      {"DottedToken128", DottedToken128, "a b", false},
      {"DottedToken128", DottedToken128, "a/b", false},
      {"DottedToken128", DottedToken128, "caf\xc3\xa9", false},
      {"DottedToken128", DottedToken128, "", false},

      {"SHA256Hex", SHA256Hex, hex64, true},
      {"SHA256Hex", SHA256Hex, hex64.substr(1), false},
      {"SHA256Hex", SHA256Hex, hex64.substr(1) + "A", false},
      {"SHA256Hex", SHA256Hex, hex64 + "\n", false},

      {"ThreePartVersion", ThreePartVersion, "1.2.3", true},
      {"ThreePartVersion", ThreePartVersion, "100.10.10", true},
      {"ThreePartVersion", ThreePartVersion, "007.00.01", true},
      {"ThreePartVersion", ThreePartVersion, "1.2", false},
      {"ThreePartVersion", ThreePartVersion, "1.2.345", false},
      {"ThreePartVersion", ThreePartVersion, "v1.2.3", false},
      {"ThreePartVersion", ThreePartVersion, "1000.1.1", false},
      {"ThreePartVersion", ThreePartVersion, "1.2.3-rc1", false},
      {"ThreePartVersion", ThreePartVersion, "1.2.3\n", false},
      {"ThreePartVersion", ThreePartVersion, "1x2.3", false},
      {"ThreePartVersion", ThreePartVersion, "\u0661.2.3", false},
  };
  for (const auto& c : cases) {
    // Many rows share a name, so the text is added to the label to tell which row failed.
    SCOPED_TRACE(std::string(c.name) + ": " + c.text);
    // EXPECT rather than ASSERT, so one failing row does not stop the rest of the table.
    EXPECT_EQ(c.pattern().Matches(c.text), c.want);
  }
}

TEST(ManifestPatterns, VersionGroups) {
  // "100.07.1" checks that parts of different widths come back with their leading zero kept.
  auto g = ThreePartVersion().Groups("100.07.1");
  // Groups returns something testable for success, and on a failed match it must not be
  // dereferenced, so the test stops here first.
  ASSERT_TRUE(g);
  EXPECT_EQ(*g, (std::vector<std::string_view>{"100", "07", "1"}));
}

}  // namespace
