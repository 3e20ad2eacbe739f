// JSON written as quillmd walks its trees. Building a json::Value first would
// hold every node of the output as a map, many times the size of the text it
// prints; this holds only the members of the objects open at the moment and
// a buffer that goes to the stream as it fills.
//
// The bytes are those json::write gives for the same value: compact, the
// members of an object in byte order of their names, strings escaped by
// json::writeString.
//
//   jsonOut j(stdout);
//   j.object({j.str("kind", "text"), j.num("n", 2),
//             {"children", [&] { j.array(kids, [&](const inl* k) { ... }); }}});
//   j.finish();
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmd {

class jsonOut {
 public:
  // One member of an object: its name, and what writes its value.
  struct member {
    std::string_view name;
    std::function<void()> value;
  };

  explicit jsonOut(std::FILE* out) : out_(out) {}
  jsonOut(const jsonOut&) = delete;
  jsonOut& operator=(const jsonOut&) = delete;

  // Writes an object; the members may come in any order.
  void object(std::vector<member> members);

  // Writes an array with `each` writing every item.
  template <class List, class F>
  void array(const List& items, F each) {
    buf_ += '[';
    for (std::size_t i = 0; i < items.size(); i++) {
      if (i) buf_ += ',';
      each(items[i]);
      if (buf_.size() >= flushAt) flush();
    }
    buf_ += ']';
  }

  void string(std::string_view s);

  // Members whose values are known when the object is gathered; each member
  // keeps its value. `strs` writes an array of texts that must outlive it.
  member str(std::string_view name, std::string value);
  member num(std::string_view name, std::int64_t value);
  member flag(std::string_view name, bool value);
  member strs(std::string_view name, std::span<const std::string_view> values);

  // Writes what is buffered, then a line feed.
  void finish();

 private:
  static constexpr std::size_t flushAt = 1 << 20;
  void flush();

  std::FILE* out_;
  std::string buf_;
};

}  // namespace quillmd
