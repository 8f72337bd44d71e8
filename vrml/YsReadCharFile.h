// The character reader over a file.
#pragma once

#include <cstdio>

#include "YsReadChar.h"

class YsReadCharFile : public YsReadChar {
  public:
    YsReadCharFile() = default;
    ~YsReadCharFile() override;

    // Opens the named file for reading and forgets any earlier input; the handle, or
    // null when the path names no regular file that can be read (a folder, a device or a
    // pipe is refused without reading from it).
    std::FILE* Open(const char* path);
    // Closes an open file: fclose's result, or 0 when nothing was open.
    int Close();

    std::size_t Read(void* place, std::size_t n) override;
    std::size_t ExpectedSize() const override { return expected_; }
    const char* GetClassName() const override { return "YsReadCharFile"; }

  private:
    std::FILE* file_ = nullptr;
    std::size_t expected_ = 0;
};
