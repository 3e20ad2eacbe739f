// The heap of a quillmd run. A note's trees are many small nodes spread over
// tens of megabytes, and on 4 KiB pages a large note spends more time in page
// faults and TLB misses than in parsing.
#pragma once

namespace quillmd {

// Makes the heap grow in one large step and asks the kernel for huge pages
// on it, where it grants them (Linux with transparent huge pages on request
// or always); elsewhere nothing changes. Call once, first thing.
void askHugePages();

}  // namespace quillmd
