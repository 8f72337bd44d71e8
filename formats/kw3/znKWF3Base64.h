// The BASE64 payloads of KWF3 Binary elements: the standard alphabet with "=" padding,
// written in lines of 72 characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace znKWF3 {

// Four characters for every three bytes, the last group padded; a line feed after every
// 72 characters and at the end, so the text always ends in one ("\n" for no bytes).
std::string EncodeBase64(const unsigned char* bytes, std::size_t length);

// The bytes of a payload. Only characters of the alphabet and "=" count: blanks, tabs,
// line ends and anything else are skipped wherever they stand. Each group of four gives
// three bytes, two when it ends in "=", one when it ends in "=="; characters after the
// last whole group give nothing. The result is never longer than three quarters of the
// text.
std::vector<unsigned char> DecodeBase64(std::u16string_view text);

}  // namespace znKWF3
