// The quadric reducer in tests: meshes beyond the rounding fixture's (cylinders, strips,
// subdivided cubes, triangle grids, octahedra), face and corner attributes set in a step,
// and the checks every reduction must pass: sound topology, nothing of the reducer's
// scratch state left after its step, quadrilaterals kept.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "EulerSteps.h"
#include "Invariants.h"
#include "ModelDump.h"
#include "RoundFixture.h"
#include "TopologyWorld.h"
#include "znAtValues.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znQEMReduce.h"
#include "znQEMTree.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace qemtest {

using roundtest::Mesh;

inline bool Near(const znVector& a, const znVector& b, double tol) {
    return (a - b).Length() <= tol;
}

// n quads around the z axis (unit radius) and m along it, from z = 0 to z = m / 4; both
// ends are openings. Corner (i, j) has index j * n + i.
inline Mesh Cylinder(int n, int m) {
    Mesh c;
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * M_PI * i / n;
            c.points.emplace_back(std::cos(a), std::sin(a), 0.25 * j);
        }
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) {
            const int i1 = (i + 1) % n;
            c.faces.push_back({j * n + i, j * n + i1, (j + 1) * n + i1, (j + 1) * n + i});
        }
    return c;
}

// The cube [-1, 1]^3 with each face split into k x k quads on shared corners.
inline Mesh SubdividedCube(int k) {
    const Mesh cube = roundtest::Cube();
    Mesh m;
    std::map<std::tuple<long, long, long>, int> index;
    const auto at = [&](const znVector& p) {
        const auto key = std::make_tuple(std::lround(p.GetX() * k), std::lround(p.GetY() * k),
                                         std::lround(p.GetZ() * k));
        const auto it = index.find(key);
        if (it != index.end()) return it->second;
        m.points.push_back(p);
        return index[key] = static_cast<int>(m.points.size()) - 1;
    };
    for (const std::vector<int>& f : cube.faces) {
        const znVector a = cube.points[static_cast<std::size_t>(f[0])];
        const znVector du = (cube.points[static_cast<std::size_t>(f[1])] - a) / k;
        const znVector dv = (cube.points[static_cast<std::size_t>(f[3])] - a) / k;
        for (int t = 0; t < k; ++t)
            for (int s = 0; s < k; ++s) {
                const znVector p = a + du * s + dv * t;
                m.faces.push_back({at(p), at(p + du), at(p + du + dv), at(p + dv)});
            }
    }
    return m;
}

// Every quadrilateral of the mesh split into two triangles across its corners 0 and 2.
inline Mesh Triangulated(Mesh m) {
    std::vector<std::vector<int>> faces;
    for (const std::vector<int>& q : m.faces) {
        faces.push_back({q[0], q[1], q[2]});
        faces.push_back({q[0], q[2], q[3]});
    }
    m.faces = faces;
    return m;
}

// The flat grid with every quad split along its rising diagonal into two triangles.
inline Mesh TriangleGrid(int nx, int ny) {
    return Triangulated(roundtest::Grid(nx, ny));
}

// An nx by ny grid of unit squares, each split along the diagonal chosen by split(i, j):
// true for the one through its corners (i, j) and (i + 1, j + 1).
template <class F>
inline Mesh SplitGrid(int nx, int ny, F split) {
    Mesh g = roundtest::Grid(nx, ny);
    std::vector<std::vector<int>> faces;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const std::vector<int>& q = g.faces[static_cast<std::size_t>(j * nx + i)];
            if (split(i, j)) {
                faces.push_back({q[0], q[1], q[2]});
                faces.push_back({q[0], q[2], q[3]});
            } else {
                faces.push_back({q[0], q[1], q[3]});
                faces.push_back({q[1], q[2], q[3]});
            }
        }
    g.faces = faces;
    return g;
}

// The regular octahedron of radius 1: eight triangles, four at every corner.
inline Mesh Octahedron() {
    return {{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
            {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}}};
}

inline std::vector<znFace*> Faces(const znShell* shell) {
    return topo::FacesOf(shell);
}

