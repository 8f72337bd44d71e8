// The local edits of faces, edges and vertices in tests: shells built unrecorded from
// corner lists before the model gets its history, so that every edit lands in a step of
// its own, and the lookups that name their elements by position.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "LaminaKit.h"
#include "RoundFixture.h"

namespace localedit {

using roundtest::Grid;  // its back is one bare face
using roundtest::Mesh;
using roundtest::Moved;

// The unit cube, every face counter-clockwise seen from outside; corners 0 to 3 at z = 0,
// 4 to 7 above them at z = 1.
inline Mesh Box() {
    return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
            {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}};
}

class LocalEditTest : public shellops::LaminaTest {
  protected:
    // No step yet: shells are built first, then Begin gives the model its history.
    void SetUp() override { eulertopo::EulerTopoTest::SetUp(); }

    // A surface shell of the kind from the mesh, unrecorded; before Begin only.
    znShell* Build(const Mesh& m, int kind) {
        znArray<znPoint*> points;
        const znArray<znSs*> made =
            B().BuildFromPolygonSet(roundtest::PolygonSet(m), kind, &points, model_);
        EXPECT_EQ(made.Size(), 1);
        return made.Size() == 1 ? made[0]->Shell() : nullptr;
    }
    // The model's history with an open step.
    void Begin() { StartRecording(); }
    // Rounds the polygon shell into a Gregory shell in the open step.
    static void Round(znShell* shell) {
        S().RoundShell(static_cast<znSs*>(shell->Shape()));
    }

    static znVertex* VertexAt(const znShell* shell, const znVector& p) {
        for (znVertex* v : topo::VerticesOf(shell))
            if (shellops::Near(v->Position(), p, 1e-9)) return v;
        ADD_FAILURE() << "no vertex at " << p.GetX() << " " << p.GetY() << " " << p.GetZ();
        return nullptr;
    }
    static znPoint* PointOf(const znShell* shell, const znVector& p) {
        const znVertex* v = VertexAt(shell, p);
        return v != nullptr ? v->Point() : nullptr;
    }
    // The half-edge running from a to b.
    static znHalfEdge* HalfEdge(const znShell* shell, const znVector& a, const znVector& b) {
        for (znEdge* e : topo::EdgesOf(shell)) {
            for (znHalfEdge* h : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
                if (shellops::Near(h->Vertex()->Position(), a) &&
                    shellops::Near(h->Mate()->Vertex()->Position(), b))
                    return h;
            }
        }
        ADD_FAILURE() << "no edge";
        return nullptr;
    }
    static znCurve* CurveOf(const znShell* shell, const znVector& a, const znVector& b) {
        const znHalfEdge* h = HalfEdge(shell, a, b);
        return h != nullptr ? h->Edge()->Curve() : nullptr;
    }
    // The face whose loops pass every one of the points.
    static znFace* FaceThrough(const znShell* shell, const std::vector<znVector>& corners) {
        for (znFace* f : topo::FacesOf(shell)) {
            bool all = true;
            for (const znVector& c : corners) {
                bool on = false;
                for (znLoop* l : topo::LoopsOf(f))
                    for (znHalfEdge* h : topo::HalfEdgesOf(l))
                        on = on || shellops::Near(h->Vertex()->Position(), c);
                all = all && on;
            }
            if (all && f->Surface() != nullptr) return f;
        }
        ADD_FAILURE() << "no face through the corners";
        return nullptr;
    }
    // The four control points of the edge's curve along h, or none without one.
    static std::vector<znVector> ControlPoints(const znHalfEdge* h) {
        znCurve c;
        h->GetCurve(c);
        if (c.Data() == nullptr || c.DataClass() != 2) return {};
        return {shellops::At(c, 0.0), ControlPoint(c, 1), ControlPoint(c, 2), shellops::At(c, 1.0)};
    }

  private:
    // Inner control point k (1 or 2) along the curve's own direction.
    static znVector ControlPoint(const znCurve& c, int k) {
        znVector p;
        c.ControlPoint(&p, c.IsReversed() ? 3 - k : k);
        return p;
    }
};

}  // namespace localedit
