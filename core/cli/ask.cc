// The request path of the handlers: request, ask, and simple on top of them.
#include "core/cli/app.h"

namespace cli {

std::expected<std::string_view, int> app::request(std::string_view method,
                                                  const json::Value& params,
                                                  const json::Fields& fields) {
  auto raw = call(method, params);
  if (!raw) return std::unexpected(fail(raw.error()));
  // Without fields there is nothing to fill: a result of many megabytes is
  // not read twice.
  if (!fields.empty()) (void)json::decode(*raw, fields, json::Mode::Lenient);
  return *raw;
}

std::expected<std::string_view, int> app::ask(std::string_view method, const json::Value& params,
                                              const json::Fields& fields) {
  auto raw = request(method, params, json ? json::Fields{} : fields);
  if (raw && emit(*raw)) return std::unexpected(okStatus);
  return raw;
}

int app::simple(std::string_view method, const json::Object& params, std::string_view okText) {
  auto answer = ask(method, params);
  if (!answer) return answer.error();
  out(okText);
  out("\n");
  return okStatus;
}

}  // namespace cli
