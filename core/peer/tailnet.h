// The address ranges of a tailnet: Tailscale assigns a tailnet's addresses
// from 100.64.0.0/10 and fd7a:115c:a1e0::/48, so an address is a tailnet
// address when one of these two prefixes contains it.
//
//   auto a = peer::ParseAddr("100.101.102.103");
//   if (a && peer::InTailnet(*a)) ...
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quill::peer {

// An IPv4 or IPv6 address. An IPv4 address is never contained in an IPv6
// prefix, nor the reverse; IPv4-mapped IPv6 addresses count as IPv6.
struct Addr {
  bool v6 = false;
  std::array<std::uint8_t, 16> bytes{};  // network order; IPv4 uses the first 4
};

// Parses a dotted-quad IPv4 address or a textual IPv6 address (no zone, no
// brackets, no surrounding blanks). Any other text is an error.
std::expected<Addr, std::string> ParseAddr(std::string_view text);

// An address prefix: the addresses whose first bits, as many as the prefix
// length, are those of the base address.
class Prefix {
 public:
  // Parses "address/bits", bits in decimal from 0 to 32 (IPv4) or 128 (IPv6).
  // Bits of the address beyond the prefix length are ignored.
  static std::expected<Prefix, std::string> Parse(std::string_view text);

  bool Contains(const Addr& a) const;

 private:
  Addr base_;
  int bits_ = 0;
};

// 100.64.0.0/10.
const Prefix& TailnetIPv4();

// fd7a:115c:a1e0::/48.
const Prefix& TailnetIPv6();

// Reports whether one of the two tailnet prefixes contains a.
bool InTailnet(const Addr& a);

}  // namespace quill::peer
