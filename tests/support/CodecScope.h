// A codec of the test's own for tests that write or read records, and the three
// encodings they run through.
#pragma once

#include "znStr.h"

class CodecScope {
  public:
    CodecScope() : old_(zn_Str) { zn_Str = &codec_; }
    ~CodecScope() { zn_Str = old_; }
    znStr& Codec() { return codec_; }

  private:
    znStr codec_;
    znStr* old_;
};

struct Encoding {
    const char* name;
    int text;
    int swap;
};
inline constexpr Encoding kEncodings[] = {
    {"text", 1, 1},
    {"binary, flag 1", 0, 1},
    {"binary, flag 0", 0, 0},
};
