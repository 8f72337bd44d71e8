// Field-by-field writing and reading of the geometric data records through the world's
// codec. Internal to the geometry sources.
#pragma once

#include <cstring>
#include <memory>
#include <new>

#include "znAssert.h"
#include "znError.h"
#include "znStr.h"

namespace zn_geom {

// Formats one record into a scratch buffer of fixed capacity. The capacities leave room
// for the longest text of every field; should the codec refuse a field all the same,
// the record is not cut short silently but reported as the failed buffer it is.
class RecordWriter {
  public:
    RecordWriter(int text, int capacity, const char* unit, int failLine)
        : text_(text), cap_(capacity), unit_(unit), line_(failLine) {
        ZN_ASSERT(zn_Str != nullptr, "znGeomRecord", 25);
        buf_.reset(new (std::nothrow) char[static_cast<std::size_t>(capacity)]());
        if (!buf_) throw znErrNoMemory(unit_, line_);
    }

    // A separator character; text mode only.
    void Sep(char c) {
        if (!text_) return;
        if (pos_ >= cap_) throw znErrNoMemory(unit_, line_);
        buf_[pos_++] = c;
    }

    void Field(int code, int count, const void* values) {
        const int n = zn_Str->Write(text_, buf_.get() + pos_, cap_ - pos_, code, count, values);
        if (n <= 0) throw znErrNoMemory(unit_, line_);
        pos_ += n;
    }

    void Tag(const char* tag) { Field(znStr::kToken, 7, tag); }

    // The record in the scratch buffer; its length goes to length.
    std::unique_ptr<char[]> Take(int& length) {
        length = pos_;
        return std::move(buf_);
    }

    // The record in a new buffer of exactly its length.
    std::unique_ptr<char[]> TakeExact(int& length) {
        std::unique_ptr<char[]> out(
            new (std::nothrow) char[static_cast<std::size_t>(pos_ > 0 ? pos_ : 1)]);
        if (!out) throw znErrNoMemory(unit_, line_);
        std::memcpy(out.get(), buf_.get(), static_cast<std::size_t>(pos_));
        length = pos_;
        return out;
    }

  private:
    int text_;
    int cap_;
    const char* unit_;
    int line_;
    std::unique_ptr<char[]> buf_;
    int pos_ = 0;
};

// Reads the fields of one record in turn. A field that the buffer cannot complete stops
// the reading: every later field is skipped and Used() reports 0.
class RecordReader {
  public:
    RecordReader(int text, const char* buf, int len) : text_(text), buf_(buf), len_(len) {
        ZN_ASSERT(zn_Str != nullptr, "znGeomRecord", 75);
        ok_ = buf != nullptr && len > 0;
    }

    bool Field(int code, int count, void* values) {
        if (!ok_ || pos_ >= len_) return ok_ = false;
        const int n = zn_Str->Read(text_, buf_ + pos_, len_ - pos_, code, count, values);
        if (n <= 0) return ok_ = false;
        pos_ += n;
        return true;
    }

    // The 7-character record name; another name is a format error.
    bool Tag(const char* tag, const char* unit, int line) {
        char got[8] = {};
        if (!Field(znStr::kToken, 7, got)) return false;
        if (std::memcmp(got, tag, 7) != 0) throw znErrInvFormat(unit, line);
        return true;
    }

    // A space type, refused outside 0 to 2: shifted into the flag word it would reach
    // the mark and cache bits.
    bool SpaceType(int& spaceType, const char* unit, int line) {
        std::int32_t v = 0;
        if (!Field(znStr::kInt, 1, &v)) return false;
        if (v < 0 || v > 2) throw znErrInvFormat(unit, line);
        spaceType = v;
        return true;
    }

    bool Ok() const { return ok_; }
    int Used() const { return ok_ ? pos_ : 0; }

  private:
    int text_;
    const char* buf_;
    int len_;
    int pos_ = 0;
    bool ok_ = true;
};

}  // namespace zn_geom
