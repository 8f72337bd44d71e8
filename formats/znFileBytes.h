// A document file read whole into memory for its parser, plain or gzip alike. Readers
// parse from memory: nothing is decompressed into a temporary file, and a name that is not
// plain ASCII needs no copy.
//
// Only regular files are read: a device (/dev/zero), a FIFO, a socket or a folder is
// refused before anything is read from it. A file, or the text of its gzip members, larger
// than the limit is refused before it is held whole, so a small crafted member cannot
// take more of the process's memory than the limit (znCompressor::Inflate).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class znError;

// The file's text. plainOut, when given, becomes 1 for a plain file and 0 for a gzip one.
// znErrFileNoOpen when path names nothing readable or no regular file; znErrFileNoRead
// when it cannot be read, its gzip member is corrupt or cut short, or over the limit;
// znErrNoMemory when the text does not fit in memory.
std::vector<char> znReadFileBytes(const char* path, int* plainOut);
// Why znReadFileBytes refused the file, in words for its user; empty for an error it did
// not throw.
std::string znFileBytesReason(const znError& error);

// The largest text, in bytes, that znReadFileBytes holds and znCompressor::DecompressFile
// writes: 1 GiB unless changed. Tests lower it to reach the limit with small files.
std::size_t znFileBytesLimit();
void znSetFileBytesLimit(std::size_t bytes);
