// quillmd lsp: the language server on standard input and output.
#include "core/cmd/quillmd/quillmd.h"
#include "core/notes/lsp/lsp.h"

namespace quillmd {

int runLsp(const std::vector<std::string>& args, const io& s) {
  for (const std::string& a : args)
    if (a != "--stdio")  // what some clients add to every server's command
      return fail(s, 2, "lsp: unknown argument " + a);
  return quill::lsp::Serve(s.in, s.out, s.err);
}

}  // namespace quillmd
