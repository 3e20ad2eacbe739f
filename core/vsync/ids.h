// Identifier formats of vault synchronisation between devices. See
// core/proto/pattern.h for the matching rules.
#pragma once

#include "core/proto/ids.h"

namespace quill::vsync {

// A device id, whole text: "dev_" and 26 lower-case base32 characters
// (a-z, 2-7). The protocol's own definition: vaults sync between the devices
// it names.
using proto::DeviceID;

}  // namespace quill::vsync
