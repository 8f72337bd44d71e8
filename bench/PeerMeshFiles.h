// The height fields the peers read, at any size: the grid of the VRML97 benchmarks
// (WriteGridFile), written once per process and size as VRML97 and as OFF with the same
// points and triangles in the same order.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "VrmlGridFile.h"

namespace bench {

inline long long HeightFieldTriangles(int n) {
    return 2LL * (n - 1) * (n - 1);
}

// The field of WriteGridFile as OFF: the same points and triangles in the same order.
inline bool WriteOffField(const std::string& name, int n) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "OFF\n%d %lld 0\n", n * n, HeightFieldTriangles(n));
    const double last = n - 1;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const double x = i / last, y = j / last;
            std::fprintf(f, "%.6f %.6f %.6f\n", x, y, 0.05 * std::sin(6 * x) * std::cos(5 * y));
        }
    }
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            const int a = n * j + i;
            std::fprintf(f, "3 %d %d %d\n3 %d %d %d\n", a, a + 1, a + n + 1, a, a + n + 1, a + n);
        }
    }
    return std::fclose(f) == 0;
}

// The file of the size and kind (".wrl" or ".off"); empty when it could not be written.
inline const std::string& HeightFieldFile(int n, const char* suffix) {
    static std::map<std::string, std::string> files;
    const std::string key = std::to_string(n) + suffix;
    auto found = files.find(key);
    if (found != files.end()) return found->second;
    const bool off = std::string(suffix) == ".off";
    const char* dir = std::getenv("TMPDIR");
    std::string name = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
    name += "/qortex_peer_field_" + std::to_string(::getpid()) + "_" + key;
    const bool written = off ? WriteOffField(name, n) : WriteGridFile(name, n);
    static const bool cleanup = (std::atexit([] {
                                     for (const auto& file : files) std::remove(file.second.c_str());
                                 }),
                                 true);
    (void)cleanup;
    return files[key] = written ? name : std::string();
}

// The process's resident bytes now and at their peak, from /proc.
inline double ResidentBytes() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0.0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) : 0.0;
}

// The peak of the resident bytes since the last ResetPeakResident (VmHWM), 0 where the
// system does not say.
inline double PeakResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0.0;
    char line[256];
    double bytes = 0.0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        long kib = 0;
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) bytes = 1024.0 * static_cast<double>(kib);
    }
    std::fclose(f);
    return bytes;
}

inline void ResetPeakResident() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

}  // namespace bench
