#include "znKWF3TextureUrl.h"

#include <cctype>
#include <cstddef>
#include <optional>

namespace znKWF3 {

namespace {

constexpr std::string_view kFileScheme = "file://";

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A letter, a colon and a backslash at the start.
bool IsDrivePath(std::string_view text) {
    return text.size() >= 3 && IsLetter(text[0]) && text[1] == ':' && text[2] == '\\';
}

bool IsUrl(std::string_view text) {
    return text.find("://") != std::string_view::npos;
}

// A file url split into its drive (0 for none, else the upper-case letter) and its path.
struct FilePath {
    char drive = 0;
    std::string_view path;
};

// "file:///D|/path" and "file://D|/path" name drive D; anything else after "file://" is
// a path without a drive.
FilePath SplitFileUrl(std::string_view url) {
    std::string_view rest = url.substr(kFileScheme.size());
    for (const std::string_view lead : {std::string_view("/"), std::string_view()}) {
        if (rest.substr(0, lead.size()) != lead) continue;
        const std::string_view after = rest.substr(lead.size());
        if (after.size() >= 3 && IsLetter(after[0]) && after[1] == '|' && after[2] == '/')
            return {static_cast<char>(std::toupper(static_cast<unsigned char>(after[0]))),
                    after.substr(2)};
    }
    return {0, rest};
}

}  // namespace

std::string ResolveTextureUrl(std::string url, std::string_view documentPath, const char* base) {
    if (documentPath.empty()) return url;
    const std::string_view baseText = base != nullptr ? std::string_view(base) : std::string_view();
    if (baseText.empty()) return url;

    // The document as a url.
    std::string file;
    if (IsUrl(documentPath)) {
        file = documentPath;
    } else if (documentPath.front() == '/') {
        file = std::string(kFileScheme) + std::string(documentPath);
    } else if (IsDrivePath(documentPath)) {
        file = "file:///" + std::string(documentPath);
        file[9] = '|';
    } else {
        return url;
    }
    if (IsUrl(url) || (!url.empty() && url.front() == '/') || IsDrivePath(url)) return url;

    // The url in the document's folder.
    const std::size_t slash = file.find_last_of("/\\");
    if (slash == std::string::npos) return url;
    file.resize(slash + 1);
    file += url;
    for (char& c : file) {
        if (c == '\\') c = '/';
    }

    std::string folder(baseText);
    if (folder.back() != '/') folder += '/';
    if (folder.compare(0, kFileScheme.size(), kFileScheme) != 0 ||
        file.compare(0, kFileScheme.size(), kFileScheme) != 0)
        return file;
    const FilePath from = SplitFileUrl(folder);
    const FilePath to = SplitFileUrl(file);
    if (from.drive != to.drive) return file;

    // The last folder both paths share, up to its slash.
    std::optional<std::size_t> shared;
    for (std::size_t i = 0; i < from.path.size() && i < to.path.size(); ++i) {
        if (from.path[i] != to.path[i]) break;
        if (from.path[i] == '/') shared = i;
    }
    if (!shared) return file;
    std::string out;
    for (std::size_t i = *shared + 1; i < from.path.size(); ++i) {
        if (from.path[i] == '/') out += "../";
    }
    out += to.path.substr(*shared + 1);
    return out;
}

}  // namespace znKWF3
