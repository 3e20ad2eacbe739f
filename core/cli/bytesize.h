// Byte counts in short form, for `transfers` and the progress line of
// `file send --wait`.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// "512B" below 1024 (negative counts included), else the count in K, M or G
// (powers of 1024) with one decimal, correctly rounded with ties to even:
// 1280 is "1.2K", 1792 is "1.8K".
std::string byteSize(std::int64_t bytes);

}  // namespace cli
