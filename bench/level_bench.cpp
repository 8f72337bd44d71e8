// Levels of face sets that the VRML97 read takes as one model (the joins of near positions,
// the splits of sides at corners near them, the weld and one build), opened as the window's
// Open goes by a program of its own in a fresh process each run (bench/OpenInProcess.h:
// zn_hostile_read open beside this program, or the reader QORTEX_OPEN_WITH names, an older
// build for the figures before). Each case runs once a size; the iteration's time is the
// read's own processor time as the reader prints it, with the process's user and system
// time and its peak resident memory as counters and the counts of the model read as the
// label, which must not change with the code that reads them. What to compare is the growth
// from size to size, and the same case before and after a change.
//
// BM_FannedBookOpened/pages: pages sharing one side, from 0 0 0 to 1 0 0, in one face set,
// page k's tip at angle k * 6.3e-4 on a circle of radius 10 round the spine (the tips 6.3e-3
// apart): every page's sides pass by the spine, and each corner of the junction split's
// look must not meet them all. BM_FannedBookOpenedLarge: the same at 100,000 pages, apart
// so that it can be left out (--benchmark_filter).
// BM_CombUsedOpened/uses: the hostile inputs' comb (scripts/hostile_inputs.py: 9,800
// triangles on a grid of 100 x 99 points, each meeting the next only at a corner) under a
// DEF name and used again in one Group, 80 times and 201 times (the most the read's limits
// on copied points let through, a 262 KB file): every copy on one place, one level.
// BM_MillionCornerFaceOpened/uses: the hostile inputs' face of a million corners (a simple
// polygon through every point of a 1000 x 1000 grid), used once and three times in one
// Group (three times is the most the limits let through). One use is built as it stands;
// three go through the weld.
// BM_NoAreaTrianglesOpened/triangles: 600,000 triangles on three points at one position,
// in one face set.
// BM_CylinderCapOpened/corners: a cylinder of radius 1 whose bottom cap is one face of N
// corners and whose wall is divided twice as finely, so that every other corner of the wall
// lies at the middle of a side of the cap, which the read sets into it; the top cap follows
// the wall. Setting N corners into one face's sides must not walk the face for each.
// BM_CrowdOpened/<crowd>/faces: crowds of near positions, each at a size and four times it.
// Triangles given a point each, every corner moved by its own random vector of components
// up to 1e-7: one triangle again and again (near_copies), the triangle and its reverse in
// turn (two_sided: two heaps of copies on one place), the triangle and the one below it
// sharing its side on the x axis (side_pairs), heaps of nine copies on a grid 10 apart
// (heaps_of_nine), a fan round one corner (fan_soup: triangle k from the centre to the
// points k and k + 1 of the unit circle) and a book round one spine (book_soup: from 0 0 0
// and 0 0 1 to point k of the unit circle at height 0.5); and with shared points, no noise:
// a walk of copies each 1e-5 beside the last (walk), that book (book) and that fan (fan).
// Where the corners of a crowd are not copies of one face, each of them met every side of
// the crowd: the memory went with the square of the faces, 2.1 GB for 4,000 two-sided.
// Crowds of long sides, each corner moved by up to 1e-7 as above: long thin triangles
// crossing one place at n angles (cross: from -u to u and u turned a thousandth off, u at
// angle k pi / n); triangles with one corner on one place and the other two at random
// angles and lengths from 1 to 10 (star); thin triangles whose long sides pass through one
// place, every other one a small triangle with a corner there (long_sides); and heaps of nine
// near copies (noise up to 1e-5) on a grid 0.4 apart, so that each heap's triangles overlap
// the next heaps' (overlapping_heaps). Each corner meets many sides that pass by it, and the
// looks grew with the square of the faces: 4,000 faces of long sides took 18.8 s and 565 MB.
// The looks of a level now spend at most a fixed multiple of what it holds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "OpenInProcess.h"

