// Pieces of the commands' debug texts.
#pragma once

#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

class ktScene;

// The scene pointer in hexadecimal, as the debug texts show it.
inline std::string ktSceneText(const ktScene* scene) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*" PRIxPTR, static_cast<int>(2 * sizeof(void*)),
                  reinterpret_cast<std::uintptr_t>(scene));
    return text;
}

// The value with two decimals, at least four characters wide, whatever the locale.
inline std::string ktFixed2(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    std::string out(text, result.ec == std::errc() ? result.ptr : text);
    if (out.size() < 4) out.insert(0, 4 - out.size(), ' ');
    return out;
}
