// A generator of random notes for tests: documents of paragraphs (with lazy
// lines), headings, code, HTML, definitions, tables, verbatim blocks, task
// items, quotes and lists nested a few levels, with the marker widths, tabs
// and blank lines people type. grammar(seed).document() is one note.
#pragma once

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/notes/markdown/internal/bytes.h"

namespace quill::markdown {

// One generated line. `lazy` marks a paragraph continuation line, which may
// drop the markers and indentation of its containers. `strict` marks a line
// of a table or verbatim block, which must land in the same container at the
// same indentation: containers give it only prefixes of a known width.
struct genLine {
  std::string text;
  bool lazy = false;
  bool strict = false;
};

// A line that may open an empty list item: it ends in a bare list marker.
inline bool endsInMarker(std::string_view l) {
  l = trimRightST(l);
  size_t i = l.size();
  if (i && (l[i - 1] == '-' || l[i - 1] == '+' || l[i - 1] == '*')) {
    i--;
  } else if (i && (l[i - 1] == '.' || l[i - 1] == ')')) {
    i--;
    size_t digits = i;
    while (i && l[i - 1] >= '0' && l[i - 1] <= '9') i--;
    if (i == digits) return false;
  } else {
    return false;
  }
  return i == 0 || l[i - 1] == ' ' || l[i - 1] == '\t' || l[i - 1] == '>';
}

// cmark continues an empty list item over a blank line that holds enough
// spaces or tabs to reach the item's content column, where this dialect
// (like the CommonMark reference parser) ends the item at any blank line.
// A blank line (quote markers aside) after a line that may open an empty
// item is therefore written without trailing spaces and tabs.
inline void settleBlanks(std::vector<std::string>& lines) {
  for (size_t i = 1; i < lines.size(); i++)
    if (endsInMarker(lines[i - 1]) && lines[i].find_first_not_of(" \t>") == std::string::npos)
      lines[i] = std::string(trimRightST(lines[i]));
}

class grammar {
 public:
  explicit grammar(unsigned seed) : rng_(seed) {}

  std::string document() {
    std::vector<genLine> lines;
    blocks(lines, 0);
    std::vector<std::string> text;
    for (auto& l : lines) text.push_back(l.text);
    settleBlanks(text);
    std::string doc;
    for (auto& l : text) doc += l + "\n";
    return doc;
  }

 private:
  std::mt19937 rng_;

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(int percent) { return pick(100) < percent; }
  template <class T, size_t N>
  const T& oneOf(const T (&a)[N]) {
    return a[pick(N)];
  }

  std::string words(int n) {
    static const char* const w[] = {"foo",    "bar",    "baz", "x",    "a&amp;b", "&lt;i",
                                    "\\# no", "\\- no", "#5",  "-foo", "1)x",     "<span>",
                                    "\\*",    "qux",    "[a]", "2.",   "\\>"};
    std::string s;
    for (int i = 0; i < n; i++) {
      if (i) s += ' ';
      s += oneOf(w);
    }
    return s;
  }
  std::string plain(int n) {
    static const char* const w[] = {"foo", "bar", "baz", "qux", "x", "y"};
    std::string s;
    for (int i = 0; i < n; i++) {
      if (i) s += ' ';
      s += oneOf(w);
    }
    return s;
  }
  std::string indent(int max) { return std::string(pick(max + 1), ' '); }

  void blank(std::vector<genLine>& out) {
    static const char* const b[] = {"", "", "  ", "\t"};
    out.push_back({oneOf(b)});
  }

  // A paragraph's lines: the first starts with a word, later ones may be lazy.
  void paragraph(std::vector<genLine>& out) {
    int n = 1 + pick(3);
    for (int i = 0; i < n; i++) {
      std::string l = indent(i ? 6 : 3) + words(1 + pick(4));
      if (chance(15)) l += "  ";
      out.push_back({l, i > 0});
    }
  }