namespace {

constexpr const char* kHeader = "#VRML V2.0 utf8\n";

std::string ScratchPath(const char* what, long n) {
    return "/tmp/qortex_level_bench_" + std::to_string(::getpid()) + "_" + what + "_" +
           std::to_string(n) + ".wrl";
}

std::string Number(double v) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

bool Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

std::string FaceSet(const std::string& points, const std::string& indices) {
    return "Shape { geometry IndexedFaceSet { coord Coordinate { point [ " + points +
           "] } coordIndex [ " + indices + "] } }\n";
}

bool WriteBook(long pages, const std::string& path) {
    std::string points = "0 0 0, 1 0 0, ", indices;
    for (long k = 0; k < pages; ++k) {
        const double angle = static_cast<double>(k) * 6.3e-4;
        points += "0.5 " + Number(10.0 * std::cos(angle)) + " " + Number(10.0 * std::sin(angle)) + ", ";
        indices += "0 1 " + std::to_string(k + 2) + " -1 ";
    }
    return Write(path, kHeader + FaceSet(points, indices));
}

// scripts/hostile_inputs.py's comb_shape("S", 100, 99), used again uses - 1 times.
bool WriteComb(long uses, const std::string& path) {
    const int columns = 100, rows = 99;
    std::string points, indices;
    for (int i = 0; i < columns * rows; ++i)
        points += std::to_string(i % columns) + " " + std::to_string(i / columns) + " 0, ";
    for (int i = 0; i < columns * rows - columns; ++i)
        indices += std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + columns) + " -1 ";
    std::string text = std::string(kHeader) + "Group { children [\nDEF S " + FaceSet(points, indices);
    for (long u = 1; u < uses; ++u)
        text += "USE S ";
    return Write(path, text + "] }\n");
}

// scripts/hostile_inputs.py's comb(1000): up and down the columns above the first row, back
// along the first row, as one face; used again uses - 1 times.
bool WriteMillionCornerFace(long uses, const std::string& path) {
    const int n = 1000;
    std::vector<std::pair<int, int>> corners;
    for (int x = 0; x < n; ++x) {
        if (x % 2 == 0) {
            for (int y = 1; y < n; ++y)
                corners.emplace_back(x, y);
        } else {
            for (int y = n - 1; y > 0; --y)
                corners.emplace_back(x, y);
        }
    }
    for (int x = n - 1; x >= 0; --x)
        corners.emplace_back(x, 0);
    std::string points, indices;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        points += std::to_string(corners[i].first) + " " + std::to_string(corners[i].second) + " 0, ";
        indices += std::to_string(i) + " ";
    }
    std::string text = std::string(kHeader) + "Group { children [\nDEF F " + FaceSet(points, indices + "-1 ");
    for (long u = 1; u < uses; ++u)
        text += "USE F ";
    return Write(path, text + "] }\n");
}

bool WriteNoAreaTriangles(long triangles, const std::string& path) {
    std::string indices;
    indices.reserve(static_cast<std::size_t>(triangles) * 9);
    for (long i = 0; i < triangles; ++i)
        indices += "0 1 2 -1 ";
    return Write(path, kHeader + FaceSet("0 0 0, 0 0 0, 0 0 0 ", indices));
}

bool WriteCylinder(long corners, const std::string& path) {
    std::vector<std::array<double, 2>> ring;  // the wall's, at the cap's corners and between
    for (long k = 0; k < corners; ++k) {
        const double a = 2.0 * std::acos(-1.0) * static_cast<double>(k) / static_cast<double>(corners);
        const double b = 2.0 * std::acos(-1.0) * static_cast<double>(k + 1) / static_cast<double>(corners);
        ring.push_back({std::cos(a), std::sin(a)});
        ring.push_back({0.5 * (std::cos(a) + std::cos(b)), 0.5 * (std::sin(a) + std::sin(b))});
    }
    const auto n = static_cast<long>(ring.size());
    std::string points, indices;
    for (const double z : {0.0, 1.0}) {
        for (const auto& p : ring)
            points += Number(p[0]) + " " + Number(p[1]) + " " + Number(z) + ", ";
    }
    for (long k = corners - 1; k >= 0; --k)
        indices += std::to_string(2 * k) + " ";
    indices += "-1 ";
    for (long j = 0; j < n; ++j) {
        const long next = (j + 1) % n;
        indices += std::to_string(j) + " " + std::to_string(next) + " " + std::to_string(n + next) + " " +
                   std::to_string(n + j) + " -1 ";
    }
    for (long j = 0; j < n; ++j)
        indices += std::to_string(n + j) + " ";
    return Write(path, kHeader + FaceSet(points, indices + "-1 "));
}

// The crowds of BM_CrowdOpened.
enum class Crowd {
    kNearCopies,
    kTwoSided,
    kSidePairs,
    kHeapsOfNine,
    kWalk,
    kBook,
    kFanSoup,
    kBookSoup,
    kFan,
    kCross,
    kStar,
    kLongSides,
    kOverlappingHeaps
};

