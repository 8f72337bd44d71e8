#include "ScratchFiles.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::string TempDirectory() {
    const char* env = std::getenv("TMPDIR");
    if (env != nullptr && *env != '\0') return env;
    return "/tmp";
}

bool EnsurePrivateDirectory(const std::string& dir) {
    if (dir.empty()) return false;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ScratchDirectory() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        base = std::string(home) + "/.cache";
        if (!EnsurePrivateDirectory(base)) return {};
    } else {
        return {};
    }
    const std::string dir = base + "/qortex";
    return EnsurePrivateDirectory(dir) ? dir : std::string();
}

std::string CreateUniqueFile(const std::string& dir, const char* prefix) {
    if (dir.empty() || prefix == nullptr) return {};
    std::string pattern = dir;
    if (pattern.back() != '/') pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return {};
    ::close(fd);
    return std::string(name.data());
}

}  // namespace platform
