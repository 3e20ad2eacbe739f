// Assertions for fuzz targets: a broken invariant prints what broke and
// aborts, which libFuzzer reports as a finding and saves the input for.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void broken(const char* what, std::string_view detail) {
  std::fprintf(stderr, "invariant broken: %s\n%.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

inline void check(bool ok, const char* what) {
  if (!ok) broken(what, {});
}

}  // namespace fuzz
