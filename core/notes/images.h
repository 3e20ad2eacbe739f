// The media types that a note may embed as an image blob.
#pragma once

#include <string_view>

namespace quill::notes {

// Reports whether mediaType is one of "image/png", "image/jpeg", "image/gif",
// "image/webp" and "image/bmp", compared exactly (letter case included, no
// parameters).
bool IsImageType(std::string_view mediaType);

}  // namespace quill::notes
