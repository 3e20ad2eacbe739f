// What a quillmd run asks of its process: standard streams that pass bytes
// as they are, and a closed pipe that ends the program quietly.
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
void prepareProcess();

}  // namespace quillmd
