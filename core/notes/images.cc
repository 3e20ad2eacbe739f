/*
 * Membership is an exact, case-sensitive comparison against five fixed strings, so any other
 * spelling, blank or parameter gives false.
 */
#include "core/notes/images.h"

#include <algorithm>
#include <array>

namespace quill::notes {

namespace {

constexpr std::array<std::string_view, 5> imageTypes = {"image/png", "image/jpeg", "image/gif",
                                                        "image/webp", "image/bmp"};

}  // namespace

bool IsImageType(std::string_view mediaType) {
  return std::ranges::find(imageTypes, mediaType) != imageTypes.end();
}

}  // namespace quill::notes
