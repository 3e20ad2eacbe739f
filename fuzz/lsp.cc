// The language server in-process, without threads or the disk.
//   * Framed bytes: the input, after an initialize, read as the client's
//     stream, every frame taken as the server takes it. No crash, no hang.
//   * Edits: the input read as a program of edits to two open notes (ranged,
//     out of order, past the end, whole replacements, in batches that end in
//     the server settling). After it the index of every folder equals a
//     fresh index of the texts the server holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/notes/lsp/internal/framing.h"
#include "core/notes/lsp/internal/server.h"
#include "fuzz/check.h"

namespace {

namespace lsp = quill::lsp;
namespace ix = quill::noteindex;

lsp::server make() {
  return lsp::server([](const json::Value&) {}, [](lsp::event) {}, nullptr, {.disk = false, .jobs = 1});
}

json::Value message(std::string_view method, json::Value params) {
  return json::Object{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

void take(lsp::server& s, json::Value m, bool drained) {
  lsp::event e(std::in_place_type<lsp::incoming>);
  std::get<lsp::incoming>(e).message = std::move(m);
  s.Take(std::move(e), drained);
}

void initialize(lsp::server& s) {
  json::Value init = message("initialize", json::Object{{"capabilities", json::Object{}}});
  std::get<json::Object>(init.v)["id"] = 0;
  take(s, init, false);
  take(s, message("initialized", json::Object{}), false);
}

void framed(std::string_view input) {
  lsp::server s = make();
  initialize(s);
  size_t at = 0;
  lsp::frameReader frames([&](char* p, size_t n) {
    size_t take = std::min(n, input.size() - at);
    std::copy_n(input.data() + at, take, p);
    at += take;
    return take;
  });
  while (!s.Done()) s.Take(lsp::EventOf(frames.Next()), true);
}

void edits(std::string_view input) {
  static const char* const texts[] = {
      "", "x", "\n", "# h\n", "## h\n", "[l](b.md#h)", "[m](a.md)", "[^1]", "[^1]: d\n", "\xC3\xA9",
      "\xF0\x9F\x98\x80", "\r\n", "](", "#", "`", "<a id=\"z\">", "\xFF", "\n\n- ", "> ",
  };
  constexpr size_t nTexts = sizeof texts / sizeof texts[0];
  lsp::server s = make();
  initialize(s);
  const std::string uris[] = {"file:///fuzz/a.md", "file:///fuzz/b.md"};
  int64_t version = 1;
  for (const std::string& uri : uris)
    take(s,
         message("textDocument/didOpen",
                 json::Object{{"textDocument", json::Object{{"uri", uri}, {"version", version},
                                                            {"text", "# h\n\n[x](b.md#h)\n"}}}}),
         false);
  auto pos = [](uint8_t l, uint8_t c) {
    return json::Object{{"line", int64_t{l % 8}}, {"character", int64_t{c % 40}}};
  };
  for (size_t i = 0; i + 6 <= input.size(); i += 6) {
    const auto* b = reinterpret_cast<const uint8_t*>(input.data() + i);
    if (b[0] % 8 == 7) {  // the client pauses: the server settles
      s.Settle();
      continue;
    }
    json::Object change{{"text", texts[b[5] % nTexts]}};
    if (b[0] % 8 != 6)
      change["range"] = json::Object{{"start", pos(b[1], b[2])}, {"end", pos(b[3], b[4])}};
    take(s,
         message("textDocument/didChange",
                 json::Object{{"textDocument", json::Object{{"uri", uris[b[0] & 1]}, {"version", ++version}}},
                              {"contentChanges", json::Array{change}}}),
         false);
  }
  s.Settle();
  for (const auto& f : s.Session().folders) {
    // (Indexed here one by one: the index's own threads would slow the fuzzer.)
    std::vector<ix::note> entries;
    for (const auto& [path, note] : f->notes) entries.push_back(ix::IndexNote(path, note.Text()));
    ix::Index fresh(std::move(entries));
    fuzz::check(f->index.Notes().size() == fresh.Notes().size(), "the index lost or gained notes");
    for (const ix::note& n : fresh.Notes()) {
      const ix::note* got = f->index.Find(n.path);
      fuzz::check(got && *got == n, "the index after edits differs from a fresh one");
      fuzz::check(f->index.LinksTo(n.path).size() == fresh.LinksTo(n.path).size(),
                  "backlinks after edits differ from a fresh index's");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1)
    edits(input);
  else
    framed(input);
  return 0;
}
