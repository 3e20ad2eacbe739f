// quillmd: the notes Markdown library from a shell.
#include <cstring>

#include "core/cmd/quillmd/process.h"
#include "core/cmd/quillmd/quillmd.h"
#include "quillmere/version.h"

namespace {

// main matches argv[1] against each name in this order, and usage lists the commands in the same
// order. Continuation lines in about carry six spaces to line up with describe's indentation.
const quillmd::command commands[] = {
    {"blocks", "[FILE]", "the block tree as JSON", "quillmd blocks note.md", quillmd::runBlocks},
    {"inlines", "[--cell] [FILE]", "the inline tree of the whole input as JSON",
     "printf '*a* [b](c)' | quillmd inlines", quillmd::runInlines},
    {"canon", "[--cell] [FILE]", "the canonical form of the input as inline text",
     "printf '_a_' | quillmd canon", quillmd::runCanon},
    {"dump", "[--cell] [FILE]", "the structural dump of the input's inline tree",
     "printf '_a_' | quillmd dump", quillmd::runDump},
    {"stats", "[FILE]", "node counts of a full parse as JSON", "quillmd stats note.md",
     quillmd::runStats},
    {"parse", "[FILE]", "the block tree with the inline trees attached, as JSON",
     "quillmd parse note.md", quillmd::runParse},
    {"fmt", "[-w|-l|-d] [-j N] [--ext LIST] [FILE|FOLDER...]",
     "notes in canonical form; -w rewrites files that change, -l (--check) names them,\n"
     "      -d (--diff) shows the change as a unified diff. A FOLDER stands for the\n"
     "      *.md and *.markdown files below it (--ext md,txt adds more), hidden\n"
     "      folders and what .gitignore and .quillmdignore files name left out.\n"
     "      Files are formatted on every processor (-j N: on N).",
     "quillmd fmt -w notes/", quillmd::runFmt},
    {"html",
     "[--unsafe|--escape-html] [--id-prefix P] [--page] [FILE...]",
     "the note as HTML, raw HTML sanitised (--unsafe: kept as typed, --escape-html: shown as\n"
     "      text); each heading's id is its anchor. --id-prefix P: every id and link within\n"
     "      the note gets P first (letters, digits, - and _), raw HTML keeps ids and names\n"
     "      only so. --page: a whole document with a built-in style sheet (light and dark);\n"
     "      with it --css URL links one instead (http:, https: or relative) and\n"
     "      --title TEXT replaces the first heading's text as the title.",
     "quillmd html --page --id-prefix note- note.md > note.html", quillmd::runHTML},
    {"check", "[--json] [PATH...]",
     "the links between notes that go nowhere: a missing file or folder, an anchor\n"
     "      no heading gives, a footnote without a definition or defined twice, as\n"
     "      PATH:LINE:COL: message (--json: {\"findings\":[{path,line,column,message}]}).\n"
     "      Folders are walked as by fmt (default: the current folder) and are each a\n"
     "      workspace root (a link's leading / starts there); a file joins its folder's.\n"
     "      Status 1 when anything was found.",
     "quillmd check notes/", quillmd::runCheck},
    {"lsp", "[--stdio]",
     "the language server for editors, on standard input and output: the workspace\n"
     "      folders the editor names are walked as by fmt; it offers symbols, folding,\n"
     "      formatting, links, rename, completion and check's findings as diagnostics.\n"
     "      Status 0 after shutdown then exit. doc/lsp.md tells how editors start it.",
     "nvim: vim.lsp.start({name = 'quillmd', cmd = {'quillmd', 'lsp'}})", quillmd::runLsp},
};

// Prints one entry as three lines: name and synopsis, then the about text indented six spaces,
// then the example after "e.g.".
void describe(std::FILE* f, const quillmd::command& c) {
  std::fprintf(f, "  quillmd %s %s\n      %s\n      e.g. %s\n", c.name, c.synopsis, c.about,
               c.example);
}

// With msg, it writes to err and returns 2, and out is never flushed through finishOutput. Without
// msg, it prints the full list on out and returns 0, which callers pass through finishOutput.
int usage(const quillmd::io& s, const char* msg) {
  if (msg) {
    std::fprintf(s.err, "quillmd: %s (quillmd --help lists the commands)\n", msg);
    return 2;
  }
  std::fprintf(s.out, "usage:\n");
  for (const auto& c : commands) describe(s.out, c);
  std::fprintf(s.out,
               "Without FILE a command reads standard input (fmt and html also read \"-\");\n"
               "check without PATH reads the current folder.\n");
  return 0;
}

// strcmp returns 0 on a match, hence the negation; only the exact words "-h" and "--help" count.
bool isHelp(const char* word) { return !std::strcmp(word, "-h") || !std::strcmp(word, "--help"); }

}  // namespace

int main(int argc, char** argv) {
  quillmd::prepareProcess();
  quillmd::io s{stdin, stdout, stderr};
  // With no command word at all, it prints the message and returns status 2.
  if (argc < 2) return usage(s, "missing command");
  if (!std::strcmp(argv[1], "help") || isHelp(argv[1]))
    return quillmd::finishOutput(s, usage(s, nullptr));
  if (!std::strcmp(argv[1], "--version")) {
    // version is sized text rather than a C string, so it is printed through %.*s with its length.
    std::fprintf(s.out, "quillmd %.*s\n", int(quill::version.size()), quill::version.data());
    return quillmd::finishOutput(s, 0);
  }
  for (const auto& c : commands) {
    // A nonzero strcmp means this entry's name differs, so the loop moves on.
    if (std::strcmp(argv[1], c.name)) continue;
    // The words after the command name are copied into strings for the handler.
    std::vector<std::string> words(argv + 2, argv + argc);
    // A -h or --help anywhere before a "--" prints only this command's entry instead of running
    // it. Words after "--" reach the handler untouched.
    for (const std::string& w : words) {
      if (w == "--") break;
      if (isHelp(w.c_str())) {
        std::fprintf(s.out, "usage:\n");
        describe(s.out, c);
        return quillmd::finishOutput(s, 0);
      }
    }
    // The handler's status goes through finishOutput, so a failed write to out still ends with
    // status 1.
    return quillmd::finishOutput(s, c.run(words, s));
  }
  // Reached only when no name matched. The temporary string lives until the end of the full
  // expression, which covers usage's use of c_str.
  return usage(s, (std::string("unknown command ") + argv[1]).c_str());
}