bool WriteCrowd(Crowd crowd, long n, const std::string& path) {
    using Corner = std::array<double, 3>;
    std::mt19937_64 random(static_cast<std::uint64_t>(n));
    // Uniform in [-1e-7, 1e-7) from the generator's bits alone, the same on every library.
    const auto noise = [&] { return 1e-7 * (static_cast<double>(random() >> 11) * 0x1.0p-52 * 2.0 - 1.0); };
    // In [0, 1).
    const auto uniform = [&] { return static_cast<double>(random() >> 11) * 0x1.0p-53; };
    const auto ring = [&](long k, double z) {
        const double a = 2.0 * std::acos(-1.0) * static_cast<double>(k) / static_cast<double>(n);
        return Corner{std::cos(a), std::sin(a), z};
    };
    const Corner o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0};
    std::vector<Corner> points;
    std::string indices;
    if (crowd == Crowd::kBook || crowd == Crowd::kFan) {
        points = {o, crowd == Crowd::kBook ? Corner{0, 0, 1} : ring(0, 0.0)};
        for (long k = crowd == Crowd::kBook ? 0 : 1; k < n; ++k)
            points.push_back(ring(k, crowd == Crowd::kBook ? 0.5 : 0.0));
        for (long k = 0; k < n; ++k) {
            indices += crowd == Crowd::kBook ? "0 1 " + std::to_string(k + 2)
                                             : "0 " + std::to_string(1 + k) + " " + std::to_string(1 + (k + 1) % n);
            indices += " -1 ";
        }
    } else {
        for (long k = 0; k < n; ++k) {
            std::array<Corner, 3> face{o, x, y};
            if (crowd == Crowd::kTwoSided && k % 2 == 1) face = {o, y, x};
            if (crowd == Crowd::kSidePairs && k % 2 == 1) face = {x, o, Corner{0, -1, 0}};
            if (crowd == Crowd::kFanSoup) face = {o, ring(k, 0.0), ring(k + 1, 0.0)};
            if (crowd == Crowd::kBookSoup) face = {o, Corner{0, 0, 1}, ring(k, 0.5)};
            const double pi = std::acos(-1.0);
            if (crowd == Crowd::kCross || crowd == Crowd::kLongSides) {
                const double a = pi * static_cast<double>(k) / static_cast<double>(n);
                const double c = std::cos(a), s = std::sin(a);
                if (crowd == Crowd::kCross)
                    face = {Corner{-c, -s, 0}, Corner{c, s, 0}, Corner{c - 1e-3 * s, s + 1e-3 * c, 0}};
                else if (k % 2 == 0)
                    face = {Corner{-c, -s, 0}, Corner{c, s, 0}, Corner{-c - 0.01 * s, -s + 0.01 * c, 0}};
                else
                    face = {o, Corner{0.01 * c, 0.01 * s, 0}, Corner{-0.01 * s, 0.01 * c, 0}};
            }
            if (crowd == Crowd::kStar) {
                const double a = 2.0 * pi * uniform(), b = 2.0 * pi * uniform();
                const double la = 1.0 + 9.0 * uniform(), lb = 1.0 + 9.0 * uniform();
                face = {o, Corner{la * std::cos(a), la * std::sin(a), 0}, Corner{lb * std::cos(b), lb * std::sin(b), 0}};
            }
            if (crowd == Crowd::kOverlappingHeaps) {
                const long heaps = n / 9, side = static_cast<long>(std::ceil(std::sqrt(static_cast<double>(heaps))));
                const long heap = std::min(k / 9, heaps - 1);
                for (Corner& c : face) {
                    c[0] += 0.4 * static_cast<double>(heap % side) + 1e-5 * (2.0 * uniform() - 1.0);
                    c[1] += 0.4 * static_cast<double>(heap / side) + 1e-5 * (2.0 * uniform() - 1.0);
                    c[2] += 1e-5 * (2.0 * uniform() - 1.0);
                }
            }
            for (Corner& c : face) {
                if (crowd == Crowd::kHeapsOfNine) {
                    c[0] += 10.0 * static_cast<double>((k / 9) % 50);
                    c[1] += 10.0 * static_cast<double>((k / 9) / 50);
                }
                if (crowd == Crowd::kWalk) {
                    c[0] += static_cast<double>(k) * 1e-5;
                    continue;
                }
                for (double& v : c)
                    v += noise();
            }
            points.insert(points.end(), face.begin(), face.end());
            indices += std::to_string(3 * k) + " " + std::to_string(3 * k + 1) + " " + std::to_string(3 * k + 2) + " -1 ";
        }
    }
    std::string text;
    for (const Corner& c : points)
        text += Number(c[0]) + " " + Number(c[1]) + " " + Number(c[2]) + ", ";
    return Write(path, kHeader + FaceSet(text, indices));
}

