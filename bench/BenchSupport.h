// What the benchmarks measure with: the time of the thread running the kernel and the heap.
#pragma once

#include <malloc.h>
#include <time.h>

#include <climits>

#include "znMemory.h"

namespace bench {

// Seconds of processor time the calling thread has used, in the kernel's system calls and
// page faults included. The kernel runs on one thread, and other work on a shared machine
// stretches the wall clock but not this.
inline double ThreadSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The process keeps the heap it has grown, as a long modelling session does: blocks are
// neither mapped apart nor handed back to the system, so that every run after the first
// finds its memory in place and the figures are those of the kernel, not of the system's
// first touch of fresh pages.
inline void KeepHeap() {
    static const bool kept = [] {
        ::mallopt(M_MMAP_MAX, 0);
        ::mallopt(M_TRIM_THRESHOLD, INT_MAX);
        znPoolKeepArena();
        return true;
    }();
    (void)kept;
}

// Bytes the process holds from the heap, mapped blocks and the pools' slabs included.
inline double HeapBytes() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd + znPoolArenaBytes());
}

}  // namespace bench
