// The reporters every handler shares (fail, emit) and the two streams they
// write to.
#include "core/cli/app.h"
#include "core/cli/progress.h"
#include "core/text/text.h"

namespace cli {

std::string messageLine(std::string_view msg) {
  std::string line = "quillctl: ";
  line += msg;
  line += '\n';
  return line;
}

// Only the first failure is kept in outFailed; later writes are dropped, so Run reports that error
// once and nothing follows partial output.
void app::out(std::string_view s) {
  if (outFailed) return;
  auto written = env.Stdout->write(s);
  if (!written) outFailed = written.error();
}

void app::err(std::string_view s) {
  if (progress) progress->erase();
  (void)env.Stderr->write(s);
}

// JSON mode puts the error object on standard output, escaped by the JSON writer; text mode puts
// the message, made safe, on standard error.
int app::fail(const callError& e) {
  if (json) {
    std::string line = json::write(
        json::Object{{"error", json::Object{{"code", e.Code}, {"message", e.Msg}}}, {"ok", false}});
    line += '\n';
    out(line);
  } else {
    err(messageLine(text::safe(e.Msg)));
  }
  return e.Exit;
}

// This form ignores JSON mode and does not pass the text through text::safe.
int app::fail(const plainError& e, int status) {
  err(messageLine(e.text));
  return status;
}

bool app::emit(std::string_view raw) {
  if (!json) return false;
  out(raw);
  out("\n");
  return true;
}

}  // namespace cli
