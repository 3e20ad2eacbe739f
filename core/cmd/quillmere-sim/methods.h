// The control-channel methods of the simulated service, one function each,
// found by name in one table.
#pragma once

#include <string>
#include <string_view>

#include "core/cmd/quillmere-sim/household.h"
#include "core/json/json.h"

namespace sim {

// The outcome of one request: a result, or an error code and message.
struct answer {
  bool ok = true;
  json::Value result = json::Object{};
  std::string code, message;
};

answer success(json::Value result);
answer failure(std::string code, std::string message);

// Runs the method `name` with `params` against the household.
answer dispatch(household& h, std::string_view name, const json::Value& params);

// The reply line (without its line feed) for one request line: INVALID for a
// line that is not a request object, METHOD_NOT_FOUND for an unknown method.
std::string handle(household& h, std::string_view line);

}  // namespace sim
