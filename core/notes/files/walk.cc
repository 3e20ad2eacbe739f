// The folder walk: sorted listings, hidden folders, and the rules of ignore
// files compiled once per file and tried name by name.
#include "core/notes/files/files.h"
#include "core/notes/files/internal/list.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace quill::files {

namespace {

namespace fs = std::filesystem;

// A pattern for one name (no '/'): bytes, '?', '*', classes "[a-z]" and
// "[!x]", and '\\' taking the next byte as it is. Compiled once; matching a
// name is one scan that only ever backs up to just after the last '*'.
class namePattern {
 public:
  explicit namePattern(std::string_view p) {
    for (size_t i = 0; i < p.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(p[i]);
      if (c == '*') {
        // Within a name "**" is no different from "*".
        if (steps_.empty() || steps_.back().kind != step::star) steps_.push_back({step::star});
      } else if (c == '?') {
        steps_.push_back({step::one});
      } else if (c == '[') {
        // As in git, a class left open makes a pattern that matches nothing.
        if (!addClass(p, i)) never_ = true;
      } else {
        if (c == '\\' && i + 1 < p.size()) c = static_cast<unsigned char>(p[++i]);
        steps_.push_back({step::byte, c});
      }
    }
  }

  bool matches(std::string_view name) const {
    if (never_) return false;
    size_t s = 0, t = 0;
    size_t starStep = SIZE_MAX, starText = 0;
    while (t < name.size()) {
      unsigned char c = static_cast<unsigned char>(name[t]);
      if (s < steps_.size() && steps_[s].kind == step::star) {
        starStep = s++;
        starText = t;
      } else if (s < steps_.size() && accepts(steps_[s], c)) {
        ++s;
        ++t;
      } else if (starStep != SIZE_MAX) {
        // Let the last '*' take one byte more and try again after it.
        s = starStep + 1;
        t = ++starText;
      } else {
        return false;
      }
    }
    while (s < steps_.size() && steps_[s].kind == step::star) ++s;
    return s == steps_.size();
  }

 private:
  struct step {
    enum : uint8_t { byte, one, star, oneOf } kind;
    unsigned char b = 0;
    uint32_t set = 0;  // index into sets_
  };

  bool accepts(const step& st, unsigned char c) const {
    switch (st.kind) {
      case step::byte:
        return c == st.b;
      case step::one:
        return true;
      case step::oneOf:
        return sets_[st.set][c];
      case step::star:
        break;
    }
    return false;
  }

  // Compiles the class that opens at p[i] and moves i to its ']'; false
  // when it is not closed.
  bool addClass(std::string_view p, size_t& i) {
    std::bitset<256> set;
    size_t j = i + 1;
    bool negated = j < p.size() && (p[j] == '!' || p[j] == '^');
    if (negated) ++j;
    for (bool first = true; j < p.size() && (first || p[j] != ']'); first = false) {
      unsigned char lo = static_cast<unsigned char>(p[j]);
      if (lo == '\\' && j + 1 < p.size()) lo = static_cast<unsigned char>(p[++j]);
      unsigned char hi = lo;
      ++j;
      if (j + 1 < p.size() && p[j] == '-' && p[j + 1] != ']') {
        bool escaped = p[j + 1] == '\\' && j + 2 < p.size();
        hi = static_cast<unsigned char>(p[escaped ? j + 2 : j + 1]);
        j += escaped ? 3 : 2;
      }
      for (unsigned c = lo; c <= hi; ++c) set.set(c);
    }
    if (j >= p.size()) return false;
    if (negated) set.flip();
    sets_.push_back(set);
    steps_.push_back({step::oneOf, 0, static_cast<uint32_t>(sets_.size() - 1)});
    i = j;
    return true;
  }

  std::vector<step> steps_;
  std::vector<std::bitset<256>> sets_;
  bool never_ = false;
};

// One line of an ignore file. A pattern without a '/' before its end is
// tried on the last name of a path at any depth; any other is tried on the
// whole path below the ignore file's folder, name by name, where a "**"
// part stands for any number of names (at least one when it ends the
// pattern: "a/**" is what is inside a, not a itself).
struct rule {
  struct part {
    bool any;  // "**"
    namePattern name;
  };
  std::vector<part> parts;
  bool anchored = false;
  bool negated = false;
  bool foldersOnly = false;

