// Field-by-field encoding of records through the world's codec: the pieces that every
// record's Write and FromStream put together. Private to the records' sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "znStr.h"

class znVector;
class znMatrix;

// The world's codec. Throws znErrInvWorld ("znOpData") while no world is open.
znStr& znOpCodec();

// Collects the encoding of one record in a work buffer of a fixed capacity, which the
// record computes from its longest text form. Every piece must fit: a piece that does not
// is a sizing fault of the record and throws znErrOverflow rather than truncating.
class znOpWriter {
  public:
    // Throws znErrNoMemory ("znOpData") when the work buffer cannot be had.
    znOpWriter(int text, std::size_t capacity);
    // Writes into the caller's buffer of capacity bytes instead; Finish is then not used.
    znOpWriter(int text, char* buffer, int capacity) : text_(text), buf_(buffer), cap_(capacity) {}

    // The 7 tag characters (binary mode: and one zero byte).
    void Tag(const char* tag);
    void Ints(const std::int32_t* values, int n);
    void Doubles(const double* values, int n);
    void Vectors(const znVector* values, int n);
    void Matrices(const znMatrix* values, int n);
    // An attribute name: in text mode a tab, then exactly 15 characters with the name's
    // trailing zeros turned into blanks; in binary mode 15 characters and one zero byte.
    void AttrName(const char* name);
    // One line feed in text mode; nothing in binary mode.
    void TextNewline();
    // Bytes as they are, such as the record of an embedded value.
    void Bytes(const char* bytes, int n);

    // A new buffer holding exactly the bytes collected; length receives their number.
    std::unique_ptr<char[]> Finish(int& length);
    // The bytes collected so far.
    int Length() const { return pos_; }

  private:
    void Field(int code, int count, const void* values);

    int text_;
    std::unique_ptr<char[]> owned_;
    char* buf_;
    int cap_;
    int pos_ = 0;
};

// Walks the bytes of one record. Each read returns the bytes it took, 0 when the field
// is not complete in what is left; the position advances only on success.
class znOpReader {
  public:
    znOpReader(int text, const char* buf, int length) : text_(text), buf_(buf), len_(length) {}

    int Ints(std::int32_t* values, int n) { return Field(znStr::kInt, n, values); }
    int Doubles(double* values, int n) { return Field(znStr::kDouble, n, values); }
    int Vectors(znVector* values, int n) { return Field(znStr::kVector, n, values); }
    int Matrices(znMatrix* values, int n) { return Field(znStr::kMatrix, n, values); }
    // An attribute name (15 characters; binary mode takes 16 bytes) into out[16]: zero
    // after the 15th character, trailing blanks turned into zeros.
    int AttrName(char* out);

    // What is left after the fields read so far.
    const char* Here() const { return buf_ + pos_; }
    int Left() const { return len_ - pos_; }
    int Pos() const { return pos_; }
    void Skip(int n) { pos_ += n; }

  private:
    int Field(int code, int count, void* values);

    int text_;
    const char* buf_;
    int len_;
    int pos_ = 0;
};
