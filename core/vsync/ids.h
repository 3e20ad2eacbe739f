// Identifier formats of vault synchronisation between devices. See
// core/proto/pattern.h for the matching rules.
#pragma once

#include "core/proto/pattern.h"

namespace quill::vsync {

// A device id, whole text: "dev_" and 26 lower-case base32 characters
// (a-z, 2-7).
const proto::Pattern& DeviceID();

}  // namespace quill::vsync
