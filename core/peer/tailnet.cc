/*
 * Parses IPv4 and IPv6 text with inet_pton and tests prefix membership byte by byte; the two
 * tailnet prefixes are parsed once, on first use, from fixed text.
 */
#include "core/peer/tailnet.h"

#include <charconv>

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

namespace quill::peer {

std::expected<Addr, std::string> ParseAddr(std::string_view text) {
  // inet_pton reads a C string: an embedded NUL would cut the text short.
  std::string s(text);
  if (s.find('\0') == std::string::npos) {
    Addr a;
    if (inet_pton(AF_INET, s.c_str(), a.bytes.data()) == 1) return a;
    // Set before the IPv6 attempt, so only an IPv6 parse returns a flagged address.
    a.v6 = true;
    if (inet_pton(AF_INET6, s.c_str(), a.bytes.data()) == 1) return a;
  }
  return std::unexpected("not an IP address");
}

std::expected<Prefix, std::string> Prefix::Parse(std::string_view text) {
  // The last slash splits address from length; a further slash in the address part fails in
  // ParseAddr.
  std::size_t slash = text.rfind('/');
  if (slash == std::string_view::npos) return std::unexpected("no prefix length");
  auto addr = ParseAddr(text.substr(0, slash));
  if (!addr) return std::unexpected(addr.error());
  std::string_view digits = text.substr(slash + 1);
  int bits = -1;
  // from_chars takes no plus sign or blanks and reports out_of_range on overflow; end must also
  // reach the text's end.
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
  if (ec != std::errc() || end != digits.data() + digits.size() || bits < 0 ||
      bits > (addr->v6 ? 128 : 32))
    return std::unexpected("bad prefix length");
  Prefix p;
  p.base_ = *addr;
  p.bits_ = bits;
  return p;
}

bool Prefix::Contains(const Addr& a) const {
  if (a.v6 != base_.v6) return false;
  // Whole bytes must match, then the top rest bits of the next. For /10: whole 1, rest 2, mask
  // 0xC0; 64 and 127 both mask to 0x40, 128 to 0x80. The early return at rest 0 keeps /128 from
  // reading bytes[16].
  int whole = bits_ / 8;
  for (int i = 0; i < whole; i++)
    if (a.bytes[i] != base_.bytes[i]) return false;
  int rest = bits_ % 8;
  if (rest == 0) return true;
  auto mask = static_cast<std::uint8_t>(0xff << (8 - rest));
  return (a.bytes[whole] & mask) == (base_.bytes[whole] & mask);
}

const Prefix& TailnetIPv4() {
  static const Prefix p = Prefix::Parse("100.64.0.0/10").value();
  return p;
}

const Prefix& TailnetIPv6() {
  static const Prefix p = Prefix::Parse("fd7a:115c:a1e0::/48").value();
  return p;
}

bool InTailnet(const Addr& a) { return TailnetIPv4().Contains(a) || TailnetIPv6().Contains(a); }

}  // namespace quill::peer
