// The workspace index: what the notes of a folder declare and where they
// point, for checking the links between them (a renamed file or heading
// breaks them without a word) and for tools that move around a workspace:
// a language server's "go to definition" and "find references".
//
// A workspace is a folder of notes; a note is named by its path relative to
// the workspace root, "/"-separated ("plans/q3.md"). The index reads notes it
// is given as (path, text) and keeps, per note, only what it found:
//
// - anchors: each heading's (markdown.h, HeadingAnchors) and those raw HTML
//   declares (id="x", <a name="x">);
// - links: inline links and images, autolinks, and the destinations of link
//   reference definitions (the dialect has no reference links, so a
//   definition is where a label's target is typed);
// - footnote references ("[^label]" in text) and definitions ("[^label]: ...");
//
// each with its position. Nothing inside code spans, code blocks, math,
// colon fences or raw HTML is a link or a footnote reference. The links and
// references inside footnote definitions count, as the footnotes show them.
// Front matter (markdown.h, FrontMatter) is metadata, as the HTML page has
// it: neither a heading nor a link is read in it.
//
//   namespace ix = quill::noteindex;
//   ix::Index index({{"README.md", "# Intro\n[plan](plans/q3.md#budget)\n"},
//                    {"plans/q3.md", "# Budget\n"}});
//   for (const ix::backlink& b : index.LinksTo("plans/q3.md", "budget"))
//     std::cout << b.from->path << ":" << b.link->at.line << "\n";  // README.md:2
//   for (const ix::finding& f : ix::Check(index, ix::DiskLookup("/home/me/notes")))
//     std::cout << f.path << ":" << f.line << ":" << f.column << ": " << f.message << "\n";
//
// Building an index parses the notes on every processor and merges the
// results in the order given, so the index, and what Check finds, do not
// depend on the number of threads. The parsed trees are not kept: memory is
// a small multiple of the anchors, links and footnotes, not of the text.
// Update re-indexes one note and touches no other note's entries.
//
// An Index is a value: no thread may change it while another reads it;
// reading from several threads at once is fine.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quill::noteindex {

// Where something starts in a note's text as given: offset is the byte
// offset from 0, line counts from 1 (lines end at LF), and column counts
// bytes from 1 (not characters: "é" is two columns), CR included.
struct position {
  int64_t offset = 0;
  int32_t line = 0;
  int32_t column = 0;
  friend bool operator==(const position&, const position&) = default;
};

struct anchor {
  std::string name;   // "budget", "faq-1"; a heading may give "" (an empty heading)
  position at;        // a heading's text's first byte (an empty heading's line's
                      // start), or the first byte of the value of raw HTML's attribute
  bool html = false;  // declared by raw HTML rather than by a heading
  // A heading's text as shown (markdown::PlainText), for lists of headings
  // that need not parse the notes; "" for raw HTML's.
  std::string title = {};
  friend bool operator==(const anchor&, const anchor&) = default;
};

enum class linkKind : uint8_t {
  link,        // [text](dest): at its "["
  image,       // ![alt](dest): at its "!"
  autolink,    // <https://...>: at its "<"
  definition,  // [label]: dest, a link reference definition: at its "["
};

// What a link points at.
enum class targetKind : uint8_t {
  local,      // a file or folder of the workspace: path (and fragment)
  external,   // a URL with a scheme (http:, mailto:, ...) or a "//host/...":
              // never checked
  aboveRoot,  // a relative path that climbs above the workspace root
};

struct link {
  linkKind kind = linkKind::link;
  targetKind target = targetKind::local;
  bool hasFragment = false;  // dest holds a "#"
  position at;
  std::string dest;  // as typed, without "<" ">", backslash escapes decoded
  // local: the target from the workspace root, normalised ("a/../b" is
  // "b"), percent-decoded, without "?query" and "#fragment"; "" for the root
  // folder. A link that is only "#x" (or "?q#x", or "") points at its own note.
  std::string path;
  std::string fragment;  // after "#", percent-decoded
  // Where dest is typed, as byte offsets [destFrom, destTo) of the note's
  // text, without the "<" ">" around it (empty where the link has none:
  // "[a]()"), and the offset just past the link's last byte: its ")" or
  // ">", a definition's destination. Edits of a destination (a renamed
  // note or heading) replace that range.
  int64_t destFrom = 0;
  int64_t destTo = 0;
  int64_t end = 0;
  friend bool operator==(const link&, const link&) = default;
};

struct footnote {
  std::string label;  // "1" of "[^1]"
  position at;        // its "["
  friend bool operator==(const footnote&, const footnote&) = default;
};

// What one note declares and where it points, in the order of the text.
struct note {
  std::string path;
  std::vector<anchor> anchors;  // the headings' first, then raw HTML's
  std::vector<link> links;
  std::vector<footnote> footnoteRefs;
  std::vector<footnote> footnoteDefs;
  friend bool operator==(const note&, const note&) = default;
};

