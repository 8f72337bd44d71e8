// The shape-operation modules in tests: the Euler topology fixture with a recording step
// open, wires and laminas built through the Euler module at real positions, element
// counts, and the check that an operation leaves a sound model that one undo takes back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "EulerTopoKit.h"
#include "znCsOp0.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znSsOp0.h"
#include "znSurface.h"
#include "znWorld.h"

namespace shellops {

inline znPoint PointAt(const znVector& v) {
    return eulertopo::At(v.GetX(), v.GetY(), v.GetZ());
}

// A cubic from a to b whose inner control points are pushed sideways by lift.
inline znCurve Bulge(const znVector& a, const znVector& b, const znVector& lift) {
    const znVector d = (b - a) * (1.0 / 3.0);
    return znCurve(new znCvBez3(a, a + d + lift, a + d * 2.0 + lift, b), 0.0);
}

// The point of the curve at t, taken along the curve element.
inline znVector At(const znCurve& c, double t) {
    znVector p;
    c.Evaluate(t, &p, nullptr, nullptr);
    return p;
}

// The half-edge's curve along it at t, or the straight line between its ends.
inline znVector AlongHalfEdge(const znHalfEdge* h, double t) {
    znCurve c;
    h->GetCurve(c);
    if (c.DataClass() != 1) return At(c, t);
    const znVector a = h->Vertex()->Position();
    return a + (h->Mate()->Vertex()->Position() - a) * t;
}

inline bool Near(const znVector& a, const znVector& b, double tol = 1e-9) {
    return (a - b).Length() <= tol;
}

class ShellOpTest : public eulertopo::EulerTopoTest {
  protected:
    void SetUp() override {
        EulerTopoTest::SetUp();
        StartRecording();
    }

    static znSsOp0& S() { return *static_cast<znSsOp0*>(zn_World->SurfaceShapeOps()); }
    static znCsOp0& C() { return *static_cast<znCsOp0*>(zn_World->CurveShapeOps()); }

    // A new shell holding a wire through the points: a curve set of the kind, or with ss
    // a surface shell of the kind. Piece k runs from point k to point k + 1 along
    // curves[k] when given, straight otherwise; closed adds the piece back to the first
    // point, which makes the wire's two faces. Returns the half-edge leaving the first
    // vertex.
    static znHalfEdge* Wire(int kind, const std::vector<znVector>& points, bool closed,
                            bool ss = false, const std::vector<znCurve>& curves = {}) {
        const auto curve = [&](std::size_t k) { return curves.empty() ? nullptr : &curves[k]; };
        znPoint first = PointAt(points[0]);
        znHalfEdge* h0 = ss ? E().MakeSs(kind, &first, nullptr) : E().MakeCs(kind, &first);
        znHalfEdge* current = h0;
        for (std::size_t i = 1; i < points.size(); ++i) {
            const znPoint p = PointAt(points[i]);
            E().Mev(current, &p, curve(i - 1));
            current = current->Prev();
        }
        if (closed) E().Mef(current, h0, curve(points.size() - 1));
        return h0;
    }

    static void Tie(znFace* face) {
        znSurface empty;
        E().TieSurface(face, &empty);
    }

    static znVector NormalOf(znFace* face) {
        double area = 0.0;
        return face->OuterLoop()->Normal(&area);
    }

    // A square face of a lamina of the kind, (0, 0) to (4, 4), with a triangular hole
    // whose other side stays a face of its own; the holed face carries a surface, and the
    // other two with surfaced set.
    static znFace* HoledSquare(int kind, bool surfaced) {
        znHalfEdge* square =
            Wire(kind, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, true, true);
        znHalfEdge* hole = Wire(kind, {{1, 1, 0}, {1, 2, 0}, {2, 1, 0}}, true, true);
        znFace* face = square->Face();
        // The side of the triangle that turns against the square becomes the hole.
        if (NormalOf(hole->Face()) * NormalOf(face) > 0.0) hole = hole->Mate();
        znFace* plug = hole->Mate()->Face();
        E().Kfmrh(face, hole->Loop());
        Tie(face);
        if (surfaced) {
            Tie(square->Mate()->Face());
            Tie(plug);
        }
        return face;
    }

    // "V E F L" of the shell.
    static std::string Counts(const znShell* shell) {
        std::size_t loops = 0;
        for (const znFace* f : topo::FacesOf(shell))
            loops += topo::LoopsOf(f).size();
        std::ostringstream out;
        out << topo::VerticesOf(shell).size() << ' ' << topo::EdgesOf(shell).size() << ' '
            << topo::FacesOf(shell).size() << ' ' << loops;
        return out.str();
    }

    // Runs the operation in a step of its own, checks the model's invariants after it, and
    // checks that undoing the step gives back the model as it was. Elements the operation
    // made are gone afterwards; a new step is open again.
    void UndoneAfter(const std::function<void()>& operation) {
        topo::CloseStep(model_);
        const std::string before = Dump();
        topo::OpenStep(model_);
        operation();
        EXPECT_EQ(Invariants(), "");
        topo::CloseStep(model_);
        topo::UndoStep(model_);
        EXPECT_EQ(Dump(), before);
        topo::OpenStep(model_);
    }

    // The operation must throw Err and change nothing.
    template <class Err>
    void RefusedUnchanged(const std::function<void()>& operation) {
        const std::string before = Dump();
        EXPECT_THROW(operation(), Err);
        EXPECT_EQ(Dump(), before);
    }
};

}  // namespace shellops
