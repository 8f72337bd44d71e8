// Numbers in KWF3 documents: single values and short tuples in attributes, lists of ints
// and reals in attributes, and lists of 2- or 3-component vectors as an element's text.
//
// Writing, single precision (the default) gives about six significant digits: the fixed
// form for magnitudes from 0.0001 to 10000 (rounded up from a remainder above 4.99, not
// 5, as files have always been written), "%g" otherwise. Double precision gives the value
// exactly: "%.15g" where that reads back as the same double (as every file written in
// double precision before had it), else "%.16g", else "%.17g".
// Reading accepts both and whatever a decimal conversion accepts. Neither depends on the
// process locale.
//
// Reading rules: text that does not convert gives 0, and a token converts as far as it
// can ("1,2" as 1, "0x10" as 0); a leading "+" is allowed. A value that is not finite
// ("nan", "inf", "1e999") or an integer beyond 32 bits is a format error (znErrInvFormat).
// A list ends at its first token of 64 characters or more, keeping what was read before.
//
// The readers take the text as it comes: UTF-16 from the XML library, or UTF-8.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "znArray.h"
#include "znVector.h"

namespace znKWF3 {

// Room for any number FormatInt or FormatDouble writes, with the closing NUL, and for any
// vector FormatVector writes.
constexpr int kNumberChars = 32;
constexpr int kVectorChars = 3 * kNumberChars;

// ---- writing -------------------------------------------------------------------------

// Each writes NUL-terminated text into buffer and returns its length.
int FormatInt(char* buffer, int value);
int FormatDouble(char* buffer, double value, bool doublePrecision);
// Whether the single-precision text of value reads back as value itself.
bool SingleKeeps(double value);
// x, a blank and y, and for count 3 a blank and z.
int FormatVector(char* buffer, const znVector& vector, int count, bool doublePrecision);

// The values separated by single blanks; empty for no values.
std::string IntListText(std::span<const int> values);
std::string DoubleListText(std::span<const double> values, bool doublePrecision);
// One vector a line, each line ending in a line feed, every one but the last after a
// comma; empty for no vectors.
std::string VectorListText(std::span<const znVector> vectors, int count, bool doublePrecision);

// ---- reading -------------------------------------------------------------------------

// The whole text as one number, after leading white space.
double ParseDouble(std::u16string_view text);
double ParseDouble(std::string_view text);

// The first two, three or four numbers of text, split at blanks, double quotes, commas,
// tabs and line ends; a number the text does not hold reads 0.
void ParseDouble2(std::u16string_view text, double& a, double& b);
void ParseDouble3(std::u16string_view text, double& a, double& b, double& c);
void ParseDouble4(std::u16string_view text, double& a, double& b, double& c, double& d);
void ParseDouble2(std::string_view text, double& a, double& b);
void ParseDouble3(std::string_view text, double& a, double& b, double& c);
void ParseDouble4(std::string_view text, double& a, double& b, double& c, double& d);

// Replaces vectors with the vectors of count (2 or 3) components in text, split at
// blanks, tabs, line ends and commas; a vector of two has z 0. A vector the text does
// not complete is dropped.
void ParseVectorList(std::u16string_view text, znArray<znVector>& vectors, int count);
void ParseVectorList(std::string_view text, znArray<znVector>& vectors, int count);

// The numbers of text, split at blanks, tabs and line ends (not at commas): appended to
// values when it is given, else stored into buffer until max are there. The number of
// values read.
int ReadIntList(std::u16string_view text, znArray<int>* values, int* buffer, int max);
int ReadIntList(std::string_view text, znArray<int>* values, int* buffer, int max);
int ReadDoubleList(std::u16string_view text, znArray<double>* values, double* buffer, int max);
int ReadDoubleList(std::string_view text, znArray<double>* values, double* buffer, int max);

}  // namespace znKWF3
