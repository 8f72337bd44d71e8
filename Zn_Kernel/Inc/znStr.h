// The stream codec: encodes and decodes the fields of kernel records.
//
// A record is a run of fields written one after the other into a caller's buffer. The
// codec writes or reads one run of values of one field type at a time and reports how
// many bytes it produced or consumed; the record's owner decides the order of the fields
// and any separators between them. Callers advance by the returned count and stop (or
// throw) when it is 0.
//
// Two encodings:
// - text (human readable): numbers as "\t%d" and "\t%.15e" fields, vectors as three
//   doubles, matrices as four rows of four doubles each ending in "\n" and then the
//   packed flags as an int; consecutive vectors and matrices are separated by "\n".
//   Tokens and raw bytes go as they are; any other field code writes Base64 lines and a
//   zero byte. Number text never follows the process locale.
// - binary: fixed widths, little-endian while the byte-order flag is 1 (the default)
//   and byte-reversed while it is 0; tokens and raw bytes are padded with zero bytes to
//   a multiple of 4.
//
// A text number is read up to the next white space, which must lie inside the buffer:
// the record's owner ends every record with a separator. Numbers that do not convert,
// that are not finite or ints outside 32 bits throw znErrInvFormat ("znStr", 313 int,
// 338 double, 371 vector, 414 matrix). Writing a token that begins with white space
// throws znErrInvFormat ("znStr", 543), and so does writing a number that is not finite
// ("znStr", 548): no reader would take it back. A buffer too small (writing) or a record
// that ends early (reading) gives 0 and no exception. Nothing reads or writes outside the
// given length or capacity.
#pragma once

#include <cstdint>

class znStr {
  public:
    // Field codes. The count of a run is the number of values for the numeric codes and
    // the number of characters or bytes for the others.
    static constexpr int kToken = 0;   // a fixed number of characters (record names)
    static constexpr int kInt = 1;     // int32_t
    static constexpr int kDouble = 2;  // double
    static constexpr int kVector = 3;  // znVector
    static constexpr int kMatrix = 4;  // znMatrix
    static constexpr int kRaw = -1;    // bytes as they are
    static constexpr int kBase64 = 5;  // bytes; any code not listed above behaves alike

    // Bytes taken by one value in binary mode.
    static constexpr int kMatrixBytes = 132;

    znStr() = default;

    // Writes count values of the field code from values into buf (capacity cap bytes).
    // text non-zero selects text mode. Returns the number of bytes written, 0 when count
    // <= 0 or the capacity does not suffice. Text mode first fills the whole capacity
    // with zero bytes, so the text is always followed by zeros and a failed write leaves
    // the capacity all zero. Base64 counts its final zero byte as written.
    int Write(int text, char* buf, int cap, int code, int count, const void* values) const;
    // A token of tagChars characters and then count ints, as two Writes one after the
    // other give them, in one call: the form of most history records. Returns the bytes
    // written, 0 when they do not fit.
    int WriteTaggedInts(int text, char* buf, int cap, const char* tag, int tagChars,
                        const std::int32_t* values, int count) const;

    // Reads count values of the field code from buf (len bytes) into values. Returns the
    // number of bytes consumed, 0 when count <= 0 or the buffer ends before the run is
    // complete. Text numbers stop at the white space after the last value, which the
    // next run skips.
    int Read(int text, const char* buf, int len, int code, int count, void* values) const;

    // The byte-order flag: non-zero little-endian, 0 byte-reversed.
    int GetSwap() const { return swap_; }
    // Sets the flag and returns the previous one.
    int SetSwap(int flag) {
        const int old = swap_;
        swap_ = flag;
        return old;
    }

    // Holds a byte-order flag for the duration of one file read or write and restores
    // the previous flag however the scope is left.
    class SwapScope {
      public:
        SwapScope(znStr& str, int flag) : str_(str), old_(str.SetSwap(flag)) {}
        ~SwapScope() { str_.SetSwap(old_); }
        SwapScope(const SwapScope&) = delete;
        SwapScope& operator=(const SwapScope&) = delete;

      private:
        znStr& str_;
        int old_;
    };

    // Size in bytes of the Base64 text of n bytes: the characters, a line feed after
    // every 72 characters and after a last partial line, and the closing zero byte.
    // 0 for n <= 0.
    static std::int64_t Base64Size(std::int64_t n);

  private:
    int swap_ = 1;
};

// The world's codec; null until the world publishes it.
extern znStr* zn_Str;
