// Counts of the steps of the library's inner loops. A note from another
// device may have any shape, and the parser, the formatter and the renderer
// promise work that grows linearly with its size; time is too noisy to hold
// them to that in a test, a count of steps is not. The counts exist only in
// the counted build of the library (quill_markdown_counted, compiled with
// QUILL_COUNT_WORK), which the tests and the search for slow shapes link;
// in every other build count() is empty and costs nothing.
//
// A count is kept per thread, from the last reset().
#pragma once

#include <array>
#include <cstdint>

namespace quill::markdown::work {

enum step : uint8_t {
  // Blocks.
  lines,          // lines taken
  lineBytes,      // bytes the line scanner stepped over (indentation, fences, markers)
  continuations,  // open blocks tested against a line, and their parents walked
  starts,         // block starters tried
  closings,       // blocks finalised, and the lines that finalising read
  cells,          // table rows split into cells, and the bytes split
  refdefs,        // bytes read looking for link reference definitions
  // Inline text.
  inlineParses,   // inline texts parsed, counting the flat second pass
  inlineBytes,    // bytes the scan moved over
  marks,          // marks recorded
  resolveSteps,   // runs visited while matching emphasis, closers and openers
  ticks,          // bytes and runs looked at while closing code spans
  angles,         // bytes matched or searched after a "<"
  linkTails,      // bytes read by link destination and title scanners
  brackets,       // brackets opened and closed
  nodes,          // inline nodes shaped and built
  // Formatting.
  formatSteps,   // nodes and lines the canonical writer visited
  formatBytes,   // bytes it wrote
  proofs,        // bytes parsed again to prove the canonical form
  // HTML.
  htmlSteps,     // nodes rendered
  htmlBytes,     // bytes written
  sanitizeBytes, // bytes of raw HTML given to the sanitiser
  stepKinds
};

constexpr std::array<const char*, stepKinds> stepNames = {
    "lines",        "lineBytes",    "continuations", "starts",      "closings",
    "cells",        "refdefs",      "inlineParses",  "inlineBytes", "marks",
    "resolveSteps", "ticks",        "angles",        "linkTails",   "brackets",
    "nodes",        "formatSteps",  "formatBytes",   "proofs",      "htmlSteps",
    "htmlBytes",    "sanitizeBytes",
};

using counts = std::array<uint64_t, stepKinds>;

#ifdef QUILL_COUNT_WORK
inline thread_local counts tally{};
inline void count(step s, uint64_t k = 1) { tally[s] += k; }
inline void reset() { tally = {}; }
inline const counts& read() { return tally; }
#else
inline void count(step, uint64_t = 1) {}
#endif

}  // namespace quill::markdown::work