template <class WriteFile>
void RunOpened(benchmark::State& state, const char* what, WriteFile&& write) {
    const long n = state.range(0);
    const std::string path = ScratchPath(what, n);
    if (!write(n, path)) {
        state.SkipWithError("the file could not be written");
        return;
    }
    for (auto _ : state) {
        const bench::Opened opened = bench::OpenInAProcess(path);
        if (!bench::Record(state, opened, opened.read)) break;
    }
    std::remove(path.c_str());
}

void BM_FannedBookOpened(benchmark::State& state) {
    RunOpened(state, "book", WriteBook);
}
void BM_FannedBookOpenedLarge(benchmark::State& state) {
    RunOpened(state, "book", WriteBook);
}
void BM_CombUsedOpened(benchmark::State& state) {
    RunOpened(state, "comb", WriteComb);
}
void BM_MillionCornerFaceOpened(benchmark::State& state) {
    RunOpened(state, "face", WriteMillionCornerFace);
}
void BM_NoAreaTrianglesOpened(benchmark::State& state) {
    RunOpened(state, "noarea", WriteNoAreaTriangles);
}

void BM_CylinderCapOpened(benchmark::State& state) {
    RunOpened(state, "cylinder", WriteCylinder);
}

void BM_CrowdOpened(benchmark::State& state, Crowd crowd) {
    RunOpened(state, "crowd", [crowd](long n, const std::string& path) { return WriteCrowd(crowd, n, path); });
}

void Once(benchmark::internal::Benchmark* b) {
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FannedBookOpened)->ArgName("pages")->Arg(10000)->Arg(40000)->Apply(Once);
BENCHMARK(BM_FannedBookOpenedLarge)->ArgName("pages")->Arg(100000)->Apply(Once);
BENCHMARK(BM_CombUsedOpened)->ArgName("uses")->Arg(80)->Arg(201)->Apply(Once);
BENCHMARK(BM_MillionCornerFaceOpened)->ArgName("uses")->Arg(1)->Arg(3)->Apply(Once);
BENCHMARK(BM_NoAreaTrianglesOpened)->ArgName("triangles")->Arg(600000)->Apply(Once);
BENCHMARK(BM_CylinderCapOpened)
    ->ArgName("corners")
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(32000)
    ->Apply(Once);

// Each crowd at the size growth is first looked at and four times it.
void CrowdSizes(benchmark::internal::Benchmark* b, long n) {
    b->ArgName("faces")->Arg(n)->Arg(4 * n)->Apply(Once);
}
BENCHMARK_CAPTURE(BM_CrowdOpened, near_copies, Crowd::kNearCopies)->Apply([](auto* b) { CrowdSizes(b, 2500); });
BENCHMARK_CAPTURE(BM_CrowdOpened, two_sided, Crowd::kTwoSided)->Apply([](auto* b) { CrowdSizes(b, 1000); });
BENCHMARK_CAPTURE(BM_CrowdOpened, side_pairs, Crowd::kSidePairs)->Apply([](auto* b) { CrowdSizes(b, 1000); });
BENCHMARK_CAPTURE(BM_CrowdOpened, heaps_of_nine, Crowd::kHeapsOfNine)->Apply([](auto* b) { CrowdSizes(b, 2500); });
BENCHMARK_CAPTURE(BM_CrowdOpened, walk, Crowd::kWalk)->Apply([](auto* b) { CrowdSizes(b, 2000); });
BENCHMARK_CAPTURE(BM_CrowdOpened, book, Crowd::kBook)->Apply([](auto* b) { CrowdSizes(b, 10000); });
BENCHMARK_CAPTURE(BM_CrowdOpened, fan_soup, Crowd::kFanSoup)->Apply([](auto* b) { CrowdSizes(b, 1000); });
BENCHMARK_CAPTURE(BM_CrowdOpened, book_soup, Crowd::kBookSoup)->Apply([](auto* b) { CrowdSizes(b, 1000); });
BENCHMARK_CAPTURE(BM_CrowdOpened, fan, Crowd::kFan)->Apply([](auto* b) { CrowdSizes(b, 20000); });
BENCHMARK_CAPTURE(BM_CrowdOpened, cross, Crowd::kCross)->Apply([](auto* b) { CrowdSizes(b, 1000); });
BENCHMARK_CAPTURE(BM_CrowdOpened, star, Crowd::kStar)->Apply([](auto* b) { CrowdSizes(b, 1000); });
BENCHMARK_CAPTURE(BM_CrowdOpened, long_sides, Crowd::kLongSides)->Apply([](auto* b) { CrowdSizes(b, 1000); });
BENCHMARK_CAPTURE(BM_CrowdOpened, overlapping_heaps, Crowd::kOverlappingHeaps)->Apply([](auto* b) { CrowdSizes(b, 1000); });

}  // namespace
