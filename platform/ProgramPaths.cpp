#include "ProgramPaths.h"

namespace platform {

std::string ProgramDirectoryOf(std::string_view executablePath) {
    const auto slash = executablePath.rfind('/');
    if (slash == std::string_view::npos) return std::string();
    return std::string(executablePath.substr(0, slash));
}

std::string FileNameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::vector<std::string> QtFilterList(std::string_view barFilter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= barFilter.size()) {
        const auto bar = barFilter.find('|', start);
        const auto end = bar == std::string_view::npos ? barFilter.size() : bar;
        parts.emplace_back(barFilter.substr(start, end - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    std::vector<std::string> filters;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string text = parts[i];
        const std::string& patterns = parts[i + 1];
        if (text.empty() && patterns.empty()) break;
        // The text shows its patterns with ';', which Qt would take as part of a pattern.
        if (!text.empty() && text.back() == ')') {
            const auto open = text.rfind('(');
            if (open != std::string::npos) text.erase(open);
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        std::string spaced = patterns;
        for (char& c : spaced) {
            if (c == ';') c = ' ';
        }
        filters.push_back(text + " (" + spaced + ")");
    }
    return filters;
}

}  // namespace platform
