// Counters come from the kernel's counter pool (a cache of 1024, no blocks), so
// the many short-lived arrays of the kernel share and release blocks without heap calls.
#include "znCounter.h"

#include "znMemory.h"

void* znCounter::Alloc() {
    return znCounterPool().Alloc(sizeof(znCounter));
}

void znCounter::Free(void* p) {
    znCounterPool().Free(p);
}

void znCounter::PoolStat() {
    znCounterPool().Flush();
}
