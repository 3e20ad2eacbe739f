/*
 * Builds JSON text in the buffer buf_ and writes it to out_ only on flush or finish. A member
 * pairs a name with a writer closure that runs later. object sorts its members by name and then
 * calls each writer in place, so nested arrays and objects land right after their names. finish
 * ends the document with a newline and flushes it.
 */
#include "core/cmd/quillmd/jsonout.h"

#include <algorithm>

#include "core/json/json.h"

namespace quillmd {

void jsonOut::object(std::vector<member> members) {
  // Sorting makes the key order independent of the order in which members were pushed; std::sort
  // is not stable, so two members with the same name may come out in either order.
  std::sort(members.begin(), members.end(),
            [](const member& a, const member& b) { return a.name < b.name; });
  buf_ += '{';
  for (std::size_t i = 0; i < members.size(); i++) {
    if (i) buf_ += ',';
    string(members[i].name);
    buf_ += ':';
    members[i].value();
  }
  buf_ += '}';
}

void jsonOut::string(std::string_view s) { json::writeString(buf_, s); }

jsonOut::member jsonOut::str(std::string_view name, std::string value) {
  // The value is moved into the closure, so it lives until object runs the writer.
  return {name, [this, v = std::move(value)] { string(v); }};
}

jsonOut::member jsonOut::num(std::string_view name, std::int64_t value) {
  return {name, [this, value] { buf_ += std::to_string(value); }};
}

jsonOut::member jsonOut::flag(std::string_view name, bool value) {
  return {name, [this, value] { buf_ += value ? "true" : "false"; }};
}

// Only the span is captured, so the strings it views must outlive the member until object writes
// it.
jsonOut::member jsonOut::strs(std::string_view name, std::span<const std::string_view> values) {
  return {name, [this, values] { array(values, [this](std::string_view s) { string(s); }); }};
}

void jsonOut::flush() {
  std::fwrite(buf_.data(), 1, buf_.size(), out_);
  buf_.clear();
}

void jsonOut::finish() {
  buf_ += '\n';
  flush();
}

}  // namespace quillmd
