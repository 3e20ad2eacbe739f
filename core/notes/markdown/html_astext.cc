// The raw HTML sanitiser of a build without an HTML5 parser (the Windows
// cross build): every fragment is shown as text, as rawHTML::escape shows
// it. Nothing in it can run and nothing typed is lost from view; harmless
// tags lose their effect.
#include "core/notes/markdown/htmlout/htmlout.h"

namespace quill::markdown::htmlout {

void sanitize(std::string& out, std::string_view fragment, bool, std::string_view) {
  escape(out, fragment);
}

}  // namespace quill::markdown::htmlout
