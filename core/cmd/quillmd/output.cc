// What quillmd tells its user: messages on standard error, and the status
// a command ends with once its output is flushed.
#include <cerrno>
#include <cstring>

#include "core/cmd/quillmd/quillmd.h"

namespace quillmd {

int fail(const io& s, int status, const std::string& msg) {
  std::fprintf(s.err, "quillmd: %s\n", msg.c_str());
  return status;
}

int finishOutput(const io& s, int status) {
  errno = 0;
  if (std::fflush(s.out) == 0 && !std::ferror(s.out)) return status;
  int e = errno ? errno : EIO;
  if (e != EPIPE) fail(s, 1, std::string("write error: ") + std::strerror(e));
  return 1;
}

}  // namespace quillmd
