// Names of temporary files for the kernel's readers and writers, which decompress or
// convert into such files and compress files in place through them.
#pragma once

#include <climits>
#include <cstddef>

// The size of a buffer that holds any path the kernel makes.
constexpr std::size_t ZN_MAX_PATH = PATH_MAX;

// Creates a new, empty, uniquely named file whose name begins with prefix (callers pass
// "zn") in the temporary directory, or in the per-user scratch directory when the
// temporary directory is unusable, and writes its path into dst (at least ZN_MAX_PATH
// bytes). Returns dst, or null when no file could be made. Throws nothing. Creating the
// file, not only naming it, closes the window in which another process could take the
// name first.
char* znTempFileName(char* dst, const char* prefix);
