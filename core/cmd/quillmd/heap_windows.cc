#include "core/cmd/quillmd/heap.h"

namespace quillmd {

// Large pages on Windows need a privilege that ordinary users lack, so the
// heap stays as the C runtime makes it.
void askHugePages() {}

}  // namespace quillmd