  void leaf(std::vector<genLine>& out, int depth) {
    switch (pick(14)) {
      case 0:
      case 1:
        paragraph(out);
        break;
      case 2: {  // ATX heading
        std::string l = indent(3) + std::string(1 + pick(6), '#');
        if (chance(90)) l += " " + words(1 + pick(3));
        if (chance(30)) l += " " + std::string(1 + pick(3), '#');
        out.push_back({l});
        break;
      }
      case 3: {  // setext heading
        paragraph(out);
        static const char* const u[] = {"===", "---", "=", "-", "  ===  ", "---\t"};
        out.push_back({oneOf(u)});
        break;
      }
      case 4: {  // thematic break
        static const char* const t[] = {"***", "---", "___", " * * *", "- - -", "_\t_ _", "*****"};
        out.push_back({oneOf(t)});
        break;
      }
      case 5: {  // fenced code
        std::string fence(3 + pick(3), chance(50) ? '`' : '~');
        std::string ind = indent(3);
        out.push_back({ind + fence + (chance(50) ? " " + plain(1) : ""), false, true});
        int n = pick(4);
        for (int i = 0; i < n; i++) {
          static const char* const c[] = {"code",          "  indented",  "\tx",       "",
                                          "# not heading", "> not quote", "- not item"};
          out.push_back({indent(4) + oneOf(c), false, true});
        }
        if (chance(85))
          out.push_back(
              {indent(3) + fence + (chance(30) ? std::string(1, fence[0]) : ""), false, true});
        break;
      }
      case 6: {  // indented code
        int n = 1 + pick(3);
        for (int i = 0; i < n; i++) {
          if (i && chance(25)) {
            blank(out);
            continue;
          }
          static const char* const p[] = {"    ", "\t", "  \t", "     ", "\t\t"};
          out.push_back({oneOf(p) + plain(1 + pick(2))});
        }
        break;
      }
      case 7: {  // HTML blocks, one of each start condition
        switch (pick(7)) {
          case 0:
            out.insert(out.end(), {{"<pre>"}, {"x  y"}, {"</pre>"}});
            break;
          case 1:
            out.insert(out.end(), {{"<!-- a"}, {""}, {"b -->"}});
            break;
          case 2:
            out.push_back({"<?php echo 1; ?>"});
            break;
          case 3:
            out.push_back({"<!DOCTYPE html>"});
            break;
          case 4:
            out.insert(out.end(), {{"<![CDATA["}, {"x"}, {"]]>"}});
            break;
          case 5:
            out.insert(out.end(), {{indent(3) + "<div>"}, {"\t" + plain(2)}, {"</div>"}});
            break;
          case 6:
            out.insert(out.end(), {{"<span class=\"a\">"}, {plain(1)}});
            break;
        }
        break;
      }
      case 8: {  // link reference definitions, then words, or a blank line outside containers
        static const char* const d[] = {"[foo]: /url", "[bar]: <x y> 'title'", "[x]:\n/u",
                                        "[q]: /u\n\"t\""};
        std::string_view def = oneOf(d);
        size_t nl = def.find('\n');
        out.push_back({std::string(def.substr(0, nl))});
        if (nl != def.npos) out.push_back({std::string(def.substr(nl + 1))});
        if (depth == 0 && chance(40))
          blank(out);
        else
          out.push_back({plain(1 + pick(3))});
        break;
      }
      case 9: {  // table, ended by a blank line
        out.push_back({"| " + plain(1) + " | " + plain(1) + " |", false, true});
        static const char* const r[] = {"| --- | :-: |", "---|---:", "|:--|--|"};
        out.push_back({oneOf(r), false, true});
        int n = pick(3);
        for (int i = 0; i < n; i++) out.push_back({plain(1) + " | " + plain(1), false, true});
        out.push_back({"", false, true});
        break;
      }
      case 10: {  // verbatim blocks, each followed by a blank line
        switch (pick(4)) {
          case 0:
            out.insert(out.end(),
                       {{"$$", false, true}, {plain(2), false, true}, {"$$", false, true}});
            break;
          case 1:
            out.push_back({"$$ x + y $$", false, true});
            break;
          case 2:
            out.insert(out.end(),
                       {{"::: note", false, true}, {plain(2), false, true}, {":::", false, true}});
            break;
          case 3:  // a footnote also takes the indented lines after a blank
            out.insert(out.end(), {{"[^1]: " + plain(2), false, true},
                                   {"    " + plain(1), false, true},
                                   {"", false, true},
                                   {plain(1), false, true}});
            break;
        }
        out.push_back({"", false, true});
        break;
      }
      case 11: {  // task items and text that looks like markers
        static const char* const t[] = {"- [ ] ", "- [x] ", "* [ ]", "1. [x] "};
        out.push_back({std::string(oneOf(t)) + plain(1)});
        break;
      }
      default:
        blank(out);
    }
  }

