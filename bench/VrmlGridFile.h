// What the VRML97 benchmarks share: the peers' 1000 x 1000 height field written once per
// process (91.7 MB: 1,000,000 points, 1,996,002 triangles), the thread's processor clock,
// and Coin3D's whole read of a file, the baseline in the same binary.
#pragma once

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoSeparator.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace bench {

inline constexpr long long kGridFileBytes = 91737711;

// Seconds of processor time the calling thread has used.
inline double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Writes a height field of n x n points as one IndexedFaceSet: a header, the points (j
// outer, i inner, x = i/(n-1), y = j/(n-1), z = 0.05 sin 6x cos 5y) and two triangles per
// cell, 2 (n-1)^2 in all. With material set, the Shape carries a Material, as the models
// of real users do. False when the file cannot be written.
inline bool WriteGridFile(const std::string& name, int n, bool material = false) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f,
                 "#VRML V2.0 utf8\n"
                 "# %d x %d grid points, z = 0.05 sin 6x cos 5y\n"
                 "Shape {\n%s  geometry IndexedFaceSet {\n    coord Coordinate {\n"
                 "      point [\n",
                 n, n,
                 material ? "  appearance Appearance { material Material { diffuseColor 0.2 "
                            "0.5 0.8 } }\n"
                          : "");
    const double last = n - 1;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const double x = i / last, y = j / last;
            std::fprintf(f, "        %.6f %.6f %.6f,\n", x, y,
                         0.05 * std::sin(6 * x) * std::cos(5 * y));
        }
    }
    std::fputs("      ]\n    }\n    coordIndex [\n", f);
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            const int a = n * j + i;
            std::fprintf(f, "      %d %d %d -1, %d %d %d -1,\n", a, a + 1, a + n + 1, a,
                         a + n + 1, a + n);
        }
    }
    std::fputs("    ]\n  }\n}\n", f);
    return std::fclose(f) == 0;
}

// The same field of n x n points written as Shapes of tile x tile cells, ((n-1)/tile)^2
// of them, each an IndexedFaceSet of its own (tile+1)^2 points and 2 tile^2 triangles:
// the points on a border between tiles are written once in each Shape, with the same
// text, and their triangles split the cells as WriteGridFile does. n - 1 must be a
// multiple of tile. False when the file cannot be written.
inline bool WriteTiledGridFile(const std::string& name, int n, int tile) {
    if (tile < 1 || (n - 1) % tile != 0) return false;
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "#VRML V2.0 utf8\n# %d x %d grid points in tiles of %d x %d cells\n", n, n,
                 tile, tile);
    const double last = n - 1;
    const int side = tile + 1;
    for (int tj = 0; tj < n - 1; tj += tile) {
        for (int ti = 0; ti < n - 1; ti += tile) {
            std::fputs("Shape {\n  geometry IndexedFaceSet {\n    coord Coordinate {\n"
                       "      point [\n",
                       f);
            for (int j = tj; j <= tj + tile; ++j) {
                for (int i = ti; i <= ti + tile; ++i) {
                    const double x = i / last, y = j / last;
                    std::fprintf(f, "        %.6f %.6f %.6f,\n", x, y,
                                 0.05 * std::sin(6 * x) * std::cos(5 * y));
                }
            }
            std::fputs("      ]\n    }\n    coordIndex [\n", f);
            for (int j = 0; j < tile; ++j) {
                for (int i = 0; i < tile; ++i) {
                    const int a = side * j + i;
                    std::fprintf(f, "      %d %d %d -1, %d %d %d -1,\n", a, a + 1, a + side + 1,
                                 a, a + side + 1, a + side);
                }
            }
            std::fputs("    ]\n  }\n}\n", f);
        }
    }
    return std::fclose(f) == 0;
}