inline std::vector<znEdge*> Edges(const znShell* shell) {
    return topo::EdgesOf(shell);
}

inline int VertexCount(const znShell* shell) {
    return static_cast<int>(topo::VerticesOf(shell).size());
}

inline int Sides(const znLoop* loop) {
    return static_cast<int>(topo::HalfEdgesOf(loop).size());
}

// "n k" for every real face with k sides other than want, each once.
inline std::string FacesNotOf(const znShell* shell, int want) {
    std::map<int, int> odd;
    for (znFace* f : Faces(shell))
        if (f->Surface() != nullptr && Sides(f->OuterLoop()) != want) ++odd[Sides(f->OuterLoop())];
    std::ostringstream out;
    for (const auto& [k, n] : odd)
        out << n << "x" << k << ' ';
    return out.str();
}

// Elements of the model that still carry a '%' attribute or a scratch bit 20 to 23.
inline std::string Leftovers(const znModel& model) {
    std::ostringstream out;
    const auto check = [&](const znElem* e, const char* what) {
        if ((e->Flags() & znQEMReduce::kScratchBits) != 0) out << what << e->Id() << " bits ";
        const znArray<znAtDataPtr> list = e->GetAttrList();
        for (std::int32_t i = 0; i < list.Size(); ++i)
            if (list[i] && list[i]->Name()[1] == '%') out << what << e->Id() << ' ' << list[i]->Name() << ' ';
    };
    for (znShell* s : topo::ShellsOf(&model)) {
        check(s, "S");
        for (znFace* f : Faces(s)) {
            check(f, "F");
            for (znLoop* l : topo::LoopsOf(f))
                for (znHalfEdge* h : topo::HalfEdgesOf(l))
                    check(h, "H");
        }
        for (znEdge* e : Edges(s))
            check(e, "E");
        for (znVertex* v : topo::VerticesOf(s))
            check(v, "V");
    }
    return out.str();
}

class QEMTest : public roundtest::RoundFixture {
  protected:
    znShell* BuildShell(const Mesh& m) {
        znSs* ss = Build(m);
        return ss != nullptr ? ss->Shell() : nullptr;
    }
    // A registered texture-coordinate type, as the scene attributes register it.
    static void RegisterTexCoords() {
        zn_World->RegisterAttrType(znAtDataPtr(new znAtVector("H@TxtCrd")).Get());
    }
    // Sets a one-int attribute; a recorded name is registered as an int type first when the
    // scene attributes have not registered it.
    static void SetInt(znElem* e, const char* name, int value) {
        if (name[1] != '!' && !zn_World->FindAttrType(name))
            zn_World->RegisterAttrType(znAtDataPtr(new znAtInt(name)).Get());
        znAtDataPtr a(new znAtInt(name));
        a->SetValues(&value, 1);
        e->SetAttr(a.Get(), 0);
    }
    static znVector Coord(const znHalfEdge* h) {
        const znAtDataPtr a = h->GetAttr("H@TxtCrd");
        return a && a->Count() > 0 ? static_cast<const znVector*>(a->Data())[0]
                                   : znVector(0, 0, 1);
    }
    // Every corner of the face takes map(position) as its texture coordinate.
    static void MapCorners(znFace* f, const std::function<znVector(const znVector&)>& map) {
        const znHalfEdge* h0 = f->OuterLoop()->FirstHalfEdge();
        const znHalfEdge* h = h0;
        do {
            SetVector(const_cast<znHalfEdge*>(h), "H@TxtCrd", map(h->Vertex()->Position()));
            h = h->Next();
        } while (h != h0);
    }
    // The centre of the face's outer loop.
    static znVector Centre(const znFace* f) { return f->OuterLoop()->Center(); }

    // Runs the reduction in a step of its own and checks what every reduction leaves.
    void Reduce(znShell* shell, double ratio, double angle, const char* link = nullptr) {
        InStep([&] {
            znQEMReduce r(shell, link);
            r.Run(ratio, angle);
        });
        EXPECT_EQ(topo::CheckInvariants(*model_), "");
        EXPECT_EQ(Leftovers(*model_), "");
    }
};

}  // namespace qemtest
