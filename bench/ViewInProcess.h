// What the benchmarks of the view off-screen share: the system as start-up makes it, a
// file opened through the read command as the window's Open reads it, and a checksum of
// the frame's pixels.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ktFileCommands.h"
#include "ktSystemCommands.h"

namespace bench {

// The system as start-up makes it, once for every stage of the process.
inline bool SystemStarted() {
    static const bool started = [] {
        ktMCmdInitSystem init;
        init.Init();
        return init.Execute() == 0;
    }();
    return started;
}

inline int ReadModel(const std::string& path) {
    ktMCmdReadModel c;
    c.Init();
    c.SetFileName(path.c_str());
    return c.Execute();
}

// FNV-1a over the pixels of a frame of the size, folded to a number a counter shows exactly.
inline double FrameChecksum(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char b : pixels) h = (h ^ b) * 1099511628211ull;
    return static_cast<double>(h % 1000000007ull);
}

}  // namespace bench
