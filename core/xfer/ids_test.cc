/*
 * Runs one table of named cases through the transfer id and SHA-256 patterns, each giving a text
 * and whether it must match.
 */
#include "core/xfer/ids.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace quill::xfer;

// 64 digits, the length of a SHA-256 value; the 63 and 65 cases cut or extend it.
const std::string hex64 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(XferIDs, Table) {
  struct {
    const char* name;
    // Taken as a getter so TransferID and SHA256Hex fit in as they stand.
    const quill::proto::Pattern& (*pattern)();
    std::string text;
    bool want;
  } cases[] = {
      {"transfer", TransferID, "tr_0123456789abcdef", true},
      {"transfer 15", TransferID, "tr_0123456789abcde", false},
      {"transfer 17", TransferID, "tr_0123456789abcdef0", false},
      {"transfer upper", TransferID, "tr_0123456789ABCDEF", false},
      {"transfer prefix", TransferID, "TR_0123456789abcdef", false},
      {"transfer LF", TransferID, "tr_0123456789abcdef\n", false},
      {"sha256", SHA256Hex, hex64, true},
      {"sha256 63", SHA256Hex, hex64.substr(1), false},
      {"sha256 65", SHA256Hex, hex64 + "f", false},
      {"sha256 upper", SHA256Hex, hex64.substr(1) + "F", false},
      {"sha256 digest", SHA256Hex, "sha256:" + hex64, false},
      {"sha256 LF", SHA256Hex, hex64 + "\n", false},
  };
  for (const auto& c : cases) {
    // Names the case, as EXPECT_EQ alone would print only two booleans.
    SCOPED_TRACE(std::string(c.name) + ": " + c.text);
    EXPECT_EQ(c.pattern().Matches(c.text), c.want);
  }
}

}  // namespace
