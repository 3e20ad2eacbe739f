/*
 * Checks tailnet membership at the edges of both ranges, family separation, prefix arithmetic at
 * zero, partial-byte and full lengths, and rejection of malformed address and prefix text.
 */
#include "core/peer/tailnet.h"

#include <gtest/gtest.h>

using namespace std::literals;
using namespace quill::peer;

namespace {

TEST(Tailnet, Containment) {
  struct {
    std::string_view addr;
    bool want;
  } cases[] = {
      {"100.64.0.1", true},
      {"100.64.0.0", true},
      {"100.127.255.255", true},
      {"100.100.100.100", true},
      {"100.128.0.1", false},
      {"100.63.255.255", false},
      {"192.168.1.1", false},
      {"10.0.0.1", false},
      {"fd7a:115c:a1e0::1", true},
      {"fd7a:115c:a1e0:ffff:ffff:ffff:ffff:ffff", true},
      {"FD7A:115C:A1E0::1", true},
      {"fd7a:115c:a1e1::1", false},
      {"fd7a:115c::1", false},
      {"::ffff:100.64.0.1", false},  // mapped IPv4 is IPv6, outside fd7a:115c:a1e0::/48
      {"::1", false},
  };
  for (const auto& c : cases) {
    auto a = ParseAddr(c.addr);
    ASSERT_TRUE(a) << c.addr;
    EXPECT_EQ(InTailnet(*a), c.want) << c.addr;
  }
}

TEST(Tailnet, PrefixesKeepTheirFamily) {
  auto v4 = ParseAddr("100.64.0.1").value();
  auto v6 = ParseAddr("fd7a:115c:a1e0::1").value();
  EXPECT_TRUE(TailnetIPv4().Contains(v4));
  // Each prefix refuses the other family before comparing any byte.
  EXPECT_FALSE(TailnetIPv6().Contains(v4));
  EXPECT_TRUE(TailnetIPv6().Contains(v6));
  EXPECT_FALSE(TailnetIPv4().Contains(v6));
}

TEST(Tailnet, PrefixEdges) {
  struct {
    std::string_view prefix, addr;
    bool want;
  } cases[] = {
      {"0.0.0.0/0", "255.1.2.3", true},
      {"10.1.2.3/32", "10.1.2.3", true},
      {"10.1.2.3/32", "10.1.2.4", false},
      {"10.1.2.99/24", "10.1.2.3", true},  // host bits of the base are ignored
      {"10.1.2.0/31", "10.1.2.1", true},
      {"10.1.2.0/31", "10.1.2.2", false},
      {"::/0", "fe80::1", true},
      {"2001:db8::1/128", "2001:db8::1", true},
      {"2001:db8::1/127", "2001:db8::", true},
      {"2001:db8::1/128", "2001:db8::2", false},
  };
  // For /31, whole 3 and rest 7 give mask 0xFE: 1 masks to 0 like the base, 2 does not. /0
  // compares nothing, so any address of the same family matches.
  for (const auto& c : cases) {
    auto p = Prefix::Parse(c.prefix);
    ASSERT_TRUE(p) << c.prefix;
    EXPECT_EQ(p->Contains(ParseAddr(c.addr).value()), c.want) << c.prefix << " " << c.addr;
  }
}

TEST(Tailnet, RejectsBadText) {
  // ParseAddr takes no blanks, zones, brackets, bytes after a NUL or a prefix length.
  for (std::string_view s : {""sv, "100.64.0"sv, "100.64.0.256"sv, "100.64.0.1 "sv, " 100.64.0.1"sv,
                             "100.64.0.1\n"sv, "100.64.0.1\0junk"sv, "fe80::1%eth0"sv, "[::1]"sv,
                             "::g"sv, "\xff\xfe"sv, "100.64.0.1/10"sv})
    EXPECT_FALSE(ParseAddr(s)) << s;
  // Prefix::Parse needs a slash and plain decimal digits to the end, within the family's range;
  // 99999999999 overflows int.
  for (std::string_view s : {"100.64.0.0"sv, "100.64.0.0/"sv, "100.64.0.0/33"sv, "::/129"sv,
                             "100.64.0.0/-1"sv, "100.64.0.0/+8"sv, "100.64.0.0/8x"sv,
                             "100.64.0.0/99999999999"sv, "x/8"sv, "100.64.0.0/8\0"sv})
    EXPECT_FALSE(Prefix::Parse(s)) << s;
}

}  // namespace
