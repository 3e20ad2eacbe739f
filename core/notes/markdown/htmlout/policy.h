// The HTML safety policy of notes: what of a note's raw HTML the sanitiser
// (html_sanitize.cc) writes back, and which URLs the renderer (html_render.cc) and
// the sanitiser let into a page. The whole policy is the tables of this
// file; both read it from here, and an element, attribute or scheme that is
// not in a table below is refused.
//
// 1. Elements. Raw HTML is parsed as a browser parses it; of its HTML
//    elements (not SVG or MathML), those of `elements` are written back:
//    phrasing ones anywhere, block ones only where blocks may stand (not in
//    a paragraph, heading or table cell, where raw HTML must not break out
//    of the text it sits in). Any other element is dropped and its content
//    kept in its place, so that no text the author typed leaves view;
//    script and style go with their content, since their content is code.
// 2. Attributes. A kept element keeps the attributes of `globalAttributes`
//    and those its own entry lists, nothing else: no event handler (on*),
//    no style, no target.
// 3. URLs. An attribute of `urlAttributes`, and every link, autolink and
//    image destination the renderer writes, is refused (the attribute dropped)
//    when its scheme is one of `refusedSchemes`, except that an image's
//    source may be data: of one of `imageDataTypes`. The scheme is read in
//    any letter case with every blank and control byte ignored, after the
//    parser has decoded entities, so no spelling a browser accepts slips
//    through. A page's style sheet link allows only `stylesheetSchemes` and
//    relative URLs.
// 4. Ids and names. An element whose id (any element) or name (<a>) is
//    "cookie", "forms", "getElementById" ... shadows that property of
//    document, and an id a global of window, for every script of the page
//    (DOM clobbering). So without an id prefix raw HTML keeps no name and no
//    id but the footnotes' ones the renderer writes (`footnoteIds`); with a
//    prefix P (htmlOptions::idPrefix), every id and <a> name is kept as P
//    followed by the value, and a same-page link "#x" becomes "#Px", so that
//    links within the note still reach them and no kept name is one the
//    page's scripts read.
// 5. Void elements (`voidElements`) have no content and no end tag: a kept
//    one is written as "<br />", and none counts as open when the nesting
//    of a fragment is measured.
// A note rendered with rawHTML::unsafe, for notes of trusted origin only,
// bypasses 1 to 4: its raw HTML and destinations pass as typed.
#pragma once

#include <cstdint>
#include <string_view>

namespace quill::markdown::htmlout {

// What the sanitiser does with an element.
enum class keep : uint8_t {
  no,        // dropped, its content kept in its place (every element not listed)
  never,     // dropped with its content
  phrasing,  // kept, also inside a paragraph
  block,     // kept, but not inside a paragraph
};

struct elementRule {
  std::string_view name;
  keep how;
  std::string_view attributes[4] = {};  // beyond the global ones; unused slots empty
};

inline constexpr std::string_view globalAttributes[] = {"title", "lang", "dir", "class"};

inline constexpr elementRule elements[] = {
    // Text formatting, links and images.
    {"a", keep::phrasing, {"href"}},
    {"abbr", keep::phrasing},
    {"b", keep::phrasing},
    {"bdi", keep::phrasing},
    {"bdo", keep::phrasing},
    {"br", keep::phrasing},
    {"cite", keep::phrasing},
    {"code", keep::phrasing},
    {"del", keep::phrasing, {"cite", "datetime"}},
    {"dfn", keep::phrasing},
    {"em", keep::phrasing},
    {"i", keep::phrasing},
    {"img", keep::phrasing, {"src", "alt", "width", "height"}},
    {"ins", keep::phrasing, {"cite", "datetime"}},
    {"kbd", keep::phrasing},
    {"mark", keep::phrasing},
    {"q", keep::phrasing, {"cite"}},
    {"rp", keep::phrasing},
    {"rt", keep::phrasing},
    {"ruby", keep::phrasing},
    {"s", keep::phrasing},
    {"samp", keep::phrasing},
    {"small", keep::phrasing},
    {"span", keep::phrasing},
    {"strike", keep::phrasing},
    {"strong", keep::phrasing},
    {"sub", keep::phrasing},
    {"sup", keep::phrasing},
    {"time", keep::phrasing, {"datetime"}},
    {"tt", keep::phrasing},
    {"u", keep::phrasing},
    {"var", keep::phrasing},
    {"wbr", keep::phrasing},
    // Structure.
    {"blockquote", keep::block, {"cite"}},
    {"caption", keep::block},
    {"col", keep::block, {"span"}},
    {"colgroup", keep::block, {"span"}},
    {"dd", keep::block},
    {"details", keep::block, {"open"}},
    {"div", keep::block},
    {"dl", keep::block},
    {"dt", keep::block},
    {"figcaption", keep::block},
    {"figure", keep::block},
    {"h1", keep::block},
    {"h2", keep::block},
    {"h3", keep::block},
    {"h4", keep::block},
    {"h5", keep::block},
    {"h6", keep::block},
    {"hr", keep::block},
    {"li", keep::block, {"value"}},
    {"ol", keep::block, {"start", "reversed", "type"}},
    {"p", keep::block},
    {"pre", keep::block},
    {"summary", keep::block},
    {"table", keep::block},
    {"tbody", keep::block},
    {"td", keep::block, {"align", "colspan", "rowspan"}},
    {"tfoot", keep::block},
    {"th", keep::block, {"align", "colspan", "rowspan"}},
    {"thead", keep::block},
    {"tr", keep::block, {"align"}},
    {"ul", keep::block},
    // Code that would run or style the page.
    {"script", keep::never},
    {"style", keep::never},
};

inline constexpr std::string_view urlAttributes[] = {"href", "src", "cite"};
inline constexpr std::string_view refusedSchemes[] = {"javascript", "vbscript", "data"};
inline constexpr std::string_view imageDataTypes[] = {"image/png", "image/gif", "image/jpeg",
                                                      "image/webp"};
inline constexpr std::string_view stylesheetSchemes[] = {"http", "https"};

// The ids of the footnote section: "fn-N" on a footnote, "fnref-N" on its
// first reference.
inline constexpr std::string_view footnoteId = "fn-";
inline constexpr std::string_view footnoteRefId = "fnref-";
inline constexpr std::string_view footnoteIds[] = {footnoteId, footnoteRefId};

// The void elements of HTML, and param, which is no longer an element of
// the language but which the parser still closes at once.
inline constexpr std::string_view voidElements[] = {
    "area",  "base", "br",   "col",   "embed",  "hr",    "img",
    "input", "link", "meta", "param", "source", "track", "wbr",
};

// Whether the attribute `name` (lower case, as the parser gives it) may
// stand on an element of `rule`, ids and names aside (keptId).
bool allowedAttribute(const elementRule& rule, std::string_view name);

// Whether the attribute holds a URL.
bool isURLAttribute(std::string_view name);

// Whether the attribute names the element for the page's scripts: id on
// any element, name on <a>.
bool namesElement(std::string_view element, std::string_view attribute);

// Whether a raw id may stand without an id prefix: a footnote's.
bool footnoteIdValue(std::string_view value);

// Whether a URL may stand in href or src (3. above); image: it is the
// source of an image.
bool safeURL(std::string_view url, bool image);

// Whether `name`, in any letter case, is a void element.
bool isVoidElement(std::string_view name);

}  // namespace quill::markdown::htmlout
