// The `version` command: the version line, the same in JSON mode.
#include "core/cli/commands.h"

namespace cli {

namespace {

int version(app& a, words) {
  a.out("quillctl (core " + std::string(coreVersion) + ", protocol quillmere/v1)\n");
  return okStatus;
}

}  // namespace

extern const command versionCommand{"version", "  version\n", version};

}  // namespace cli
