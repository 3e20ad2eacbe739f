// What every handler shares: the request path (request, ask, simple), the
// reporters (fail, emit) and the two streams they write to.
#include "core/cli/app.h"
#include "core/cli/progress.h"
#include "core/text/text.h"

namespace cli {

void app::out(std::string_view s) {
  if (outFailed) return;
  auto written = env.Stdout->write(s);
  if (!written) outFailed = written.error();
}

void app::err(std::string_view s) {
  if (progress) progress->erase();
  (void)env.Stderr->write(s);
}

int app::fail(const callError& e) {
  if (json) {
    std::string line = json::write(
        json::Object{{"error", json::Object{{"code", e.Code}, {"message", e.Msg}}}, {"ok", false}});
    line += '\n';
    out(line);
  } else {
    err("quillctl: " + text::safe(e.Msg) + "\n");
  }
  return e.Exit;
}

int app::fail(const plainError& e) {
  err("quillctl: " + e.text + "\n");
  return 1;
}

bool app::emit(std::string_view raw) {
  if (!json) return false;
  out(raw);
  out("\n");
  return true;
}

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
  if (raw && emit(*raw)) return std::unexpected(0);
  return raw;
}

int app::simple(std::string_view method, const json::Object& params, std::string_view okText) {
  auto answer = ask(method, params);
  if (!answer) return answer.error();
  out(okText);
  out("\n");
  return 0;
}

}  // namespace cli
