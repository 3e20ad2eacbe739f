#include "core/cmd/quillmd/process.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace quillmd {

void prepareProcess() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

// Large pages on Windows need a privilege that ordinary users lack, so the
// heap stays as the C runtime makes it.
void prepareHeapFor(size_t) {}

}  // namespace quillmd
