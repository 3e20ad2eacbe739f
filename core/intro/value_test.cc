/*
 * Checks that only exactly 43 base64url characters match.
 */
#include "core/intro/value.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IntroValue, Table) {
  const std::string v = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcde";  // 43 characters
  struct {
    std::string text;
    bool want;
  } cases[] = {
      {v, true},
      {std::string(43, '-'), true},
      {v.substr(1), false},
      {v + "f", false},
      {v.substr(1) + "=", false},
      {v.substr(1) + "+", false},
      {v.substr(1) + "/", false},
      {v.substr(1) + "\xc3\xa9", false},
      {v + "\n", false},
  };
  // The =, + and / cases keep exactly 43 characters, so only the character set rejects them; the
  // line feed case shows a trailing newline is refused.
  for (const auto& c : cases) EXPECT_EQ(quill::intro::Value().Matches(c.text), c.want) << c.text;
}

}  // namespace
