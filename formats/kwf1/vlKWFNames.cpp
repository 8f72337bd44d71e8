// DEF names of KWF version 1 material nodes.
#include "vlKWFNames.h"

namespace vlkwf {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes no identifier holds anywhere, and those it may not begin with.
bool ForbiddenAnywhere(unsigned char c) {
    if (c <= 0x20 || c == 0x7f) return true;
    switch (c) {
        case '"':
        case '#':
        case '\'':
        case ',':
        case '.':
        case '[':
        case '\\':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return false;
    }
}

bool ForbiddenFirst(unsigned char c) {
    return ForbiddenAnywhere(c) || IsDigit(static_cast<char>(c)) || c == '+' || c == '-';
}

}  // namespace

bool ReadsAsInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    return i < text.size() && IsDigit(text[i]);
}

std::string ToIdentifier(std::string_view text, std::size_t max) {
    std::size_t length = text.size();
    if (length > max) {
        length = max;
        // Back to the start of the character the cut falls in.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::string out(text.substr(0, length));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (i == 0 ? ForbiddenFirst(c) : ForbiddenAnywhere(c)) out[i] = '_';
    }
    return out;
}

std::string MaterialLabel(const std::string& name, int index, bool withSwitch,
                          const std::unordered_set<std::string>& taken) {
    const std::string own = std::to_string(index);
    if (!withSwitch) {
        if (name.empty() || ReadsAsInteger(name)) return {};
        std::string label = ToIdentifier(name);
        // Each try makes the suffix longer, so that a cut name cannot come back.
        for (std::string suffix = "_" + own; taken.count(label) != 0; suffix += "_" + own) {
            if (suffix.size() >= kMaxLabel) return {};
            label = ToIdentifier(name, kMaxLabel - suffix.size()) + suffix;
        }
        return label;
    }
    std::string label;
    if (name == kDefaultMaterial) {
        label = name;
    } else {
        const std::string_view prefix = kMaterialPrefix;
        const bool prefixed = name.compare(0, prefix.size(), prefix) == 0;
        const std::string full = prefixed ? name : std::string(prefix) + name;
        const std::string_view rest = std::string_view(full).substr(prefix.size());
        label = ToIdentifier(full);
        if (rest.empty() || ReadsAsInteger(rest) || label == kDefaultMaterial)
            label = std::string(prefix) + own;
    }
    if (taken.count(label) != 0) label = std::string(kMaterialPrefix) + own;
    return label;
}

}  // namespace vlkwf
