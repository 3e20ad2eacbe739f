/*
 * Each of the five accepted types must pass; near misses in case, alias, parameters, surrounding
 * blanks, emptiness or kind must fail.
 */
#include "core/notes/images.h"

#include <gtest/gtest.h>

using quill::notes::IsImageType;

namespace {

TEST(NotesImages, ExactMembership) {
  for (std::string_view t : {"image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp"})
    EXPECT_TRUE(IsImageType(t)) << t;
  for (std::string_view t :
       {"image/PNG", "Image/png", "image/jpg", "image/svg+xml", "image/png; q=1", " image/png",
        "image/png\n", "image/", "", "text/plain"})
    EXPECT_FALSE(IsImageType(t)) << t;
}

}  // namespace
