// The error value that the core's device-to-device protocol hands back to its
// callers: a message meant for the person using the device. Packages build
// their fixed errors once, through this constructor, and return copies.
#pragma once

#include <string>
#include <utility>

namespace quill::proto {

class Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

}  // namespace quill::proto
