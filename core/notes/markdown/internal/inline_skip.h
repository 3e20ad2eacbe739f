// The inline scan's fast path. Plain text is most of every paragraph, and
// the scan looks at it only to pass it, so finding the next byte that may
// start something (a delimiter, a bracket, a backtick, a line feed...) is
// the scan's hottest loop: here it reads 16 or 32 bytes at a time with the
// vector instructions the processor offers, kept apart from the parser so
// that its logic reads as one loop over the special bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace quill::markdown {

// The bytes at which the inline scan has to stop; every other byte is text.
// The scan's switch (inline_scan.cc) has a case for each.
constexpr std::string_view specialBytes("\\`*_~[]!<\n");

// The offset of the first special byte at or after pos in s, or s.size().
// Chosen when the program starts, by what the processor offers.
extern std::size_t (*const skipText)(std::string_view s, std::size_t pos);

}  // namespace quill::markdown