  void blocks(std::vector<genLine>& out, int depth) {
    int n = 1 + pick(3);
    for (int i = 0; i < n; i++) {
      if (depth < 3 && chance(30)) {
        if (chance(40))
          quoteBlock(out, depth);
        else
          list(out, depth);
      } else {
        leaf(out, depth);
      }
      if (chance(35)) blank(out);
    }
  }

  void quoteBlock(std::vector<genLine>& out, int depth) {
    std::vector<genLine> inner;
    blocks(inner, depth + 1);
    static const char* const p[] = {"> ", ">", " > ", ">\t", ">  "};
    for (auto& l : inner) {
      if (l.lazy && chance(40)) {
        out.push_back(l);
        continue;
      }
      out.push_back({(l.strict ? p[0] : oneOf(p)) + l.text, false, l.strict});
    }
  }

  void list(std::vector<genLine>& out, int depth) {
    bool ordered = chance(40);
    static const char* const bullets[] = {"-", "+", "*"};
    std::string bullet = oneOf(bullets);
    std::string delim = chance(50) ? "." : ")";
    static const int starts[] = {0, 1, 1, 3, 10};
    int start = oneOf(starts);
    int items = 1 + pick(3);
    for (int i = 0; i < items; i++) {
      std::string marker =
          std::string(pick(3), ' ') + (ordered ? std::to_string(start + i) + delim : bullet);
      static const char* const gaps[] = {" ", " ", "  ", "   ", "    ", "     ", "\t"};
      std::vector<genLine> inner;
      blocks(inner, depth + 1);
      while (!inner.empty() && isBlank(inner.front().text)) inner.erase(inner.begin());
      bool strict = false;
      for (auto& l : inner) strict = strict || l.strict;
      std::string gap = strict ? std::string(1 + pick(4), ' ') : oneOf(gaps);
      // The content column when the gap is spaces; with a tab it is the next
      // tab stop, which these continuation lines may miss on purpose.
      bool emptyFirst = chance(10) || inner.empty();
      size_t width = marker.size() + (emptyFirst || gap == "\t" || gap.size() > 4 ? 1 : gap.size());
      if (emptyFirst) out.push_back({marker});
      for (size_t j = 0; j < inner.size(); j++) {
        const genLine& l = inner[j];
        if (j == 0 && !emptyFirst) {
          out.push_back({marker + gap + l.text, false, l.strict});
        } else if (isBlank(l.text)) {
          out.push_back(l);
        } else if (l.lazy && chance(40)) {
          out.push_back(l);
        } else {
          std::string ind(width, ' ');
          if (!l.strict && chance(15) && width >= 4) ind = "\t" + std::string(width - 4, ' ');
          out.push_back({ind + l.text, false, l.strict});
        }
      }
      if (chance(30)) blank(out);
    }
  }
};

}  // namespace quill::markdown
