// The heap as the benchmarks see it.
#pragma once

#include <malloc.h>

#include <climits>

namespace bench {

// The process keeps the heap it has grown, as a long modelling session does: blocks are
// neither mapped apart nor handed back to the system, so that every run after the first
// finds its memory in place and the figures are those of the kernel, not of the system's
// first touch of fresh pages.
inline void KeepHeap() {
    static const bool kept = [] {
        ::mallopt(M_MMAP_MAX, 0);
        ::mallopt(M_TRIM_THRESHOLD, INT_MAX);
        return true;
    }();
    (void)kept;
}

// Bytes the process holds from the heap, mapped blocks included.
inline double HeapBytes() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

}  // namespace bench
