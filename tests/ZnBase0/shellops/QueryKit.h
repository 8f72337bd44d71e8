// Shells for the element queries and the local frames: flat grids of quadrilaterals and
// polylines built by the set builders on a model without history, with the geometry
// elements that name their vertices, edges and faces, and a check that no scratch mark
// outlives a call.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TopologyFixture.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znPolyline.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace querykit {

template <class T>
std::vector<T> Items(const znArray<T>& a) {
    return std::vector<T>(a.Data(), a.Data() + a.Size());
}
template <class T>
znArray<T> Array(const std::vector<T>& v) {
    return znArray<T>(v.data(), static_cast<std::int32_t>(v.size()));
}
template <class T>
std::vector<T> Sorted(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v;
}
// Whether got is want turned round to start elsewhere.
template <class T>
bool SameCycle(const std::vector<T>& got, const std::vector<T>& want) {
    if (got.size() != want.size()) return false;
    for (std::size_t s = 0; s < want.size(); ++s) {
        bool same = true;
        for (std::size_t i = 0; i < want.size() && same; ++i)
            same = got[i] == want[(s + i) % want.size()];
        if (same) return true;
    }
    return want.empty();
}

// The leaf class name of the znError fn throws; "" when it returns.
inline std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const znError& e) {
        return e.Name() != nullptr ? e.Name() : "znError";
    }
    return "";
}

}  // namespace querykit

class QueryTest : public TopologyTest {
  protected:
    static znSsOp& Ops() { return *zn_World->SurfaceShapeOps(); }

    // nx x ny points placed at place(i, j), (i, j, 0) by default, each quadrilateral
    // running counter-clockwise seen from +z on the default place; the rim closes with a
    // bare face.
    void Grid(int nx, int ny, const std::function<znVector(int, int)>& place = {}) {
        nx_ = nx;
        std::vector<znVector> points;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                points.push_back(place ? place(i, j) : znVector(i, j, 0.0));
        std::vector<std::vector<int>> quads;
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i)
                quads.push_back({Id(i, j), Id(i + 1, j), Id(i + 1, j + 1), Id(i, j + 1)});
        Mesh(points, quads);
    }

    // One surface shell of the faces through the point numbers; its points go to points_.
    void Mesh(const std::vector<znVector>& points, const std::vector<std::vector<int>>& faces) {
        znPolygon g;
        for (const znVector& p : points)
            g.Points().Append(p);
        for (const std::vector<int>& f : faces) {
            if (g.PointRuns().Size() > 0) g.PointRuns().Append(-1);
            for (int k : f)
                g.PointRuns().Append(k);
        }
        const znArray<znSs*> made = zn_World->Euler()->BuildFromPolygonSet(g, 0, &points_);
        ASSERT_EQ(made.Size(), 1);
        ASSERT_EQ(points_.Size(), static_cast<std::int32_t>(points.size()));
        shells_.push_back(made[0]->Shell());
    }

    // A curve-set wire through the points, appended after the grid's points.
    void Wire(const std::vector<znVector>& points) {
        znPolyline l;
        for (const znVector& p : points) {
            l.Runs().Append(l.Points().Size());
            l.Points().Append(p);
        }
        znArray<znPoint*> out;
        const znArray<znCs*> made = zn_World->Euler()->BuildFromPolylineSet(l, 0, &out);
        ASSERT_EQ(made.Size(), 1);
        shells_.push_back(made[0]->Shell());
        for (std::int32_t i = 0; i < out.Size(); ++i)
            wire_.push_back(out[i]);
    }

    int Id(int i, int j) const { return j * nx_ + i; }
    znPoint* P(int i, int j) const { return points_[Id(i, j)]; }
    static znVertex* V(const znPoint* p) { return static_cast<znVertex*>(p->Link()); }

    // The curve of the edge between the points.
    static znCurve* E(const znPoint* a, const znPoint* b) {
        const znHalfEdge* h = V(a)->HalfEdge();
        do {
            if (h->Mate()->Vertex() == V(b)) return h->Edge()->Curve();
            h = h->Mate()->Next();
        } while (h != V(a)->HalfEdge());
        ADD_FAILURE() << "no edge between the points";
        return nullptr;
    }

    // The surface of the quadrilateral with lower left corner (i, j).
    znSurface* Q(int i, int j) const {
        const znHalfEdge* h = V(P(i, j))->HalfEdge();
        do {
            if (h->Mate()->Vertex() == V(P(i + 1, j)) && h->Face()->Surface() != nullptr)
                return h->Face()->Surface();
            h = h->Mate()->Next();
        } while (h != V(P(i, j))->HalfEdge());
        ADD_FAILURE() << "no quadrilateral at " << i << ", " << j;
        return nullptr;
    }

    // Whether an element of the shells made here carries a temporary attribute.
    bool AnyScratchMark() const {
        const auto marked = [](const znElem* e) {
            const znArray<znAtDataPtr> list = e->GetAttrList();
            for (std::int32_t i = 0; i < list.Size(); ++i)
                if (std::strchr(list[i]->Name(), '%') != nullptr) return true;
            return false;
        };
        for (const znShell* s : shells_) {
            for (const znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
                if (marked(f)) return true;
                for (const znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
                    const znHalfEdge* h = l->FirstHalfEdge();
                    do {
                        if (marked(h)) return true;
                        h = h->Next();
                    } while (h != l->FirstHalfEdge());
                }
            }
            for (const znEdge* e = s->EdgeRing(); e != nullptr; e = e->Next())
                if (marked(e)) return true;
            for (const znVertex* v = s->VertexRing(); v != nullptr; v = v->Next())
                if (marked(v)) return true;
        }
        return false;
    }

    int nx_ = 0;
    znArray<znPoint*> points_;
    std::vector<znPoint*> wire_;
    std::vector<znShell*> shells_;
};
