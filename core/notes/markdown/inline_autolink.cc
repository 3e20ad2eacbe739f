// Autolinks and raw inline HTML: what starts at a "<" and how far it reaches.
// Tags and autolinks go through four anchored patterns; comments, processing
// instructions, CDATA sections and declarations are found by searching for
// their end, at most once per parse for each sort that never ends.
#include "core/notes/markdown/internal/inline.h"
#include "core/notes/markdown/internal/inline_parser.h"
#include "core/notes/markdown/internal/pattern.h"
#include "core/notes/markdown/internal/work.h"

namespace quill::markdown {

constinit const bytePattern uriAutolink(R"re(^<[A-Za-z][A-Za-z0-9.+-]{1,31}:[^\x00-\x20<>]*>)re");
constinit const bytePattern emailAutolink(
    R"re(^<[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?(?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*>)re");
constinit const bytePattern openTag(
    R"re(^<[A-Za-z][A-Za-z0-9-]*(?:\s+[a-zA-Z_:][a-zA-Z0-9:._-]*(?:\s*=\s*(?:[^"'=<>`\x00-\x20]+|'[^']*'|"[^"]*"))?)*\s*/?>)re");
constinit const bytePattern closingTag(R"re(^</[A-Za-z][A-Za-z0-9-]*\s*>)re");

// Length of the match of re at the start of s; 0 when it does not match.
static size_t matchLength(const bytePattern& re, std::string_view s) {
  re2::StringPiece m;
  if (!re.get().Match(s, 0, s.size(), RE2::ANCHOR_START, &m, 1)) return 0;
  return m.size();
}

static bool isASCIIAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Length of a construct that opens with the `open` bytes of s and ends with
// the first `close` after them; 0 when there is none, which also sets
// *never so that later openers of that sort fail without searching.
static size_t untilEnd(std::string_view s, std::string_view open, std::string_view close,
                       bool* never) {
  if (*never) return 0;
  size_t k = s.find(close, open.size());
  work::count(work::angles, k == std::string_view::npos ? s.size() : k);
  if (k == std::string_view::npos) {
    *never = true;
    return 0;
  }
  return k + close.size();
}

inlParser::angled inlParser::angle(size_t at) {
  std::string_view s = input.substr(at);
  if (s.size() < 2) return {at, markHTML};
  size_t length = 0;
  markKind kind = markHTML;
  char second = s[1];
  if (isASCIIAlpha(second)) {
    if ((length = matchLength(uriAutolink, s)))
      kind = markAutolink;
    else if ((length = matchLength(emailAutolink, s)))
      kind = markMail;
    else
      length = matchLength(openTag, s);
  } else if (second == '/') {
    length = matchLength(closingTag, s);
  } else if (second == '!') {
    if (s.starts_with("<!-->"))
      length = 5;
    else if (s.starts_with("<!--->"))
      length = 6;
    else if (s.starts_with("<!--"))
      length = untilEnd(s, "<!--", "-->", &noCommentEnd);
    else if (s.starts_with("<![CDATA["))
      length = untilEnd(s, "<![CDATA[", "]]>", &noCDATAEnd);
    else if (s.size() >= 3 && isASCIIAlpha(s[2]))
      length = untilEnd(s, "<!", ">", &noDeclEnd);
  } else if (second == '?') {
    length = untilEnd(s, "<?", "?>", &noPIEnd);
  }
  work::count(work::angles, 1 + length);
  return {at + length, kind};
}

}  // namespace quill::markdown
