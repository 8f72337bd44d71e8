// Regions with holes cut into triangles: every point of the region lies in exactly one
// triangle, no point of a hole or outside in any, and the triangles turn counter-clockwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ktRegionTriangles.h"

namespace {

using Ring = std::vector<ktPoint2>;

struct Region {
    std::vector<ktPoint2> points;
    std::vector<std::vector<int>> rings;
};

Region Make(const std::vector<Ring>& rings) {
    Region r;
    for (const Ring& ring : rings) {
        std::vector<int>& indices = r.rings.emplace_back();
        for (const ktPoint2& p : ring) {
            indices.push_back(static_cast<int>(r.points.size()));
            r.points.push_back(p);
        }
    }
    return r;
}

double Turn(const ktPoint2& a, const ktPoint2& b, const ktPoint2& c) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Even-odd test; the sample points never lie on a side.
bool Inside(const Ring& ring, const ktPoint2& p) {
    bool in = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const ktPoint2& a = ring[i];
        const ktPoint2& b = ring[j];
        if ((a[1] > p[1]) != (b[1] > p[1]) &&
            p[0] < (b[0] - a[0]) * (p[1] - a[1]) / (b[1] - a[1]) + a[0])
            in = !in;
    }
    return in;
}

// Checks the triangles of the region over a grid of sample points; the rings as drawn.
void ExpectCovered(const std::vector<Ring>& rings, const std::string& what) {
    SCOPED_TRACE(what);
    const Region region = Make(rings);
    const std::vector<ktTriangle> triangles = ktTriangulateRegion(region.points, region.rings);
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const ktPoint2& p : rings[0])
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], p[static_cast<std::size_t>(k)]);
            hi[k] = std::max(hi[k], p[static_cast<std::size_t>(k)]);
        }
    for (const ktTriangle& t : triangles) {
        for (int i : t)
            ASSERT_TRUE(i >= 0 && i < static_cast<int>(region.points.size()));
        const auto& P = region.points;
        EXPECT_GT(Turn(P[static_cast<std::size_t>(t[0])], P[static_cast<std::size_t>(t[1])],
                       P[static_cast<std::size_t>(t[2])]),
                  0.0);
    }
    // Offsets no side of the test regions passes through.
    constexpr int kSteps = 41;
    int wrong = 0;
    for (int i = 0; i < kSteps; ++i)
        for (int j = 0; j < kSteps; ++j) {
            const ktPoint2 p = {
                lo[0] + (hi[0] - lo[0]) * (i + 0.5 + 0.01 * std::sqrt(2.0)) / kSteps,
                lo[1] + (hi[1] - lo[1]) * (j + 0.5 + 0.01 * std::sqrt(3.0)) / kSteps};
            bool in = Inside(rings[0], p);
            for (std::size_t h = 1; h < rings.size(); ++h)
                in = in && !Inside(rings[h], p);
            int covering = 0;
            for (const ktTriangle& t : triangles) {
                const auto& a = region.points[static_cast<std::size_t>(t[0])];
                const auto& b = region.points[static_cast<std::size_t>(t[1])];
                const auto& c = region.points[static_cast<std::size_t>(t[2])];
                if (Turn(a, b, p) > 0 && Turn(b, c, p) > 0 && Turn(c, a, p) > 0) ++covering;
            }
            if (covering != (in ? 1 : 0) && ++wrong <= 5)
                ADD_FAILURE() << "(" << p[0] << ", " << p[1] << ") " << (in ? "in" : "out")
                              << " lies in " << covering << " triangles";
        }
}

