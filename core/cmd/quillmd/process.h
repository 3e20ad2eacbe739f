// What a quillmd run asks of its process before it reads a note: standard
// streams that pass bytes as they are, a closed pipe that ends the program
// quietly, and a heap fit for large trees.
#pragma once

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
// - A note's trees are many small nodes spread over tens of megabytes, and
//   on 4 KiB pages a large note spends more time in page faults and TLB
//   misses than in parsing. With glibc the heap grows in one large step and
//   the kernel is asked for huge pages on it, which it grants where
//   transparent huge pages are on (on request or always).
void prepareProcess();

}  // namespace quillmd
