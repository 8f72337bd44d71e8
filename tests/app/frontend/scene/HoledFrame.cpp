#include "HoledFrame.h"

#include <gtest/gtest.h>

#include <vector>

#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace holedframe {

roundtest::Mesh Quads() {
    roundtest::Mesh m;
    const double outer[4][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    const double inner[4][2] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    for (double z : {0.0, 1.0}) {
        for (const auto& p : outer)
            m.points.emplace_back(p[0], p[1], z);
        for (const auto& p : inner)
            m.points.emplace_back(p[0], p[1], z);
    }
    // Corner i of the outer square at height h is 8 h + i, of the inner one 8 h + 4 + i.
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        m.faces.push_back({8 + i, 8 + j, 12 + j, 12 + i});  // top
        m.faces.push_back({i, 4 + i, 4 + j, j});            // bottom
        m.faces.push_back({i, j, 8 + j, 8 + i});            // outer wall
        m.faces.push_back({4 + j, 4 + i, 12 + i, 12 + j});  // inner wall
    }
    return m;
}

std::array<znFace*, 2> OpenHoles(znShell* quads) {
    const auto onRim = [](const znVector& p) {
        return p[0] == 0 || p[0] == 3 || p[1] == 0 || p[1] == 3;
    };
    std::vector<znEdge*> spokes;
    for (znEdge* e = quads->EdgeRing(); e != nullptr; e = e->Next()) {
        const znVector a = e->FirstHalfEdge()->Vertex()->Position();
        const znVector b = e->FirstHalfEdge()->Mate()->Vertex()->Position();
        if (a[2] == b[2] && onRim(a) != onRim(b)) spokes.push_back(e);
    }
    EXPECT_EQ(spokes.size(), 8u);
    for (znEdge* e : spokes)
        EXPECT_EQ(zn_World->Euler()->KillEdge(e->FirstHalfEdge(), e->FirstHalfEdge()->Mate(),
                                              nullptr, nullptr, nullptr),
                  1);
    std::array<znFace*, 2> caps = {nullptr, nullptr};
    for (znFace* f = quads->FaceRing(); f != nullptr; f = f->Next()) {
        const znLoop* loops = f->LoopRing();
        if (loops == nullptr || loops->Next() == nullptr) continue;
        caps[f->OuterLoop()->Center()[2] > 0.5 ? 0 : 1] = f;
    }
    EXPECT_NE(caps[0], nullptr);
    EXPECT_NE(caps[1], nullptr);
    return caps;
}

}  // namespace holedframe