  bool matches(std::span<const std::string> path) const {
    if (!anchored) return parts[0].name.matches(path.back());
    bool anyPart = std::any_of(parts.begin(), parts.end(), [](const part& p) { return p.any; });
    if (!anyPart) {
      if (path.size() != parts.size()) return false;
      for (size_t i = 0; i < parts.size(); ++i)
        if (!parts[i].name.matches(path[i])) return false;
      return true;
    }
    // reach[j]: the parts so far can match the first j names.
    std::vector<char> reach(path.size() + 1, 0), next(path.size() + 1);
    reach[0] = 1;
    for (size_t i = 0; i < parts.size(); ++i) {
      std::fill(next.begin(), next.end(), 0);
      bool last = i + 1 == parts.size();
      for (size_t j = 0; j <= path.size(); ++j) {
        if (!reach[j]) continue;
        if (parts[i].any) {
          for (size_t k = last ? j + 1 : j; k <= path.size(); ++k) next[k] = 1;
          break;  // later j reach only a subset of what j reached
        }
        if (j < path.size() && parts[i].name.matches(path[j])) next[j + 1] = 1;
      }
      reach.swap(next);
    }
    return reach[path.size()];
  }
};

// Reads the rules of an ignore file's text, in order.
void parseRules(std::string_view text, std::vector<rule>& rules) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Trailing spaces go, unless a backslash keeps the last of them.
    while (line.ends_with(' ') && !line.ends_with("\\ ")) line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    rule r;
    if (line[0] == '!') {
      r.negated = true;
      line.remove_prefix(1);
    }
    if (line.ends_with('/')) {
      r.foldersOnly = true;
      line.remove_suffix(1);
    }
    if (line.empty()) continue;
    r.anchored = line.find('/') != std::string_view::npos;
    if (line[0] == '/') line.remove_prefix(1);
    for (;;) {
      size_t slash = line.find('/');
      std::string_view part = line.substr(0, slash);
      r.parts.push_back({r.anchored && part == "**", namePattern(part)});
      if (slash == std::string_view::npos) break;
      line.remove_prefix(slash + 1);
    }
    rules.push_back(std::move(r));
  }
}

// The rules of one folder's ignore files; depth is the number of names
// from the walked folder to it.
struct ruleSet {
  size_t depth;
  std::vector<rule> rules;
};

class walker {
 public:
  walker(std::span<const std::string> exts, const std::function<void(walkEntry)>& found)
      : found_(found) {
    suffixes_ = {".md", ".markdown"};
    for (const std::string& e : exts) suffixes_.push_back("." + e);
  }

  void walk(const std::string& arg) {
    // "notes/" gives "notes/a.md", and a root such as "/" or "C:\" keeps
    // its separator rather than gaining a second one.
    std::string prefix = arg;
    while (prefix.size() > 1 && isSeparator(prefix.back()) &&
           isSeparator(prefix[prefix.size() - 2]))
      prefix.pop_back();
    if (!isSeparator(prefix.back())) prefix += '/';
    std::vector<std::string> names;
    folder(fs::path(arg), arg, prefix, names);
  }

 private:
  static bool isSeparator(char c) { return c == '/' || c == fs::path::preferred_separator; }

  // Walks one folder, shown as `shown` in errors and as `prefix` before the
  // names of what it holds; names are those from the walked folder to it.
  void folder(const fs::path& dir, const std::string& shown, const std::string& prefix,
              std::vector<std::string>& names) {
    std::vector<listedEntry> items;
    if (auto listed = listFolder(dir, items); !listed) {
      found_({shown, listed.error()});
      return;
    }
    std::sort(items.begin(), items.end(),
              [](const listedEntry& a, const listedEntry& b) { return a.name < b.name; });

    ruleSet own{names.size(), {}};
    for (const char* ignore : {".gitignore", ".quillmdignore"}) {
      auto it = std::find_if(items.begin(), items.end(), [&](const listedEntry& i) {
        return i.name == ignore && i.kind == entryKind::file;
      });
      if (it == items.end()) continue;
      if (auto read = readFile(it->path.string(), text_); !read) {
        found_({prefix + ignore, read.error()});
        return;
      }
      parseRules(text_, own.rules);
    }
    bool hasRules = !own.rules.empty();
    if (hasRules) ruleSets_.push_back(std::move(own));

    for (const listedEntry& i : items) {
      names.push_back(i.name);
      std::string path = prefix + i.name;
      if (i.kind == entryKind::folder) {
        if (i.name[0] != '.' && !ignored(names, true)) folder(i.path, path, path + "/", names);
      } else if (i.kind == entryKind::file) {
        if (selected(i.name) && !ignored(names, false)) found_({std::move(path), {}});
      }
      names.pop_back();
    }
    if (hasRules) ruleSets_.pop_back();
  }

  bool selected(const std::string& name) const {
    return std::any_of(suffixes_.begin(), suffixes_.end(), [&](const std::string& s) {
      return name.size() > s.size() && name.ends_with(s);
    });
  }

  // Whether the ignore files list the path; the deepest file with a
  // matching rule decides, and in it the last such rule.
  bool ignored(const std::vector<std::string>& names, bool isFolder) const {
    for (auto set = ruleSets_.rbegin(); set != ruleSets_.rend(); ++set) {
      std::span<const std::string> below(names.begin() + set->depth, names.end());
      for (auto r = set->rules.rbegin(); r != set->rules.rend(); ++r)
        if ((isFolder || !r->foldersOnly) && r->matches(below)) return !r->negated;
    }
    return false;
  }

  const std::function<void(walkEntry)>& found_;
  std::vector<std::string> suffixes_;
  std::vector<ruleSet> ruleSets_;
  std::string text_;  // the ignore file last read
};

}  // namespace

void walkPaths(const std::vector<std::string>& args, std::span<const std::string> exts,
               const std::function<void(walkEntry)>& found) {
  walker w(exts, found);
  for (const std::string& arg : args) {
    std::error_code ec;
    if (arg != "-" && fs::is_directory(fs::status(arg, ec)))
      w.walk(arg);
    else
      found({arg, {}});
  }
}

std::vector<walkEntry> expandPaths(const std::vector<std::string>& args,
                                   std::span<const std::string> exts) {
  std::vector<walkEntry> out;
  walkPaths(args, exts, [&](walkEntry e) { out.push_back(std::move(e)); });
  return out;
}

}  // namespace quill::files
