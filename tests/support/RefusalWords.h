// Whether the reason of a refused read is told in words for its user: something is said,
// and neither a kernel error class ("znErrInvMatrix") nor a source unit with the line of a
// check (" at znMatrix 868") is part of the program's words. Lines of the file ("at line
// 12") are words, and what the reason quotes of the file ("tag 'X'", "\"1e999\" is not a
// finite number") is the file's, whatever it holds: it is judged only for being short and
// printable. Free of the test framework, so that the fuzz targets ask it too.
#pragma once

#include <cstddef>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace refusal {

// The most characters a quote of the file may show: the readers' cut (kVlQuoteMost, 40)
// and the "..." that marks it.
inline constexpr std::size_t kQuoteMost = 43;

namespace detail {

inline bool WordByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

// The length of the valid UTF-8 character at text[i], 0 when none begins there.
inline std::size_t CharLength(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                    : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    unsigned value = length == 1 ? c : c & (0xFFu >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        value = value << 6 | (next & 0x3F);
    }
    const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return 0;
    // Controls, C0 and C1, and DEL are no text to show.
    if (value < 0x20 || (value >= 0x7F && value < 0xA0)) return 0;
    return length;
}

}  // namespace detail

// The reason split into the program's words and the file's quotes: a quote runs between
// double quotes, or between apostrophes that stand outside words ("tag 'X'", not
// "document's"); an unclosed one runs to the end. quotes (when given) gets each quote's
// text, the skeleton is returned.
inline std::string Skeleton(std::string_view reason, std::vector<std::string>* quotes = nullptr) {
    std::string skeleton;
    std::size_t i = 0;
    while (i < reason.size()) {
        const char c = reason[i];
        const bool opens =
            c == '"' || (c == '\'' && (i == 0 || !detail::WordByte(reason[i - 1])));
        if (!opens) {
            skeleton += c;
            ++i;
            continue;
        }
        std::size_t close = i + 1;
        while (close < reason.size() &&
               !(reason[close] == c &&
                 (c == '"' || close + 1 == reason.size() ||
                  !detail::WordByte(static_cast<unsigned char>(reason[close + 1])))))
            ++close;
        if (quotes != nullptr) quotes->emplace_back(reason.substr(i + 1, close - i - 1));
        skeleton += c;
        skeleton += c;
        i = close + 1;
    }
    return skeleton;
}

inline bool InWords(const std::string& reason) {
    // A unit name is one word with a capital after its first letter.
    static const std::regex unitAndLine(R"( at [A-Za-z]+[A-Z][A-Za-z0-9]* [0-9]+)");
    const std::string words = Skeleton(reason);
    return !reason.empty() && words.find("znErr") == std::string::npos &&
           !std::regex_search(words, unitAndLine);
}

// Whether the reason is one line of printable UTF-8 text whose quotes of the file show at
// most kQuoteMost characters each.
inline bool ShortAndPrintable(std::string_view reason) {
    for (std::size_t i = 0; i < reason.size();) {
        const std::size_t length = detail::CharLength(reason, i);
        if (length == 0) return false;
        i += length;
    }
    std::vector<std::string> quotes;
    Skeleton(reason, &quotes);
    for (const std::string& quote : quotes) {
        std::size_t shown = 0;
        for (const char c : quote)
            shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        if (shown > kQuoteMost) return false;
    }
    return true;
}

}  // namespace refusal
