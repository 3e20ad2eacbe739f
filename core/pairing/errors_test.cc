/*
 * Checks that ErrDeclined carries the exact message its header promises.
 */
#include "core/pairing/errors.h"

#include <gtest/gtest.h>

namespace {

TEST(PairingErrors, Declined) {
  EXPECT_EQ(quill::pairing::ErrDeclined().Message(), "the other device declined the pairing");
}

}  // namespace
