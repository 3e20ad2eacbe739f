/*
 * Picks the largest of G, M or K whose power of 1024 the count reaches and prints the quotient
 * with one decimal; smaller and negative counts print whole with B.
 */
#include "core/cli/bytesize.h"

#include <cstdio>

namespace cli {

std::string byteSize(std::int64_t n) {
  char buf[40];
  // Counts just below a bound can round up in print: 1048575 is under 1 << 20, so it shows as
  // "1024.0K".
  if (n >= std::int64_t{1} << 30)
    std::snprintf(buf, sizeof buf, "%.1fG", static_cast<double>(n) / (1 << 30));
  else if (n >= 1 << 20)
    std::snprintf(buf, sizeof buf, "%.1fM", static_cast<double>(n) / (1 << 20));
  else if (n >= 1 << 10)
    std::snprintf(buf, sizeof buf, "%.1fK", static_cast<double>(n) / (1 << 10));
  else
    std::snprintf(buf, sizeof buf, "%lldB", static_cast<long long>(n));
  return buf;
}

}  // namespace cli
