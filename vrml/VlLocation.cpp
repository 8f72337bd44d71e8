#include "VlLocation.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "VlText.h"

namespace {

constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kSchemeMark = "://";

// The elements of a path between its slashes; an empty path has none.
std::vector<std::string_view> Elements(std::string_view path) {
    std::vector<std::string_view> elements;
    if (path.empty()) return elements;
    for (;;) {
        const std::size_t slash = path.find('/');
        elements.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return elements;
}

// Splits a path below the root into directory and file name: empty elements and "."
// drop out, ".." takes the element before it back (at the root it drops out too). The
// last element is the file name even when it is empty ("dir/" names no file in dir).
void SetPath(std::string_view path, VlLocation* location) {
    std::vector<std::string_view> kept;
    const std::vector<std::string_view> elements = Elements(path);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::string_view element = elements[i];
        const bool last = i + 1 == elements.size();
        if (element == "." || (element.empty() && !last)) continue;
        if (element == "..") {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(element);
    }
    location->directory.clear();
    location->fileName.clear();
    if (kept.empty()) return;
    location->fileName = kept.back();
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
        if (i > 0) location->directory += '/';
        location->directory += kept[i];
    }
}

// A text with "://": the host is what comes before the first "/" after the "://" and the
// slashes right behind it; the path follows that "/".
bool ParseUrl(std::string_view text, VlLocation* location) {
    std::size_t at = text.find(kSchemeMark) + kSchemeMark.size();
    while (at < text.size() && text[at] == '/')
        ++at;
    const std::size_t slash = text.find('/', at);
    if (slash == std::string_view::npos) return false;
    location->kind = VlLocation::Kind::kUrl;
    location->host = text.substr(0, slash);
    SetPath(text.substr(slash + 1), location);
    return true;
}

bool CurrentDirectory(std::string* directory) {
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(buffer.find('\0'));
            *directory = buffer;
            return true;
        }
        if (errno != ERANGE) return false;
        buffer.resize(buffer.size() * 2);
    }
}

std::string JoinElements(const std::vector<std::string_view>& elements) {
    std::string joined;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) joined += '/';
        joined += elements[i];
    }
    return joined;
}

}  // namespace

std::string VlLocation::Join() const {
    if (kind == Kind::kForeign) return host;
    std::string joined = kind == Kind::kUrl ? host + "/" : std::string("/");
    if (!directory.empty()) joined += directory + "/";
    return joined + fileName;
}

bool HasScheme(std::string_view text) {
    return text.find(kSchemeMark) != std::string_view::npos;
}

bool IsForeignPath(std::string_view text) {
    const bool drive = text.size() >= 2 && text[1] == ':' &&
                       ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
    return drive || text.starts_with("\\\\");
}

bool IsRelativePath(std::string_view text) {
    return !HasScheme(text) && !text.starts_with('/') && !IsForeignPath(text);
}

int ParseLocation(const char* text, const VlLocation* base, VlLocation* result) {
    if (text == nullptr) return 0;
    std::string path = text;
    if (path.size() >= kFileScheme.size() &&
        VlCompareNoCase(std::string_view(path).substr(0, kFileScheme.size()), kFileScheme) == 0) {
        path.erase(0, kFileScheme.size());
    } else if (base != nullptr && path.size() >= 2 && path[0] == '/' && path[1] != '/' &&
               base->IsUrl()) {
        path.insert(0, base->host);
    }

    VlLocation parsed;
    if (IsForeignPath(path)) {
        parsed.kind = VlLocation::Kind::kForeign;
        parsed.host = path;
    } else if (HasScheme(path)) {
        if (!ParseUrl(path, &parsed)) return 1;
    } else if (!IsRelativePath(path)) {
        SetPath(std::string_view(path).substr(1), &parsed);
    } else if (base == nullptr) {
        std::string directory;
        if (!CurrentDirectory(&directory)) return 1;
        SetPath(directory.substr(1) + "/" + path, &parsed);
    } else if (base->kind == VlLocation::Kind::kForeign) {
        return 1;
    } else {
        VlLocation relative = *base;
        relative.fileName = path;
        const std::string joined = relative.Join();
        if (base->IsUrl()) {
            if (!ParseUrl(joined, &parsed)) return 1;
        } else {
            SetPath(std::string_view(joined).substr(1), &parsed);
        }
    }
    *result = std::move(parsed);
    return 0;
}

std::optional<std::string> MakeAbsolute(const VlLocation* base, const char* text) {
    VlLocation location;
    if (text == nullptr || ParseLocation(text, base, &location) != 0) return std::nullopt;
    return location.Join();
}

std::optional<std::string> MakeRelative(const VlLocation* base, const char* text) {
    VlLocation target;
    if (text == nullptr || ParseLocation(text, base, &target) != 0) return std::nullopt;
    if (base == nullptr || target.kind == VlLocation::Kind::kForeign || target.kind != base->kind ||
        (target.IsUrl() && VlCompareNoCase(target.host, base->host) != 0))
        return target.Join();
    const std::vector<std::string_view> from = Elements(base->directory);
    const std::vector<std::string_view> to = Elements(target.directory);
    std::size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    std::vector<std::string_view> steps(from.size() - common, "..");
    steps.insert(steps.end(), to.begin() + static_cast<std::ptrdiff_t>(common), to.end());
    steps.push_back(target.fileName);
    return JoinElements(steps);
}

std::optional<std::string> ConvertPath(const VlLocation* base, const char* text, int mode) {
    if (text == nullptr) return std::nullopt;
    switch (mode) {
        case kPathKeep:
            return std::string(text);
        case kPathRelative:
            return MakeRelative(base, text);
        case kPathAbsolute:
            return MakeAbsolute(base, text);
        default:
            return std::nullopt;
    }
}
