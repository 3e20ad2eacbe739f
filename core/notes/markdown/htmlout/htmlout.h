// What the HTML renderer (html_render.cc) and the raw HTML sanitiser
// (html_sanitize.cc) share besides the policy (policy.h): escaping, and the
// sanitiser's entry.
#pragma once

#include <string>
#include <string_view>

namespace quill::markdown::htmlout {

// Appends s as HTML text or as the inside of a double-quoted attribute:
// & < > " as references, NUL and bytes that are not UTF-8 as U+FFFD.
void escape(std::string& out, std::string_view s);
// Appends s with only NUL and bytes that are not UTF-8 replaced by U+FFFD.
void repair(std::string& out, std::string_view s);

// SanitizeHTML's work, appended to out. phrasing: the fragment stands
// inside a paragraph, heading or table cell, so block elements (div, p,
// lists, tables ...) are dropped like any element not allowed, their content
// kept. idPrefix: htmlOptions::idPrefix, written before the ids, <a> names
// and same-page links of the fragment (markdown.h says why); without one,
// only the footnotes' ids are kept.
void sanitize(std::string& out, std::string_view fragment, bool phrasing,
              std::string_view idPrefix = {});

}  // namespace quill::markdown::htmlout
