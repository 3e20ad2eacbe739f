// The notes a quillmd command line names: a FILE argument that is a folder
// stands for the Markdown files in it, found by a walk in a fixed order that
// leaves out hidden folders and what the tree's ignore files list, so that
// `quillmd fmt -w notes/` touches what a person would call "the notes" and
// does so the same way on every run.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace quillmd {

// One place in a walk's result: a file to read, or, with error set, a path
// the walk could not enter and why (strerror-style text, "Permission
// denied"). The caller reports errors where they stand in the order.
struct walkEntry {
  std::string path;
  std::string error;
};

// The files the arguments stand for, in order.
//
// An argument that is not a folder (a file, "-", a missing path) is passed
// through as given, even where an ignore file lists it: naming a file asks
// for it. A folder (a symbolic link given as an argument is followed) gives
// the files below it whose names end in ".md", ".markdown" or "." and one of
// exts ("txt", without the dot), in lexical order: the entries of each
// folder sorted by their bytes, files and folders together, each folder's
// contents in its place. Their paths are the argument, a '/' unless it ends
// in one, and the path below it with '/' between names.
//
// Below the argument the walk skips folders whose name begins with '.' and
// does not follow symbolic links to folders (a link to a file is a file).
// A .gitignore or .quillmdignore in the argument folder or any folder below
// it (none above it) names what to skip, with git's syntax and precedence:
// deeper files win, and in one folder .quillmdignore wins over .gitignore.
// A folder that cannot be listed, or an ignore file that cannot be read,
// becomes an error entry; the folder's contents are left out, since what
// they would be is unknown, and the walk goes on.
std::vector<walkEntry> expandPaths(const std::vector<std::string>& args,
                                   std::span<const std::string> exts);

}  // namespace quillmd