// A model of several parts and materials, as the exports of electronic parts are: a
// board of n x n points over the unit square (the field of WriteGridFile) in three bands
// of rows, each band a Shape of its own whose border rows repeat the next band's, the outer
// two of one material and the middle one of another, so that they join into one shell of
// two materials; a flat copper top of n/2 x n/2 points raised above it; and pins x pins
// closed boxes under it, each a Shape of 12 triangles. Materials are DEF'd once and USE'd
// after. False when the file cannot be written.
inline bool WriteModuleFile(const std::string& name, int n, int pins) {
    if (n < 4 || pins < 1) return false;
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "#VRML V2.0 utf8\n# a module: a %d x %d board in three bands, a copper top, "
                    "%d x %d pins\n", n, n, pins, pins);
    const double last = n - 1;
    // Rows j0 to j1 of a field of points x0 + i * step, y0 + j * step, z(x, y).
    const auto field = [&](const char* appearance, int columns, int j0, int j1, double x0,
                           double y0, double step, bool wavy, double lift) {
        std::fprintf(f, "Shape {\n  appearance %s\n  geometry IndexedFaceSet {\n"
                        "    coord Coordinate {\n      point [\n", appearance);
        for (int j = j0; j <= j1; ++j) {
            for (int i = 0; i < columns; ++i) {
                const double x = x0 + i * step, y = y0 + j * step;
                const double z = wavy ? 0.05 * std::sin(6 * x) * std::cos(5 * y) : lift;
                std::fprintf(f, "        %.6f %.6f %.6f,\n", x, y, z);
            }
        }
        std::fputs("      ]\n    }\n    coordIndex [\n", f);
        for (int j = 0; j < j1 - j0; ++j) {
            for (int i = 0; i + 1 < columns; ++i) {
                const int a = columns * j + i;
                std::fprintf(f, "      %d %d %d -1, %d %d %d -1,\n", a, a + 1, a + columns + 1,
                             a, a + columns + 1, a + columns);
            }
        }
        std::fputs("    ]\n  }\n}\n", f);
    };
    const int b1 = (n - 1) / 3, b2 = 2 * (n - 1) / 3;
    field("DEF Resin Appearance { material DEF ResinColor Material { diffuseColor 0.1 0.1 "
          "0.12 } }",
          n, 0, b1, 0.0, 0.0, 1.0 / last, true, 0.0);
    field("Appearance { material Material { diffuseColor 0.6 0.6 0.6 } }", n, b1, b2, 0.0, 0.0,
          1.0 / last, true, 0.0);
    field("USE Resin", n, b2, n - 1, 0.0, 0.0, 1.0 / last, true, 0.0);
    const int m = n / 2;
    field("Appearance { material Material { diffuseColor 0.9 0.5 0.2 } }", m, 0, m - 1, 0.25,
          0.25, 0.5 / (m - 1), false, 0.1);
    for (int pj = 0; pj < pins; ++pj) {
        for (int pi = 0; pi < pins; ++pi) {
            const double x = (pi + 0.25) / pins, y = (pj + 0.25) / pins, w = 0.5 / pins;
            std::fprintf(f,
                         "Shape {\n  appearance Appearance { material %s }\n"
                         "  geometry IndexedFaceSet {\n    coord Coordinate { point [\n",
                         pi == 0 && pj == 0 ? "DEF Pin Material { diffuseColor 0.8 0.8 0.75 }"
                                            : "USE Pin");
            for (int k = 0; k < 8; ++k)
                std::fprintf(f, "      %.6f %.6f %.6f,\n", x + ((k & 1) != 0 ? w : 0.0),
                             y + ((k & 2) != 0 ? w : 0.0), (k & 4) != 0 ? -0.2 : -0.3);
            std::fputs("    ] }\n    coordIndex [ 0 2 3 -1, 0 3 1 -1, 4 5 7 -1, 4 7 6 -1, "
                       "0 1 5 -1, 0 5 4 -1, 2 6 7 -1, 2 7 3 -1, 0 4 6 -1, 0 6 2 -1, "
                       "1 3 7 -1, 1 7 5 -1 ]\n  }\n}\n",
                       f);
        }
    }
    return std::fclose(f) == 0;
}

// The 1000 x 1000 grid file (1,996,002 triangles), written once per process.
inline const std::string& GridFile() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string name = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
        name += "/qortex_vrml_grid_" + std::to_string(::getpid()) + ".wrl";
        if (!WriteGridFile(name, 1000)) return std::string();
        std::atexit([] { std::remove(GridFile().c_str()); });
        return name;
    }();
    return path;
}

// Coin's whole read of the file, in thread seconds; negative when it fails.
inline double CoinRead(const std::string& path) {
    const double start = ThreadCpuSeconds();
    SoInput input;
    if (!input.openFile(path.c_str())) return -1.0;
    SoSeparator* scene = SoDB::readAll(&input);
    const double seconds = ThreadCpuSeconds() - start;
    if (scene == nullptr) return -1.0;
    scene->ref();
    scene->unref();
    return seconds;
}

}  // namespace bench
