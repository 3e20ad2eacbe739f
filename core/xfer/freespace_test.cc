/*
 * Checks free space on the working directory, and that bad paths fail with a message.
 */
#include "core/xfer/freespace.h"

#include <gtest/gtest.h>

using namespace std::literals;
using quill::xfer::FreeDiskSpace;

namespace {

TEST(FreeDiskSpace, AnswersForAnExistingDirectory) {
  auto free = FreeDiskSpace(".");
  ASSERT_TRUE(free) << free.error();
}

// The sv literals keep the embedded NUL; a plain string would end there.
TEST(FreeDiskSpace, FailsWithAMessage) {
  for (std::string_view path :
       {"no/such/directory/here"sv, ".\0/no/such"sv, "\xff\xfe/no/such"sv}) {
    auto free = FreeDiskSpace(path);
    ASSERT_FALSE(free) << path;
    EXPECT_FALSE(free.error().empty());
  }
}

}  // namespace
