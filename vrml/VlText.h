// Text helpers of the library.
#pragma once

#include <string_view>

// Compares two texts as unsigned bytes with the ASCII letters A to Z taken as a to z, in
// place and at any length: -1, 0 or 1.
int VlCompareNoCase(std::string_view a, std::string_view b);
