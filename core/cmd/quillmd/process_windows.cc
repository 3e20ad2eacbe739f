/*
 * Switches standard input and output to binary so bytes pass untranslated.
 */
#include "core/cmd/quillmd/process.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace quillmd {

void prepareProcess() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace quillmd
