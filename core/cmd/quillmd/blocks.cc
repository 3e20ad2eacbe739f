#include "core/notes/markdown/markdown.h"
#include "core/cmd/quillmd/quillmd.h"

namespace quillmd {

using namespace quill::markdown;

const char* kindName(nodeKind k) {
  static const char* const names[] = {
      "document", "block_quote",    "list",       "item",    "paragraph", "heading",
      "code_block", "thematic_break", "html_block", "unknown", "table",
  };
  return names[k];
}

static const char* ukindName(uint8_t u) {
  switch (u) {
    case unknownFootnote: return "footnote";
    case unknownRefDef: return "refdef";
    case unknownMath: return "math";
    default: return "colon_fence";
  }
}

static json::Array strings(const std::vector<std::string_view>& v) {
  json::Array a;
  a.reserve(v.size());
  for (std::string_view s : v) a.emplace_back(s);
  return a;
}

json::Value blockJSON(const node& n) {
  json::Object o{{"kind", kindName(n.kind)}, {"line", n.startLine}};
  if (isContainer(n.kind) || n.kind == kindDocument) {
    json::Array kids;
    kids.reserve(n.kids.size());
    for (const auto& k : n.kids) kids.push_back(blockJSON(*k));
    o["children"] = std::move(kids);
  }
  switch (n.kind) {
    case kindList:
      o["ordered"] = n.ordered;
      o["delim"] = std::string(1, n.delim);
      o["start"] = n.start;
      o["tight"] = n.tight;
      break;
    case kindItem:
      o["marker"] = n.marker;
      o["marker_offset"] = n.markerOffset;
      o["padding"] = n.padding;
      o["task"] = int64_t{n.task};
      break;
    case kindHeading:
      o["level"] = n.level;
      o["text"] = n.lines.empty() ? std::string_view() : n.lines[0];
      break;
    case kindCodeBlock:
      o["fenced"] = n.fenced;
      o["info"] = n.info;
      if (n.fenced) {
        o["fence_char"] = std::string(1, n.fenceChar);
        o["fence_len"] = n.fenceLen;
        o["fence_offset"] = n.fenceOffset;
      }
      break;
    case kindHTMLBlock:
      o["html_type"] = n.htmlType;
      break;
    case kindUnknown:
      o["ukind"] = ukindName(n.ukind);
      o["ucount"] = n.ucount;
      break;
    case kindTable:
      o["align"] = strings(n.align);
      o["header"] = n.header;
      break;
    default:
      break;
  }
  if (acceptsLines(n.kind)) o["lines"] = strings(n.lines);
  return o;
}

int runBlocks(const std::vector<std::string>& args, const io& s) {
  std::expected<std::string, int> text = readInput(args, s);
  if (!text) return text.error();
  Document d = Parse(std::move(*text));
  std::string out = json::write(blockJSON(*d.root));
  out.push_back('\n');
  std::fwrite(out.data(), 1, out.size(), s.out);
  return 0;
}

}  // namespace quillmd
