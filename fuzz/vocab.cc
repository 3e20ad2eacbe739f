// The vocabulary's decoders on arbitrary text: the three RFC 4648 encodings
// and the tailnet address and prefix parsers. The first byte picks the
// decoder, the rest is its input. Besides running clean, decoded bytes must
// encode back to text that decodes to the same bytes, any bytes must survive
// an encoding round trip, and a parsed prefix must contain its own address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/identity/base32.h"
#include "core/notes/base32.h"
#include "core/pairing/base64.h"
#include "core/peer/tailnet.h"
#include "fuzz/check.h"

using namespace quill;

static void checkEncoding(const proto::Encoding& e, std::string_view text) {
  fuzz::check(e.Decode(e.Encode(text)) == text, "encoding round trip lost bytes");
  auto bytes = e.Decode(text);
  if (!bytes) return;
  auto again = e.Decode(e.Encode(*bytes));
  fuzz::check(again && *again == *bytes, "decoded bytes do not survive encoding");
}

static void checkPrefix(std::string_view text) {
  auto p = peer::Prefix::Parse(text);
  if (!p) return;
  auto a = peer::ParseAddr(text.substr(0, text.find('/')));
  fuzz::check(a.has_value(), "prefix parsed, its address does not");
  fuzz::check(p->Contains(*a), "prefix does not contain its own address");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0:
      checkEncoding(identity::kBase32, text);
      break;
    case 1:
      checkEncoding(notes::kBase32, text);
      break;
    case 2:
      checkEncoding(pairing::kBase64, text);
      break;
    case 3: {
      auto a = peer::ParseAddr(text);
      if (a)
        fuzz::check(peer::InTailnet(*a) ==
                        (peer::TailnetIPv4().Contains(*a) || peer::TailnetIPv6().Contains(*a)),
                    "InTailnet");
      break;
    }
    case 4:
      checkPrefix(text);
      break;
  }
  return 0;
}
