// Preconditions of the kernel headers. In debug builds a violated precondition prints
// the expression, the header and the line and aborts; release builds compile the test
// out, because ending the process there would lose the user's work. Conditions that can
// come from a file or a user are checked with thrown znError leaves instead.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void znAssertFail(const char* expr, const char* header, int line) {
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expr, header, line);
    std::abort();
}

#ifdef NDEBUG
// The header and line are still named, unevaluated, so that constants kept only for
// them do not turn into unused-variable errors in release builds.
#define ZN_ASSERT(expr, header, line) \
    ((void)sizeof(!(expr)), (void)sizeof(header), (void)sizeof(line))
#else
#define ZN_ASSERT(expr, header, line) \
    ((expr) ? (void)0 : znAssertFail(#expr, header, line))
#endif
