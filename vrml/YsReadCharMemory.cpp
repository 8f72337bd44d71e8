#include "YsReadCharMemory.h"

#include <algorithm>
#include <cstring>

void YsReadCharMemory::SetBytes(std::string_view bytes) {
    Reset();
    bytes_ = bytes;
    next_ = 0;
    // The copy is the reader's own buffer: load it now, while the caller's bytes live.
    Load();
    bytes_ = {};
}

std::size_t YsReadCharMemory::Read(void* place, std::size_t n) {
    const std::size_t count = std::min(n, bytes_.size() - next_);
    if (count > 0) std::memcpy(place, bytes_.data() + next_, count);
    next_ += count;
    return count;
}
