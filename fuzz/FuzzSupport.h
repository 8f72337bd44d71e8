// What every fuzz target needs around its input: a started world, and a scratch file to
// hand the input to readers that take a path.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "znLibProvider0.h"
#include "znOp0Registry.h"
#include "znWorld.h"

namespace fuzz {

// Starts the kernel world once for the whole run; a target cannot run without it.
inline void StartWorld(const char* target) {
    if (znWorld::Initialize(zn_LibProvider0, zn_Op0Registry) != 0) {
        std::fprintf(stderr, "%s: the world does not start\n", target);
        std::abort();
    }
}

// A file of this process under TMPDIR (or /tmp), so parallel fuzz jobs do not share one.
// The process id is written in ten digits: readers walk the path (its name, its extension,
// the folder urls are made against), and a path whose length changed with the process id
// would change the coverage an input gives, and with it the inputs a run of a fixed
// number goes on to try.
inline std::string ScratchPath(const char* what) {
    const char* dir = std::getenv("TMPDIR");
    const std::string base = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
    char pid[16];
    std::snprintf(pid, sizeof pid, "%010ld", static_cast<long>(getpid()));
    return base + "/qortex_" + what + "_" + pid + ".dmd";
}

inline bool WriteScratch(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace fuzz
