// The character reader: holds the whole input and cuts it into character tokens for the
// word reader (YsReadWordFile.h).
//
// A character token is one byte below 128, or one of four pairs that count as one
// character: CR LF and LF CR (one line end each) and the escapes backslash backslash and
// backslash double quote, or one multi-byte character. Which bytes make a multi-byte
// character depends on the input: an input that is valid UTF-8 is read in UTF-8
// sequences; any other is read as Shift_JIS, where every byte of 128 or more takes the
// byte after it along (a lone last byte stays one token). Both rules keep a character's
// bytes together, so that a second byte that looks like a backslash, a quote or a brace
// never ends a word or starts an escape.
//
// The input is read whole on first use: the rule needs every byte, and the first pass
// leaves the words' texts in the input buffer instead of copying them.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <utility>

enum class YsEncoding {
    kUtf8,      // valid UTF-8 (plain ASCII included)
    kShiftJis,  // anything else, taken as Shift_JIS
};

// Bytes owned through malloc, with a NUL after the last one.
class YsBuffer {
  public:
    YsBuffer() = default;
    ~YsBuffer() { std::free(data_); }
    YsBuffer(YsBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    YsBuffer& operator=(YsBuffer&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }

    char* Data() const { return data_; }
    std::size_t Size() const { return size_; }

  private:
    friend class YsReadChar;
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

class YsReadChar {
  public:
    YsReadChar() = default;
    virtual ~YsReadChar() = default;
    YsReadChar(const YsReadChar&) = delete;
    YsReadChar& operator=(const YsReadChar&) = delete;

    // The byte source: up to n bytes into place, the number read; 0 at the end of the
    // input, and a read error looks the same. The base class has no bytes.
    virtual std::size_t Read(void* place, std::size_t n);
    // How many bytes the source will give as far as it knows, 0 when it cannot tell; it
    // only sizes the first buffer.
    virtual std::size_t ExpectedSize() const { return 0; }
    virtual const char* GetClassName() const { return "YsReadChar"; }

    // Reads the whole input on the first call; later calls do nothing. False when the
    // memory for it could not be had: what was read is dropped and the input is empty.
    bool Load();
    bool Loaded() const { return loaded_; }
    bool OutOfMemory() const { return outOfMemory_; }
    YsEncoding Encoding() const { return encoding_; }

    // The input, with a NUL after its last byte.
    char* Data() const { return buffer_.Data(); }
    std::size_t Size() const { return buffer_.Size(); }
    // The index of the next unread byte.
    std::size_t Position() const { return position_; }
    void SetPosition(std::size_t position) { position_ = position; }

    // The length of the character token at position (which is below Size()).
    std::size_t TokenLength(std::size_t position) const;

    // Hands the input over; the reader is then at the end of an empty input.
    YsBuffer TakeBuffer();

  protected:
    // Forgets the input, so that the next Load reads the source afresh.
    void Reset();

  private:
    YsBuffer buffer_;
    std::size_t position_ = 0;
    YsEncoding encoding_ = YsEncoding::kUtf8;
    bool loaded_ = false;
    bool outOfMemory_ = false;
};

// True when the bytes are valid UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing above U+10FFFF, no sequence cut short.
bool YsIsValidUtf8(const unsigned char* bytes, std::size_t n);

// True when the two bytes are one Shift_JIS character: a lead byte and a byte that may
// follow it. Half-width katakana and bytes no character starts with stand alone, so that
// they never take a closing quote or a delimiter along with them.
constexpr bool YsIsShiftJisPair(unsigned char lead, unsigned char trail) {
    const bool leads = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    const bool follows = trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
    return leads && follows;
}

inline std::size_t YsReadChar::TokenLength(std::size_t position) const {
    const auto* b = reinterpret_cast<const unsigned char*>(buffer_.Data());
    const unsigned char c = b[position];
    // The NUL after the input never matches the second byte of a pair.
    switch (c) {
        case '\r':
            return b[position + 1] == '\n' ? 2 : 1;
        case '\n':
            return b[position + 1] == '\r' ? 2 : 1;
        case '\\':
            return b[position + 1] == '\\' || b[position + 1] == '"' ? 2 : 1;
        default:
            break;
    }
    if (c < 0x80) return 1;
    const std::size_t left = buffer_.Size() - position;
    if (encoding_ == YsEncoding::kShiftJis)
        return left >= 2 && YsIsShiftJisPair(c, b[position + 1]) ? 2 : 1;
    // Valid UTF-8: the lead byte tells the length and the whole sequence is there.
    return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
}
