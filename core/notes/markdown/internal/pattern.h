// Byte patterns compiled the first time they are matched. Most notes hold no
// HTML and no autolinks, and a short note parsed by a program that has just
// started would otherwise spend most of its time compiling patterns it never
// uses.
#pragma once

#include <re2/re2.h>

#include <memory>
#include <mutex>

namespace quill::markdown {

// A pattern over bytes (Latin-1: invalid UTF-8 must not stop a match, and
// case folding stays ASCII). Safe to match from several threads at once.
class bytePattern {
 public:
  explicit constexpr bytePattern(const char* source) : source_(source) {}
  const RE2& get() const;

 private:
  const char* source_;
  mutable std::once_flag compiled_;
  mutable std::unique_ptr<RE2> re_;
};

}  // namespace quill::markdown
