#include "znTempFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ScratchFiles.h"

char* znTempFileName(char* dst, const char* prefix) {
    if (dst == nullptr || prefix == nullptr) return nullptr;
    std::string name = platform::CreateUniqueFile(platform::TempDirectory(), prefix);
    if (name.empty()) {
        const std::string scratch = platform::ScratchDirectory();
        if (scratch.empty()) return nullptr;
        const std::string dir = scratch + "/tmp";
        if (!platform::EnsurePrivateDirectory(dir)) return nullptr;
        name = platform::CreateUniqueFile(dir, prefix);
        if (name.empty()) return nullptr;
    }
    if (name.size() >= ZN_MAX_PATH) {
        std::remove(name.c_str());
        return nullptr;
    }
    std::memcpy(dst, name.c_str(), name.size() + 1);
    return dst;
}
