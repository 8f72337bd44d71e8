// Text between the program and the files it exchanges. Inside the program text is UTF-8;
// the XML library hands over and takes UTF-16 (its XMLCh is char16_t); an XML document's
// bytes are in the encoding it declares, and a VRML97 file whose bytes are not valid UTF-8
// is read as Shift_JIS. The converters are ICU's, chosen by the encoding's name.
#pragma once

#include <string>
#include <string_view>

struct UConverter;

// One document encoding. Not shared between threads.
class znTextCodec {
  public:
    // The converter for an encoding name ("UTF-8", "Shift_JIS", "EUC-JP", ...); IsOpen
    // tells whether there is one.
    explicit znTextCodec(const char* encoding);
    ~znTextCodec();
    znTextCodec(const znTextCodec&) = delete;
    znTextCodec& operator=(const znTextCodec&) = delete;

    bool IsOpen() const { return converter_ != nullptr; }
    // The converter's own name ("ibm-943_P15A-2003" for Shift_JIS); empty when not open.
    const char* Name() const;

    // Appends text in the encoding. A character the encoding has no bytes for is written
    // as an XML character reference in hexadecimal ("&#xE9;"), which every XML reader
    // turns back into the character: nothing is lost or replaced.
    void Encode(std::u16string_view text, std::string& out);

    // Appends text in the encoding; false, with nothing appended, when the encoding has no
    // bytes for one of its characters.
    bool EncodeExact(std::u16string_view text, std::string& out);

    // Appends the text of bytes in the encoding; false, with nothing appended, for a
    // sequence the encoding does not define or one cut short at the end.
    bool Decode(std::string_view bytes, std::u16string& out);

  private:
    bool Convert(std::u16string_view text, std::string& out);

    UConverter* converter_ = nullptr;
};

// UTF-16 from text inside the program. Valid UTF-8 is taken as it is; anything else is
// a name from an older writer and is decoded as Shift_JIS, never dropped.
std::u16string znTextToUtf16(std::string_view text);

// UTF-8 from UTF-16; a lone surrogate becomes U+FFFD.
std::string znUtf16ToUtf8(std::u16string_view text);