struct noteText {
  std::string path;  // relative to the workspace root, "/"-separated
  std::string text;  // as read: bytes, any encoding, CR LF or LF
};

// The entries of one note. Never fails: every byte sequence indexes.
note IndexNote(std::string path, std::string text);

// Where a link of the note at notePath points, read from its dest: sets
// target, hasFragment, path and fragment of a link that has only its dest
// yet, as IndexNote does (for a destination being typed, say).
void Resolve(link& l, std::string_view notePath);

// A link that points at a note (and maybe at one of its anchors).
struct backlink {
  const note* from;
  const noteindex::link* link;
};

class Index {
 public:
  Index() = default;
  // Indexes the notes, on every processor; a path given twice keeps the
  // last text given for it, in the place of the first.
  explicit Index(std::vector<noteText> notes);
  // The same from entries IndexNote made, so that a caller can index notes
  // as it reads them, on its own threads, and not hold their texts.
  explicit Index(std::vector<note> notes);

  // Indexes path again (or for the first time, as the last note) from text;
  // the entries of other notes stay as they were.
  void Update(std::string path, std::string text);
  // The same with entries IndexNote made (on a thread of the caller's, say):
  // they replace those of the note of the same path, or come last.
  void Update(note n);
  // Forgets the note at path (nothing when there is none); the last note
  // takes its place in Notes(), so removing costs the entries of two notes,
  // not a pass over all of them.
  void Remove(std::string_view path);

  // The notes in the order given. Pointers into the index (notes, links)
  // stay valid until the next Update or Remove.
  std::span<const note> Notes() const { return notes_; }
  const note* Find(std::string_view path) const;

  // The links that point at path (a note, or any file or folder), from any
  // note, in the order of Notes(), then of the text; with an anchor, those
  // whose fragment is that anchor.
  std::vector<backlink> LinksTo(std::string_view path) const;
  std::vector<backlink> LinksTo(std::string_view path, std::string_view anchor) const;

 private:
  struct ref {
    uint32_t note, link;
  };
  void addBacklinks(uint32_t slot);
  void dropBacklinks(uint32_t slot);

  std::vector<note> notes_;
  std::unordered_map<std::string, uint32_t> slots_;            // path -> notes_ index
  std::unordered_map<std::string, std::vector<ref>> linksTo_;  // target path -> links
};

// ---------------------------------------------------------------------------
// Checking

// The kinds of findings, for programs that treat them apart (an editor
// offering the nearest anchor for a missing one).
enum class problem : uint8_t {
  unreadable,          // the note cannot be read (a caller's finding: Check never makes one)
  noSuchFile,          // a link's target is not there
  aboveRoot,           // a relative link climbs above the workspace root
  noSuchAnchor,        // a link's fragment is no anchor of its target note
  footnoteUndefined,   // a footnote reference without a definition
  footnoteRedefined,   // a footnote defined again
};

// Something wrong in a note, where it is (line and column as in position;
// 0 where it concerns the whole note, as a note that cannot be read).
struct finding {
  std::string path;
  int32_t line = 0;
  int32_t column = 0;
  std::string message;
  problem kind = problem::unreadable;
  friend bool operator==(const finding&, const finding&) = default;
};

// What a workspace path names, for the targets that are not notes of the
// index: images, other files, folders.
enum class entry : uint8_t { none, file, folder };
using lookup = std::function<entry(const std::string& path)>;

// A lookup of paths under root on disk (symbolic links followed).
lookup DiskLookup(std::filesystem::path root);

// What is wrong with the links and footnotes of the notes, by note in the
// order of Notes(), then by position:
// - a link whose target is neither a note of the index, nor a folder that
//   holds one, nor something lookup finds: "no such file or folder: DEST";
// - a relative link that climbs above the workspace root: "link climbs
//   above the workspace root: DEST";
// - a fragment that matches no anchor of its target, when the target is a
//   note of the index (the fragments of other files are not checked), byte
//   for byte after percent-decoding: "no anchor "x" in plans/q3.md" (or
//   "in this note"). "#" and "#top" are the top of any note, as browsers
//   read them;
// - a footnote reference without a definition: "footnote [^x] has no
//   definition";
// - a footnote defined again: "footnote [^x] defined again (first on line N)".
// External links are never checked.
std::vector<finding> Check(const Index& index, const lookup& exists);
// The findings of the note at path alone (none when the index lacks it):
// what Check of the whole index gives for that note, at the cost of that
// note's links, for a program that checks a note as it is edited.
std::vector<finding> Check(const Index& index, const lookup& exists, std::string_view path);

// Reads the notes at root/path for each of paths, in order; a file that
// cannot be read gives a finding in its place ("cannot read: reason").
std::vector<std::expected<noteText, finding>> ReadNotes(const std::filesystem::path& root,
                                                        std::span<const std::string> paths);

}  // namespace quill::noteindex
