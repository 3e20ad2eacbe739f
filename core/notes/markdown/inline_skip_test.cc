#include "core/notes/markdown/internal/inline_skip.h"

#include <gtest/gtest.h>

#include <string>

namespace quill::markdown {
namespace {

// Each special byte at each place of texts that end inside, at and past the
// vector blocks, looked for from each start: the fast paths read whole
// blocks and mask the bytes before the start, and an error in either shows
// as a byte found too early, too late or not at all. Each byte of the filler
// shares a half with some special byte ('^' and '|' with '\\', '{' with '['
// and '~', 0xDB with '[', 'j' with '*' and '`'), so that a lookup that mixed
// up the halves would stop on it.
TEST(SkipText, FindsTheFirstSpecialByteFromAnyStart) {
  const std::string filler = "a^|{\xdbj ";
  const size_t lengths[] = {0, 1, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 100};
  for (size_t len : lengths) {
    std::string plain;
    while (plain.size() < len) plain += filler[plain.size() % filler.size()];
    for (size_t pos = 0; pos <= len; pos++)
      ASSERT_EQ(skipText(plain, pos), len) << "plain, length " << len << " from " << pos;
    for (char special : specialBytes) {
      for (size_t at = 0; at < len; at++) {
        std::string s = plain;
        s[at] = special;
        for (size_t pos = 0; pos <= len; pos++)
          ASSERT_EQ(skipText(s, pos), pos <= at ? at : len)
              << "'" << special << "' at " << at << " of " << len << ", from " << pos;
      }
    }
  }
}

// A view inside a larger buffer: bytes past its end are not its own, even
// when a vector block would reach them.
TEST(SkipText, StopsAtTheEndOfTheView) {
  std::string buffer(40, 'a');
  buffer += "*****";
  const size_t lengths[] = {5, 20, 33, 40};
  for (size_t len : lengths) {
    std::string_view view(buffer.data(), len);
    EXPECT_EQ(skipText(view, 0), len) << len;
  }
}

}  // namespace
}  // namespace quill::markdown
