// The three stages whose work the counted build of the library counts, and
// the counts of one run of a stage: shared by the test of linear work and
// the search for slow shapes, which hold every stage to the same bound.
#pragma once

#include <cstdint>
#include <string>

#include "core/notes/markdown/internal/work.h"
#include "core/notes/markdown/markdown.h"

namespace bench {

struct stage {
  const char* name;
  void (*run)(const std::string& note);
};

inline const stage stages[] = {
    {"Parse", [](const std::string& note) { quill::markdown::Parse(note); }},
    {"Format", [](const std::string& note) { quill::markdown::Format(note); }},
    {"HTML", [](const std::string& note) { quill::markdown::HTML(note); }},
};

// How much more work a note 8 times larger may take.
constexpr uint64_t maxGrowth = 10;

inline quill::markdown::work::counts countsOf(const stage& s, const std::string& note) {
  quill::markdown::work::reset();
  s.run(note);
  return quill::markdown::work::read();
}

}  // namespace bench
