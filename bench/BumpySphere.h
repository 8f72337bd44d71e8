// A bumpy sphere as an indexed triangle set, the size of a scanned part: an icosahedron
// whose faces are each split into n x n triangles (n = 71: 100,820 triangles on 50,412
// points), pushed onto the unit sphere and then in or out by a sum of eight plane waves,
// at most 5% of the radius. The waves come from a fixed seed, so every run and every
// machine builds the same set; the points are rounded to floats, as files store them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "znPolygon.h"
#include "znVector.h"

namespace bench {

namespace bumpy {

// A lattice point of a face: its corners' ids with their integer weights (summing to n),
// corners of weight 0 left out and the rest in id order, so that a point on an edge or a
// corner has one key whichever face names it.
using Key = std::array<int, 6>;

inline Key KeyOf(std::array<std::pair<int, int>, 3> weighted) {
    std::sort(weighted.begin(), weighted.end());
    Key key{-1, 0, -1, 0, -1, 0};
    int k = 0;
    for (const auto& [id, weight] : weighted) {
        if (weight == 0) continue;
        key[2 * k] = id;
        key[2 * k + 1] = weight;
        ++k;
    }
    return key;
}

struct Wave {
    znVector direction;
    double frequency = 0.0;
    double phase = 0.0;
    double amplitude = 0.0;
};

inline std::vector<Wave> Waves() {
    std::mt19937 rng(12345);
    const double pi = std::acos(-1.0);
    const auto u = [&rng] { return static_cast<double>(rng()) / 4294967296.0; };
    std::vector<Wave> waves(8);
    for (Wave& w : waves) {
        const double z = 2.0 * u() - 1.0;
        const double azimuth = 2.0 * pi * u();
        const double r = std::sqrt(std::fmax(0.0, 1.0 - z * z));
        w.direction = znVector(r * std::cos(azimuth), r * std::sin(azimuth), z);
        w.frequency = 2.0 + 4.0 * u();
        w.phase = 2.0 * pi * u();
        w.amplitude = 0.5 + 0.5 * u();
    }
    return waves;
}

}  // namespace bumpy

inline znPolygon BumpySphere(int n = 71) {
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    const std::vector<znVector> corners = {
        {-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
        {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<int, 3>> faces = {
        {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9},  {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6},  {3, 6, 8},
        {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    // Every face counter-clockwise seen from outside.
    for (auto& f : faces) {
        const znVector& a = corners[static_cast<std::size_t>(f[0])];
        const znVector& b = corners[static_cast<std::size_t>(f[1])];
        const znVector& c = corners[static_cast<std::size_t>(f[2])];
        if (znVector::Cross(b - a, c - a) * (a + b + c) < 0.0) std::swap(f[1], f[2]);
    }

    // The lattice points, each once, on the unit sphere.
    std::map<bumpy::Key, std::int32_t> index;
    std::vector<znVector> unit;
    const auto point = [&](const std::array<int, 3>& f, int i, int j) {
        const bumpy::Key key = bumpy::KeyOf({{{f[0], n - i - j}, {f[1], i}, {f[2], j}}});
        const auto found = index.find(key);
        if (found != index.end()) return found->second;
        // Worked out from the key, so that faces sharing the point agree to the bit.
        znVector p(0, 0, 0);
        for (int k = 0; k < 3 && key[2 * k] >= 0; ++k)
            p = p + corners[static_cast<std::size_t>(key[2 * k])] * static_cast<double>(key[2 * k + 1]);
        p = p * (1.0 / p.Length());
        const auto id = static_cast<std::int32_t>(unit.size());
        unit.push_back(p);
        index.emplace(key, id);
        return id;
    };

    znPolygon set;
    for (const auto& f : faces) {
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i + j < n; ++i) {
                const std::int32_t a = point(f, i, j);
                const std::int32_t b = point(f, i + 1, j);
                const std::int32_t c = point(f, i, j + 1);
                for (std::int32_t k : {a, b, c, -1})
                    set.PointRuns().Append(k);
                if (i + j + 1 < n) {
                    const std::int32_t d = point(f, i + 1, j + 1);
                    for (std::int32_t k : {b, d, c, -1})
                        set.PointRuns().Append(k);
                }
            }
        }
    }

    const std::vector<bumpy::Wave> waves = bumpy::Waves();
    double total = 0.0;
    for (const bumpy::Wave& w : waves)
        total += w.amplitude;
    std::vector<double> bump(unit.size());
    double largest = 0.0;
    for (std::size_t v = 0; v < unit.size(); ++v) {
        double sum = 0.0;
        for (const bumpy::Wave& w : waves)
            sum += w.amplitude * std::sin(w.frequency * (w.direction * unit[v]) + w.phase);
        bump[v] = sum / total;
        largest = std::fmax(largest, std::fabs(bump[v]));
    }
    for (std::size_t v = 0; v < unit.size(); ++v) {
        const znVector p = unit[v] * (1.0 + 0.05 * bump[v] / largest);
        set.Points().Append(znVector(static_cast<float>(p[0]), static_cast<float>(p[1]),
                                     static_cast<float>(p[2])));
    }
    return set;
}

}  // namespace bench
