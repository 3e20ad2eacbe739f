// The search for the next special byte of inline text, in the widest
// vectors the processor has: AVX2 where it is there (checked once, when the
// program starts), SSE2 on every other x86-64, and a table lookup elsewhere.
#include "core/notes/markdown/internal/inline_skip.h"

#include <array>
#include <cstdint>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quill::markdown {

static const std::array<bool, 256> special = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : specialBytes) t[c] = true;
  return t;
}();

// Sixteen bytes at a time where the processor allows (SSE2 is part of
// every x86-64), one at a time elsewhere.
static size_t skipTextSSE2(std::string_view s, size_t pos) {
#if defined(__SSE2__)
  // The special bytes as constants of the compares: the compiler keeps them
  // in registers or memory operands instead of broadcasting each per block.
  auto hits = []<size_t... I>(__m128i v, std::index_sequence<I...>) {
    return (_mm_cmpeq_epi8(v, _mm_set1_epi8(specialBytes[I])) | ...);
  };
  while (pos + 16 <= s.size()) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + pos));
    if (int mask = _mm_movemask_epi8(hits(v, std::make_index_sequence<specialBytes.size()>())))
      return pos + static_cast<size_t>(__builtin_ctz(mask));
    pos += 16;
  }
#endif
  while (pos < s.size() && !special[static_cast<unsigned char>(s[pos])]) pos++;
  return pos;
}

#if defined(__x86_64__)
// The same, 32 bytes at a time with AVX2, where a byte is special when the
// table of its low half and the table of its high half share a bit: each
// high half that a special byte has gets a bit of its own, which the low
// halves of its special bytes carry. Three instructions a block instead of
// ten compares.
struct nibbleTables {
  alignas(32) uint8_t low[32] = {};
  alignas(32) uint8_t high[32] = {};
};
constexpr nibbleTables nibbles = [] {
  nibbleTables t;
  int groups = 0;
  for (unsigned char c : specialBytes) {
    int h = c >> 4, l = c & 15;
    if (!t.high[h]) t.high[h] = t.high[h + 16] = static_cast<uint8_t>(1 << groups++);
    t.low[l] = t.low[l + 16] = t.low[l] | t.high[h];
  }
  return t;
}();
static_assert([] {
  for (int b = 0; b < 256; b++) {
    bool hit = (nibbles.low[b & 15] & nibbles.high[b >> 4]) != 0;
    if (hit != (specialBytes.find(static_cast<char>(b)) != std::string_view::npos)) return false;
  }
  return true;
}());

// Bit i set when byte i of the 32 at p is special.
[[gnu::target("avx2")]] static inline uint32_t specialsAVX2(const char* p) {
  const __m256i low = _mm256_load_si256(reinterpret_cast<const __m256i*>(nibbles.low));
  const __m256i high = _mm256_load_si256(reinterpret_cast<const __m256i*>(nibbles.high));
  const __m256i half = _mm256_set1_epi8(15);
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i l = _mm256_shuffle_epi8(low, _mm256_and_si256(v, half));
  __m256i h = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), half));
  __m256i plain = _mm256_cmpeq_epi8(_mm256_and_si256(l, h), _mm256_setzero_si256());
  return ~static_cast<uint32_t>(_mm256_movemask_epi8(plain));
}

[[gnu::target("avx2")]] static size_t skipTextAVX2(std::string_view s, size_t pos) {
  if (s.size() < 32) return skipTextSSE2(s, pos);
  for (; pos + 32 <= s.size(); pos += 32)
    if (uint32_t mask = specialsAVX2(s.data() + pos))
      return pos + static_cast<size_t>(__builtin_ctz(mask));
  if (pos == s.size()) return pos;
  // The last bytes, read as the last 32 of s with those before pos ignored.
  size_t from = s.size() - 32;
  uint32_t mask = specialsAVX2(s.data() + from) & (~uint32_t{0} << (pos - from));
  return mask ? from + static_cast<size_t>(__builtin_ctz(mask)) : s.size();
}

size_t (*const skipText)(std::string_view, size_t) = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? skipTextAVX2 : skipTextSSE2;
}();
#else
size_t (*const skipText)(std::string_view, size_t) = skipTextSSE2;
#endif

}  // namespace quill::markdown
