// Numbers in VRML97 text, independent of the process's locale: a decimal comma locale
// neither changes what is read nor what is written.
#pragma once

#include <initializer_list>
#include <string>

// A 32-bit float from a token's text: one leading '+' is allowed, then a decimal number
// (the longest that parses: "2.5cm" reads 2.5). Text that is no number, a hexadecimal
// float, an infinity, a NaN and a value beyond the float range read as 0.
float VlStrToFloat(const char* text);

// Appends value as printf's "%.6g" writes it in the "C" locale.
void VlAppendG6(std::string* text, double value);
// Appends value as "%d".
void VlAppendInt(std::string* text, int value);
// Appends the numbers as "%.6g", separated by single blanks.
void VlAppendNumbers(std::string* text, std::initializer_list<float> numbers);
