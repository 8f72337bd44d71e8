#include "VlNumbers.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "VlToken.h"

namespace {

thread_local VlFloatWatch* t_watch = nullptr;
thread_local const char* t_node = nullptr;
thread_local const char* t_field = nullptr;

}  // namespace

float VlStrToFloat(const char* text) {
    if (text == nullptr) return 0.0f;
    if (*text == '+') ++text;
    float value = 0.0f;
    const std::from_chars_result read =
        std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
    if (read.ec != std::errc() || !std::isfinite(value)) return 0.0f;
    return value;
}

bool VlIsFloatBeyondRange(const char* text) {
    if (text == nullptr) return false;
    if (*text == '+') ++text;
    const char* const last = text + std::strlen(text);
    float value = 0.0f;
    const std::from_chars_result read =
        std::from_chars(text, last, value, std::chars_format::general);
    if (read.ec == std::errc::invalid_argument) return false;
    if (read.ec == std::errc()) return !std::isfinite(value);
    // Out of range: an overflow converts to an infinity, an underflow to zero or a
    // subnormal. The "C" locale keeps the conversion independent of the process's.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (c == static_cast<locale_t>(0)) return true;
    const std::string number(text, read.ptr);
    return !std::isfinite(strtof_l(number.c_str(), nullptr, c));
}

VlFloatWatch::VlFloatWatch(std::initializer_list<const char*> fields)
    : fields_(fields), outer_(t_watch) {
    t_watch = this;
}

VlFloatWatch::~VlFloatWatch() {
    t_watch = outer_;
}

void VlFloatWatch::NoteZero(const VlToken& token) {
    VlFloatWatch* watch = t_watch;
    if (watch == nullptr || watch->seen_ || !VlIsFloatBeyondRange(token.Text())) return;
    bool named = watch->fields_.empty();
    for (const char* field : watch->fields_)
        named = named || (t_field != nullptr && std::strcmp(field, t_field) == 0);
    if (!named) return;
    watch->seen_ = true;
    watch->first_.line = token.Line();
    watch->first_.node = t_node != nullptr ? t_node : "";
    watch->first_.field = t_field != nullptr ? t_field : "";
    watch->first_.text = token.Text();
}

VlFloatWatch::FieldScope::FieldScope(const char* node, const char* field)
    : node_(t_node), field_(t_field) {
    t_node = node;
    t_field = field;
}

VlFloatWatch::FieldScope::~FieldScope() {
    t_node = node_;
    t_field = field_;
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
