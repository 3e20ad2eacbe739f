/*
 * Checks kBase32 on known values. 16 bytes, or 128 bits, take 26 five-bit characters, with no
 * padding. Decoding must fail on upper case, '=', digits outside 2–7, other bytes, and a single
 * character.
 */
#include "core/notes/base32.h"

#include <gtest/gtest.h>

#include <string>

using quill::notes::kBase32;

namespace {

TEST(NotesBase32, SixteenBytesMakeTwentySixCharacters) {
  std::string bytes;
  // Bytes 0, 17, 34 and so on up to 255 give each character a different value.
  for (int i = 0; i < 16; i++) bytes += static_cast<char>(i * 17);
  std::string text = kBase32.Encode(bytes);
  EXPECT_EQ(text, "aaisem2ekvthpcezvk54zxpo74");
  EXPECT_EQ(kBase32.Decode(text), bytes);
}

TEST(NotesBase32, LowerCaseAlphabet) {
  EXPECT_EQ(kBase32.Encode("foobar"), "mzxw6ytboi");
  EXPECT_EQ(kBase32.Encode("\xff\xff\xff\xff\xff"), "77777777");
  EXPECT_EQ(kBase32.Decode("mzxw6ytboi"), "foobar");
}

TEST(NotesBase32, RejectsAnythingOutsideTheAlphabet) {
  for (std::string_view text : {"MZXW6YTBOI", "mzxw6ytboI", "mzxw6yq=", "mzxw6===", "mz0q", "mz1q",
                                "mz8q", "mz9q", "mz-q", "mz\xffq", "m"}) {
    EXPECT_FALSE(kBase32.Decode(text)) << text;
  }
}

}  // namespace
