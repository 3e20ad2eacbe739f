/*
 * Table test of the four shared identifier formats: each case pairs a format's getter with a text
 * and the expected whole-text verdict. The failing cases change one thing at a time (length, case,
 * a character outside the alphabet, a prefix, a trailing line feed) so that each rule of a format
 * is pinned on its own.
 */
#include "core/proto/ids.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace quill::proto;

// Only letters, so the second device case is needed to cover the digits 2-7; substr(1) leaves 25
// characters, so appending one bad character keeps the length at 26 and tests the alphabet alone.
const std::string b32 = "abcdefghijklmnopqrstuvwxyz";  // 26 characters of the alphabet
// Each of the 16 lower-case hex digits four times, 64 in all; substr(1) gives 63 for the length
// and upper-case cases.
const std::string hex64 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(ProtoIDs, Table) {
  // The getter is held as a function pointer, so one table covers every format and each call goes
  // through the shared static Pattern.
  struct {
    const char* name;
    const Pattern& (*pattern)();
    std::string text;
    bool want;
  } cases[] = {
      {"device", DeviceID, "dev_" + b32, true},
      {"device", DeviceID, "dev_234567abcdefghijklmnopqrst", true},
      {"device 25", DeviceID, "dev_" + b32.substr(1), false},
      {"device 27", DeviceID, "dev_" + b32 + "a", false},
      {"device upper", DeviceID, "dev_" + b32.substr(1) + "A", false},
      {"device 0", DeviceID, "dev_" + b32.substr(1) + "0", false},
      {"device 1", DeviceID, "dev_" + b32.substr(1) + "1", false},
      {"device 8", DeviceID, "dev_" + b32.substr(1) + "8", false},
      {"device 9", DeviceID, "dev_" + b32.substr(1) + "9", false},
      {"device LF", DeviceID, "dev_" + b32 + "\n", false},
      {"device prefix", DeviceID, "DEV_" + b32, false},
      {"device inside", DeviceID, " dev_" + b32, false},

      {"uuid", RandomUUID, "123e4567-e89b-42d3-a456-426614174000", true},
      {"uuid 8", RandomUUID, "123e4567-e89b-42d3-8456-426614174000", true},
      {"uuid 9", RandomUUID, "123e4567-e89b-42d3-9456-426614174000", true},
      {"uuid b", RandomUUID, "123e4567-e89b-42d3-b456-426614174000", true},
      {"uuid version 1", RandomUUID, "123e4567-e89b-12d3-a456-426614174000", false},
      {"uuid variant c", RandomUUID, "123e4567-e89b-42d3-c456-426614174000", false},
      {"uuid variant 7", RandomUUID, "123e4567-e89b-42d3-7456-426614174000", false},
      {"uuid upper", RandomUUID, "123E4567-E89B-42D3-A456-426614174000", false},
      {"uuid braces", RandomUUID, "{123e4567-e89b-42d3-a456-426614174000}", false},
      {"uuid LF", RandomUUID, "123e4567-e89b-42d3-a456-426614174000\n", false},

      {"digest", ContentDigest, "sha256:" + hex64, true},
      {"digest upper", ContentDigest, "sha256:" + hex64.substr(1) + "A", false},
      {"digest 63", ContentDigest, "sha256:" + hex64.substr(1), false},
      {"digest 65", ContentDigest, "sha256:" + hex64 + "0", false},
      {"digest bare", ContentDigest, hex64, false},
      {"digest scheme", ContentDigest, "SHA256:" + hex64, false},

      {"sha256", SHA256Hex, hex64, true},
      {"sha256 63", SHA256Hex, hex64.substr(1), false},
      {"sha256 upper", SHA256Hex, hex64.substr(1) + "A", false},
      {"sha256 digest", SHA256Hex, "sha256:" + hex64, false},
      {"sha256 LF", SHA256Hex, hex64 + "\n", false},
  };
  for (const auto& c : cases) {
    // Case names repeat across formats, so the trace adds the text to tell which case failed.
    SCOPED_TRACE(std::string(c.name) + ": " + c.text);
    EXPECT_EQ(c.pattern().Matches(c.text), c.want);
  }
}

}  // namespace
