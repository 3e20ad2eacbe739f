// Memory straight from the system, for the large pieces that the trees of a
// large note live in. On 4 KiB pages a tree of a few hundred megabytes costs
// more in page faults and TLB misses than in parsing; pieces taken here can
// be backed by 2 MiB pages instead, without asking anything of the process
// heap that the program around the library owns.
//
//   void* p = pages::take(8 << 20);  // 8 MiB, zero-filled
//   ...
//   pages::give(p, 8 << 20);
#pragma once

#include <cstddef>

namespace quill::markdown::pages {

// The size of a huge page where the system has them (2 MiB on x86-64 and on
// arm64 with 4 KiB pages).
constexpr size_t hugePage = size_t{2} << 20;

// A piece of bytes (more than 0) bytes, zero-filled; the system provides its
// pages as they are first touched, so room that stays unused costs nothing.
// On Linux a piece of hugePage bytes or more starts at a multiple of
// hugePage and is asked for as transparent huge pages, which the kernel
// grants where they are enabled (on request or always). Throws
// std::bad_alloc, as operator new does, when the system has no memory left.
void* take(size_t bytes);

// Hands back a piece that take gave, with the size asked for then.
void give(void* piece, size_t bytes) noexcept;

// Asks for huge pages under the whole huge pages within [memory, memory +
// bytes): memory taken elsewhere (a large string's buffer, just reserved)
// and not yet touched. Only a hint; does nothing where there are none.
void advise(void* memory, size_t bytes) noexcept;

}  // namespace quill::markdown::pages
