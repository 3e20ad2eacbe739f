// What a quillmd run asks of its process: standard streams that pass bytes
// as they are, a closed pipe that ends the program quietly, and, for a large
// note, a heap fit for large trees.
#pragma once

#include <cstddef>

namespace quillmd {

// Call once, first thing in main.
//
// - Standard input and output are binary: a note's CR LF line ends reach
//   the parser, and the canonical form reaches its reader, unchanged (on
//   Windows the C runtime would otherwise translate them, and stop reading
//   at a Ctrl-Z byte).
// - SIGPIPE, where there is one, takes its default action even when the
//   parent left it ignored, so a reader that goes away ends the program
//   quietly.
void prepareProcess();

// Call with the size of each note read, before it is parsed. A large note's
// trees are many small nodes spread over tens of megabytes, and on 4 KiB
// pages it spends more time in page faults and TLB misses than in parsing.
// With glibc, the first note of a megabyte or more makes the heap grow in
// one large step, and the kernel is asked for huge pages on it, which it
// grants where transparent huge pages are on (on request or always). Small
// notes skip it: the set-up costs more than a short note's parse.
void prepareHeapFor(size_t bytes);

}  // namespace quillmd
