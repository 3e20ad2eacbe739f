// The vault package's start-up step and the process-wide value it sets.
//
// The value starts as 268,435,456 (256 MiB); the vault's start-up step sets
// it to 201,326,592 (192 MiB) once, before any vault code runs. Every vault
// entry point calls Start() first, so whichever of them runs first also runs
// the step, exactly once, safely from any thread.
#pragma once

#include <cstdint>

namespace quill::vault {

// Runs the start-up step if it has not run yet.
void Start();

// The value after the vault's start-up step: 201,326,592.
std::int64_t StartupValue();

}  // namespace quill::vault
