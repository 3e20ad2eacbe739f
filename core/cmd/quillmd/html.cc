/*
 * Parses the html command's options into an htmlOptions value, checks them, then renders each
 * named file, or standard input, in argument order and writes the HTML piece by piece to s.out.
 * Every usage error returns status 2 before any input is read. A file that cannot be read is
 * reported by readInput, its status is kept as the highest seen, and the remaining files are still
 * rendered. A write error on the output stops the loop.
 */
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cmd/quillmd/quillmd.h"
#include "core/notes/markdown/markdown.h"

namespace quillmd {

int runHTML(const std::vector<std::string>& args, const io& s) {
  namespace md = quill::markdown;
  md::htmlOptions opt;
  bool rawSet = false;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& a = args[i];
    // An option's value: "--css URL" or "--css=URL".
    auto value = [&](std::string_view name) -> std::optional<std::string> {
      if (a == name) {
        if (i + 1 == args.size()) return std::nullopt;
        return args[++i];
      }
      return a.substr(name.size() + 1);
    };
    // Accepts only the exact name or the name followed by '=', so "--cssx" falls through to the
    // unknown-option branch.
    auto is = [&](std::string_view name) {
      return a == name || (a.starts_with(name) && a.size() > name.size() && a[name.size()] == '=');
    };
    if (is("--id-prefix")) {
      std::optional<std::string> p = value("--id-prefix");
      // A missing or empty value fails, and so does any byte outside the ASCII letters, digits,
      // '-' and '_'.
      bool ok = p && !p->empty();
      for (char c : p.value_or(""))
        ok &= (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_';
      if (!ok) return fail(s, 2, "html: --id-prefix takes ASCII letters, digits, - and _");
      opt.idPrefix = *p;
    } else if (is("--css")) {
      std::optional<std::string> url = value("--css");
      if (!url || url->empty() || !md::StylesheetURL(*url))
        return fail(s, 2, "html: --css takes an http:, https: or relative URL");
      opt.css = *url;
    } else if (is("--title")) {
      std::optional<std::string> title = value("--title");
      if (!title) return fail(s, 2, "html: --title takes a text");
      opt.title = *title;
    } else if (a == "--unsafe" || a == "--escape-html") {
      // Repeating the same one of the two flags is allowed; rawSet records that either was given,
      // so that only a mix of the two fails.
      md::rawHTML raw = a == "--unsafe" ? md::rawHTML::unsafe : md::rawHTML::escape;
      if (rawSet && opt.raw != raw)
        return fail(s, 2, "html: --unsafe and --escape-html exclude each other");
      opt.raw = raw;
      rawSet = true;
    } else if (a == "--page") {
      opt.page = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return fail(s, 2, "html: unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  // Checked after the loop, so "--css" and "--title" may come before or after "--page".
  if (!opt.page && (!opt.css.empty() || !opt.title.empty()))
    return fail(s, 2, "html: --css and --title go with --page");
  if (files.empty()) files.push_back("-");
  int status = 0;
  auto write = [&](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), s.out); };
  for (const std::string& f : files) {
    std::vector<std::string> words;
    // "-" becomes an empty argument list, which makes readInput read s.in, so standard input may
    // be named more than once.
    if (f != "-") words.push_back(f);
    std::expected<std::string, int> text = readInput(words, s);
    if (!text) {
      // max keeps the worst status, and the file is skipped.
      status = std::max(status, text.error());
      continue;
    }
    md::HTML(std::move(*text), write, opt);
    if (std::ferror(s.out)) break;
  }
  return status;
}

}  // namespace quillmd
