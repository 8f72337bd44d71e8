// The bumpy sphere that the mesh benchmarks share: an icosahedron with every face split
// into 71 x 71 triangles (100,820 triangles on 50,412 points) on the unit sphere, each point
// p moved to radius 1 + 0.05 n(p) / max |n|, where n is a sum of eight plane waves drawn
// from std::mt19937(12345). Points are stored as floats, as a file would give them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "znPolygon.h"
#include "znVector.h"

namespace bench {

inline znPolygon BumpySphere(int n = 71) {
    const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<znVector> ico = {{-1, phi, 0}, {1, phi, 0},   {-1, -phi, 0}, {1, -phi, 0},
                                 {0, -1, phi}, {0, 1, phi},   {0, -1, -phi}, {0, 1, -phi},
                                 {phi, 0, -1}, {phi, 0, 1},   {-phi, 0, -1}, {-phi, 0, 1}};
    for (znVector& v : ico)
        v = v / v.Length();
    std::vector<std::array<int, 3>> tri = {
        {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},  {4, 9, 5},  {2, 4, 11},  {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};

    // The waves.
    std::mt19937 rng(12345);
    const auto u = [&rng] { return static_cast<double>(rng()) / 4294967296.0; };
    struct Wave {
        znVector d;
        double f, phase, a;
    };
    std::vector<Wave> waves;
    double amplitudes = 0.0;
    for (int k = 0; k < 8; ++k) {
        const double z = 2.0 * u() - 1.0;
        const double azimuth = 2.0 * M_PI * u();
        const double r = std::sqrt(1.0 - z * z);
        Wave w;
        w.d = znVector(r * std::cos(azimuth), r * std::sin(azimuth), z);
        w.f = 2.0 + 4.0 * u();
        w.phase = 2.0 * M_PI * u();
        w.a = 0.5 + 0.5 * u();
        amplitudes += w.a;
        waves.push_back(w);
    }
    const auto noise = [&](const znVector& p) {
        double s = 0.0;
        for (const Wave& w : waves)
            s += w.a * std::sin(w.f * (w.d * p) + w.phase);
        return s / amplitudes;
    };

    // Points on the sphere, each once: corners by icosahedron index, edge points counted
    // from the edge's lower corner, inner points per face.
    std::vector<znVector> unit(ico);
    std::map<std::tuple<int, int, int>, int> edgePoint;
    const auto edgeIndex = [&](int a, int b, int k) {
        if (a > b) {
            std::swap(a, b);
            k = n - k;
        }
        const auto key = std::make_tuple(a, b, k);
        const auto it = edgePoint.find(key);
        if (it != edgePoint.end()) return it->second;
        znVector p = ico[static_cast<std::size_t>(a)] +
                     (ico[static_cast<std::size_t>(b)] - ico[static_cast<std::size_t>(a)]) * (static_cast<double>(k) / n);
        unit.push_back(p / p.Length());
        return edgePoint[key] = static_cast<int>(unit.size()) - 1;
    };
    std::vector<std::int32_t> runs;
    for (const auto& t : tri) {
        const znVector A = ico[static_cast<std::size_t>(t[0])];
        const znVector B = ico[static_cast<std::size_t>(t[1])];
        const znVector C = ico[static_cast<std::size_t>(t[2])];
        // Index of the point with i steps towards B and j towards C.
        std::vector<int> grid(static_cast<std::size_t>((n + 1) * (n + 1)), -1);
        const auto at = [&](int i, int j) -> int& { return grid[static_cast<std::size_t>(j * (n + 1) + i)]; };
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i + j <= n; ++i) {
                int idx = -1;
                if (i == 0 && j == 0) idx = t[0];
                else if (i == n) idx = t[1];
                else if (j == n) idx = t[2];
                else if (j == 0) idx = edgeIndex(t[0], t[1], i);
                else if (i == 0) idx = edgeIndex(t[0], t[2], j);
                else if (i + j == n) idx = edgeIndex(t[1], t[2], j);
                else {
                    znVector p = A + (B - A) * (static_cast<double>(i) / n) + (C - A) * (static_cast<double>(j) / n);
                    unit.push_back(p / p.Length());
                    idx = static_cast<int>(unit.size()) - 1;
                }
                at(i, j) = idx;
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i + j < n; ++i) {
                for (int k : {at(i, j), at(i + 1, j), at(i, j + 1), -1})
                    runs.push_back(k);
                if (i + j < n - 1)
                    for (int k : {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), -1})
                        runs.push_back(k);
            }
    }
    std::vector<double> bumps(unit.size());
    double largest = 0.0;
    for (std::size_t i = 0; i < unit.size(); ++i) {
        bumps[i] = noise(unit[i]);
        largest = std::max(largest, std::fabs(bumps[i]));
    }
    znPolygon mesh;
    for (std::size_t i = 0; i < unit.size(); ++i) {
        const znVector p = unit[i] * (1.0 + 0.05 * bumps[i] / largest);
        mesh.Points().Append(znVector(static_cast<float>(p.GetX()), static_cast<float>(p.GetY()),
                                      static_cast<float>(p.GetZ())));
    }
    for (const std::int32_t k : runs)
        mesh.PointRuns().Append(k);
    return mesh;
}

}  // namespace bench
