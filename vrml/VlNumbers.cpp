#include "VlNumbers.h"

#include <charconv>
#include <cmath>
#include <cstring>

float VlStrToFloat(const char* text) {
    if (text == nullptr) return 0.0f;
    if (*text == '+') ++text;
    float value = 0.0f;
    const std::from_chars_result read =
        std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
    if (read.ec != std::errc() || !std::isfinite(value)) return 0.0f;
    return value;
}

void VlAppendG6(std::string* text, double value) {
    char buffer[32];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    text->append(buffer, written.ptr);
}

void VlAppendInt(std::string* text, int value) {
    char buffer[16];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    text->append(buffer, written.ptr);
}

void VlAppendNumbers(std::string* text, std::initializer_list<float> numbers) {
    bool first = true;
    for (const float number : numbers) {
        if (!first) text->push_back(' ');
        first = false;
        VlAppendG6(text, number);
    }
}
