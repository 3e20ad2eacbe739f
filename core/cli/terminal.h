// Whether a stream is a terminal, and how wide. The progress line of
// `file send --wait` is drawn only on a terminal and cut to its width.
#pragma once

namespace cli {

// The width in columns of the terminal open on the file descriptor `fd`, or 0
// when `fd` is not a terminal. A terminal that does not tell its width counts
// as 80 columns.
int terminalColumns(int fd);

}  // namespace cli
