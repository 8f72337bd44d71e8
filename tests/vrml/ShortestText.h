// What a number written with "as few digits as give it back" must be, for the tests of
// both number writers (VRML97 floats, KWF3 doubles). Header only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace shortest {

// The significant digits of a number's text: those of its mantissa, leading zeros left out.
inline int SignificantDigits(std::string_view text) {
    int digits = 0;
    bool leading = true;
    for (const char c : text) {
        if (c == 'e') break;
        if (c < '0' || c > '9') continue;
        leading = leading && c == '0';
        if (!leading) ++digits;
    }
    return std::max(digits, 1);
}

// value as printf's "%.<digits>g" writes it in the "C" locale.
inline std::string FormattedG(double value, int digits) {
    char buffer[48];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return std::string(buffer, written.ptr);
}

// Expects text, written for value, to read back as value (readsBack(text) says whether it
// does), to be the "%.<least>g" text wherever that reads back (as files were written
// before), and otherwise the "%.<n>g" text of its own n digits, one fewer not reading back.
template <class ReadsBack>
void ExpectShortest(const std::string& text, double value, int least, ReadsBack readsBack) {
    ASSERT_TRUE(readsBack(text)) << text;
    const std::string fewest = FormattedG(value, least);
    if (readsBack(fewest)) {
        ASSERT_EQ(text, fewest);
        return;
    }
    const int digits = SignificantDigits(text);
    ASSERT_EQ(text, FormattedG(value, digits));
    ASSERT_FALSE(readsBack(FormattedG(value, digits - 1))) << text;
}

}  // namespace shortest
