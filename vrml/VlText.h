// Text helpers of the library: comparing, upper-casing and finding texts, event names, and
// the integer readings of tokens, and a file's text as a message quotes it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Compares two texts as unsigned bytes with the ASCII letters A to Z taken as a to z, in
// place and at any length: -1, 0 or 1.
int VlCompareNoCase(std::string_view a, std::string_view b);

// Copies source into destination with the letters a to z turned into A to Z and a NUL
// after them; destination needs the source's length plus one. Returns destination, or
// null when either is null.
char* VlStrUpper(char* destination, const char* source);
// The same into a string of any length.
std::string VlStrUpper(std::string_view source);

// The position of the first entry of a null-terminated table that equals text exactly, or
// -1; a null text finds nothing.
int VlFindString(const char* text, const char* const* table);

// Event names meet under the member's bare name: in place, a name that begins with "set_"
// loses those four characters; otherwise one that ends with "_changed" loses those eight.
// Only one rule applies. Returns 0; a null name is left alone.
int VlNormalizeEventName(char* name);
// The same on a string.
void VlNormalizeEventName(std::string* name);

// A signed integer from a token's text: one leading '+' or '-', then "0x" and hexadecimal
// digits (any other character shifts in a zero digit, the value wrapping in 32 bits), or
// else decimal digits up to the first other character, saturating at the int range. A '-'
// negates. A null text or one that is no number gives 0.
int VlAtoi(const char* text);

// An unsigned value from a pixel token, returned as int: "0x" and hexadecimal digits as
// VlAtoi's, or else every character taken as a decimal digit (its code minus that of
// '0'), unchecked, wrapping in 32 bits. A null text gives 0.
int VlAtou(const char* text);

// Appends text between double quotes as VRML97 reads it back: a '"' that no backslash
// escapes gets one, and so does an odd run of backslashes at the end. With ownQuotes, a
// text that is already in quotes (an unescaped '"' at either end) keeps them as its own.
// With shiftJis, the text is read back as Shift_JIS, where a byte of 128 or more takes the
// byte after it along: such a pair is one character, never a quote or a backslash, and a
// lone such byte at the end (which would take the closing quote along) is left out.
void VlAppendQuoted(std::string* out, std::string_view text, bool ownQuotes,
                    bool shiftJis = false);

// A piece of a file's text as a message quotes it, to go between quote marks: its first
// kVlQuoteMost characters, and "..." after them when there were more, so that a quote stays
// a few words whatever the file holds. Valid UTF-8 is kept as it is (Japanese names read);
// a control character, a byte that is no part of valid UTF-8, a line separator and a quote
// mark (' or ") are shown as \xNN for each byte, so that a quote is one printable line and
// never ends before its closing mark. An escape counts as the four characters it shows.
inline constexpr std::size_t kVlQuoteMost = 40;
std::string VlQuoteText(std::string_view text);

// The length of the character at text[i]: 2 for a byte of 128 or more followed by another
// byte when shiftJis, else 1.
inline std::size_t VlCharLength(std::string_view text, std::size_t i, bool shiftJis) {
    return shiftJis && static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size() ? 2 : 1;
}
