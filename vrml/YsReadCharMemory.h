// The character reader over bytes the caller holds (decompressed files, tests).
#pragma once

#include <string_view>

#include "YsReadChar.h"

class YsReadCharMemory : public YsReadChar {
  public:
    YsReadCharMemory() = default;
    // Reads a copy of bytes, which need not outlive the call.
    explicit YsReadCharMemory(std::string_view bytes) { SetBytes(bytes); }

    // Replaces the input by a copy of bytes and forgets the earlier one.
    void SetBytes(std::string_view bytes);

    std::size_t Read(void* place, std::size_t n) override;
    std::size_t ExpectedSize() const override { return bytes_.size(); }
    const char* GetClassName() const override { return "YsReadCharMemory"; }

  private:
    std::string_view bytes_;
    std::size_t next_ = 0;
};