Ring Square(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Ring Reversed(Ring r) {
    return Ring(r.rbegin(), r.rend());
}

TEST(RegionTriangles, RegionsWithHolesAreCoveredOnceOutsideTheirHoles) {
    const Ring frame = Square(0, 0, 3, 3);
    const Ring hole = Reversed(Square(1, 1, 2, 2));
    // A slot cut in from the left reaching x = 7 between y = 1 and 2.
    const Ring slotted = {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 2}, {7, 2}, {7, 1}, {0, 1}};
    const struct Case {
        const char* what;
        std::vector<Ring> rings;
    } kCases[] = {
        {"a square around a square hole", {frame, hole}},
        {"the hole the same way round as the outline", {frame, Square(1, 1, 2, 2)}},
        {"the outline clockwise", {Reversed(frame), hole}},
        {"two holes at one height", {Square(0, 0, 10, 4), Square(2, 1, 3, 3), Square(6, 1, 7, 3)}},
        {"holes in a column and a row",
         {Square(0, 0, 9, 9), Square(1, 1, 2, 2), Square(1, 4, 2, 5), Square(1, 7, 2, 8),
          Square(4, 1, 5, 2), Square(7, 1, 8, 2), Square(4, 4, 8, 8)}},
        {"an L around a hole in its arm",
         {{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}, Square(0.25, 2, 0.75, 3)}},
        {"holes above and below a slot, seen past its end",
         {slotted, Square(3, 0.3, 5, 0.7), Square(3, 2.3, 5, 2.7), Square(8, 1.2, 9, 1.8)}},
        {"points repeated and in line along the sides",
         {{{0, 0}, {1, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1.5}, {3, 3}, {1.5, 3}, {0, 3}, {0, 0}},
          {{1, 1}, {1, 1.5}, {1, 2}, {2, 2}, {2, 1}, {1.5, 1}}}},
        {"a hole touching the outline at a corner", {frame, {{0, 0}, {1, 2}, {2, 1}}}},
        {"a hole of no area left out", {frame, hole, {{0.5, 0.5}, {0.7, 0.5}, {0.6, 0.5}}}},
    };
    for (const Case& c : kCases)
        ExpectCovered(c.rings, c.what);
}

// The distance from p to the segment ab.
double Distance(const ktPoint2& p, const ktPoint2& a, const ktPoint2& b) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double t =
        std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(a[0] + t * dx - p[0], a[1] + t * dy - p[1]);
}

TEST(RegionTriangles, SeededStarOutlinesWithScatteredStarHolesAreCovered) {
    std::mt19937 random(20240611u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr double kPi = 3.14159265358979323846;
    for (int round = 0; round < 80; ++round) {
        // An outline star-shaped about the origin, some of its points drawn in deep.
        const int n = 6 + static_cast<int>(unit(random) * 34);
        std::vector<Ring> rings(1);
        for (int i = 0; i < n; ++i) {
            const double a = 2 * kPi * (i + 0.3 * unit(random)) / n;
            const double r = unit(random) < 0.3 ? 2.5 : 4 + 3 * unit(random);
            rings[0].push_back({r * std::cos(a), r * std::sin(a)});
        }
        // Holes: small stars of 3 to 14 points, either way round, kept apart from the
        // outline and from each other. Their points' radii vary, so that a hole's sides
        // run every way, close to the cuts that join the holes.
        const int holes = 1 + static_cast<int>(unit(random) * 7);
        std::vector<std::array<double, 3>> placed;  // centre and radius
        for (int tries = 0; static_cast<int>(placed.size()) < holes && tries < 300; ++tries) {
            const double s = 0.1 + 0.4 * unit(random);
            const ktPoint2 c = {(2 * unit(random) - 1) * 2.5, (2 * unit(random) - 1) * 2.5};
            bool apart = Inside(rings[0], c);
            for (std::size_t i = 0; i < rings[0].size() && apart; ++i)
                apart = Distance(c, rings[0][i], rings[0][(i + 1) % rings[0].size()]) > s + 0.01;
            for (const auto& q : placed)
                apart = apart && std::hypot(q[0] - c[0], q[1] - c[1]) > q[2] + s + 0.01;
            if (!apart) continue;
            placed.push_back({c[0], c[1], s});
            Ring hole;
            const int m = 3 + static_cast<int>(unit(random) * 12);
            for (int i = 0; i < m; ++i) {
                const double r = s * (0.5 + 0.5 * unit(random));
                hole.push_back(
                    {c[0] + r * std::cos(2 * kPi * i / m), c[1] + r * std::sin(2 * kPi * i / m)});
            }
            rings.push_back(unit(random) < 0.5 ? hole : Reversed(hole));
        }
        ExpectCovered(rings, "round " + std::to_string(round));
    }
}

}  // namespace
