// The reader's limits, in one place: what a VRML97 text may hold before the reader cuts,
// stops or refuses it, and the block sizes its memory comes in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vl_limits {

// Buffer size for one word, its terminating NUL included: longer words and string
// contents arrive in pieces of at most kWordSize - 1 bytes.
inline constexpr std::size_t kWordSize = 256;

// Brackets, braces and strings nested deeper than this end the first pass with a syntax
// error instead of growing its stack without bound.
inline constexpr int kMaxNesting = 1000;

// Every block of the first pass's local heap holds at least this many bytes.
inline constexpr std::size_t kHeapBlockBytes = 65536;

// Tokens are stored in pages of this many, one page to a heap block.
inline constexpr std::uint32_t kTokensPerPage = 8192;

// Texts stay in the input buffer and tokens name them by 31-bit offsets: a larger input
// cannot be held and reads as out of memory.
inline constexpr std::size_t kMaxInputBytes = (std::size_t{1} << 31) - 2;

// Line numbers above this are kept as this number.
inline constexpr int kMaxLine = (1 << 29) - 1;

}  // namespace vl_limits
