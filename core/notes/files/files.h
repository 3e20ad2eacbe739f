// Notes as files, for the programs that take a folder of them at once
// (`quillmd fmt`, a workspace index): which files a folder holds as notes,
// the bytes of one read whole, and work on many notes spread over threads
// with the results handed back in the order of the notes.
//
//   std::vector<quill::files::walkEntry> notes = quill::files::expandPaths({"notes/"}, {});
//   quill::files::inOrder<std::string>(
//       notes.size(), 2,
//       [&](size_t i) { return summary(notes[i]); },                 // on any thread
//       [&](size_t, std::string s) { std::fputs(s.c_str(), out); });  // in order
//
// or, so that the work begins with the first notes while the walk lists the
// folders after them:
//
//   quill::files::inOrderAsFound<quill::files::walkEntry, std::string>(
//       2,
//       [&](const auto& found) { quill::files::walkPaths({"notes/"}, {}, found); },
//       [&](const quill::files::walkEntry& e) { return summary(e); },      // on any thread
//       [&](quill::files::walkEntry, std::string s) { std::fputs(s.c_str(), out); });
//
// Nothing here throws for a file that cannot be read or a folder that cannot
// be listed: those become values (an error entry, an error result) that the
// caller reports where they stand.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quill::files {

// The walk
// --------
//
// One place in a walk's result: a file to read, or, with error set, a path
// the walk could not enter and why (strerror-style text, "Permission
// denied"). The caller reports errors where they stand in the order.
struct walkEntry {
  std::string path;
  std::string error;
};

// The files that command-line arguments stand for, in order.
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

// The same walk, entry by entry: found(entry) is called for each entry of
// expandPaths(args, exts), in that order, as soon as the walk reaches it,
// before it lists any folder that comes after the entry. A folder of
// thousands of notes thus costs the first note its own folder's listing,
// not the whole tree's.
void walkPaths(const std::vector<std::string>& args, std::span<const std::string> exts,
               const std::function<void(walkEntry)>& found);

// Reading
// -------
//
// Replaces text with the bytes of the file at path; the error says why not
// (strerror-style text). Made for many small files on several threads: the
// file is opened, its size asked of the open file, and read in one call
// where it is a regular file (a file that grows meanwhile, a pipe or a
// device is read to its end), into text's own room, so a caller that passes
// the same string for file after file allocates only when a file is larger
// than any before it. A folder is an error ("Is a directory").
std::expected<void, std::string> readFile(const std::string& path, std::string& text);

// Work in order
// -------------
//
// Runs work(0) to work(n - 1) on up to `jobs` threads, the calling thread
// among them, and hands each result to emit, on the calling thread, in the
// order of i; emit(i, ...) runs once work(i) and every emit before it are
// done. A thread takes up to
// batchMost indexes at a time (fewer when n is small beside jobs, so that
// the threads finish together), so a list of many small pieces of work
// costs few hand-overs; and at most heldMost(jobs) pieces are handed out and
// not yet emitted at any time, so the results held at once are few however
// large n is. With one job, or one piece of work, everything runs on the
// calling thread, each work(i) followed by its emit(i).
//
// work must be safe to call from several threads at once for different i;
// it and emit must not throw.
template <class Result>
void inOrder(size_t n, unsigned jobs, const std::function<Result(size_t i)>& work,
             const std::function<void(size_t i, Result r)>& emit);

inline constexpr size_t batchMost = 16;

// The most pieces of work handed out and not yet emitted at any time: a
// batch for emit to wait on, and two more for each thread.
constexpr size_t heldMost(unsigned jobs) {
  return (2 * size_t{jobs > 1 ? jobs : 1} + 1) * batchMost;
}

// What inOrder is made of: work(i) keeps its own result, emit(i) takes it.
// The same order, threads and bounds.
void runInOrder(size_t n, unsigned jobs, const std::function<void(size_t i)>& work,
                const std::function<void(size_t i)>& emit);

// Work in order on a list still being found
// -----------------------------------------
//
// inOrder for items that find hands over one at a time, found(item), as it
// comes to them (the entries of walkPaths): find runs on the calling thread,
// and the other threads begin work on the first items while it goes on.
// emit(item, result) runs on the calling thread, in the order of found, and
// may run within a call of found: found hands the items over in batches,
// emits what is ready when it does, and, once heldMost(jobs) items are
// found and not yet emitted, works and emits on the calling thread before it
// returns, so that no more are ever held. Batches are sized as inOrder sizes
// them, by the number of items found so far, so a short list too is spread
// over the threads; threads are started only once there are batches for
// them. With one job everything runs within found, each work followed by its
// emit.
//
// work must be safe to call from several threads at once for different
// items; find, work and emit must not throw.
template <class Item, class Result>
void inOrderAsFound(unsigned jobs,
                    const std::function<void(const std::function<void(Item)>& found)>& find,
                    const std::function<Result(const Item& item)>& work,
                    const std::function<void(Item item, Result r)>& emit);

// What inOrderAsFound is made of: the caller keeps the items; found() says
// that item number i (counting the calls of found before) is kept, and when
// found returns, item number i + 1 - heldMost(jobs) has been emitted, so the
// caller may keep the items in heldMost(jobs) places, item i at i %
// heldMost(jobs). work(i) keeps its own result, emit(i) takes it.
void runInOrderAsFound(unsigned jobs,
                       const std::function<void(const std::function<void()>& found)>& find,
                       const std::function<void(size_t i)>& work,
                       const std::function<void(size_t i)>& emit);

template <class Result>
void inOrder(size_t n, unsigned jobs, const std::function<Result(size_t i)>& work,
             const std::function<void(size_t i, Result r)>& emit) {
  // Each slot is written by one worker and read by emit after the pool
  // has said it is done, so the slots need no lock of their own.
  std::vector<std::optional<Result>> done(n);
  runInOrder(
      n, jobs, [&](size_t i) { done[i].emplace(work(i)); },
      [&](size_t i) {
        emit(i, std::move(*done[i]));
        done[i].reset();
      });
}

template <class Item, class Result>
void inOrderAsFound(unsigned jobs,
                    const std::function<void(const std::function<void(Item)>& found)>& find,
                    const std::function<Result(const Item& item)>& work,
                    const std::function<void(Item item, Result r)>& emit) {
  // As in inOrder, a place is written by one thread and read by another
  // only across the pool's own hand-overs. An item's place is free again once
  // it is emitted, and runInOrderAsFound's bound says it is before the place
  // comes round again.
  const size_t places = heldMost(jobs);
  std::vector<std::optional<Item>> items(places);
  std::vector<std::optional<Result>> done(places);
  size_t kept = 0;
  runInOrderAsFound(
      jobs,
      [&](const std::function<void()>& found) {
        find([&](Item item) {
          items[kept++ % places].emplace(std::move(item));
          found();
        });
      },
      [&](size_t i) { done[i % places].emplace(work(*items[i % places])); },
      [&](size_t i) {
        emit(std::move(*items[i % places]), std::move(*done[i % places]));
        items[i % places].reset();
        done[i % places].reset();
      });
}

}  // namespace quill::files
