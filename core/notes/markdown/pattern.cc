// Byte patterns compiled on first use, for the constructs that only a
// pattern describes well (HTML tags, autolinks).
#include "core/notes/markdown/internal/pattern.h"

namespace quill::markdown {

const RE2& bytePattern::get() const {
  std::call_once(compiled_, [this] {
    RE2::Options o;
    o.set_encoding(RE2::Options::EncodingLatin1);
    o.set_log_errors(false);
    re_ = std::make_unique<RE2>(source_, o);
  });
  return *re_;
}

}  // namespace quill::markdown
