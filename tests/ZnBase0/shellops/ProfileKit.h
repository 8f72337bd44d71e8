// What the tests of revolution, projection and sweeps share: curved profiles, the count of
// bare faces, and the check of the two cap outputs.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ShellOpKit.h"

namespace profiles {

// The closed wire's curves through the points, each pushed sideways by lift.
inline std::vector<znCurve> Bulges(const std::vector<znVector>& points, const znVector& lift) {
    std::vector<znCurve> out;
    for (std::size_t i = 0; i < points.size(); ++i)
        out.push_back(shellops::Bulge(points[i], points[(i + 1) % points.size()], lift));
    return out;
}

inline int BareFaces(const znShell* shell) {
    int n = 0;
    for (const znFace* f : topo::FacesOf(shell))
        n += f->Surface() == nullptr ? 1 : 0;
    return n;
}

// The faces of the two cap outputs, each tied to its surface; both outputs null and null
// faces when no caps were asked for.
inline std::pair<znFace*, znFace*> CapFaces(znSurface* moved, znSurface* kept, bool capped) {
    if (!capped) {
        EXPECT_EQ(moved, nullptr);
        EXPECT_EQ(kept, nullptr);
        return {nullptr, nullptr};
    }
    EXPECT_NE(moved, nullptr);
    EXPECT_NE(kept, nullptr);
    if (moved == nullptr || kept == nullptr) return {nullptr, nullptr};
    auto* far = static_cast<znFace*>(moved->Link());
    auto* near = static_cast<znFace*>(kept->Link());
    EXPECT_EQ(far->Surface(), moved);
    EXPECT_EQ(near->Surface(), kept);
    return {far, near};
}

}  // namespace profiles
