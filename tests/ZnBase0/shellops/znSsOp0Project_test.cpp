// Profiles carried onto planes: points and cubic curves projected along a direction, loops
// extruded onto a plane row by row, an extruded loop moved onto a plane in place, and the
// test that a shell lies in a plane.
#include <cmath>
#include <string>
#include <vector>

#include "ProfileKit.h"

namespace {

using shellops::Bulge;
using shellops::Near;
using shellops::ShellOpTest;

using ProjectTest = ShellOpTest;

const std::vector<znVector> kTriangle = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
const znVector kUp(0, 0, 1);

// The vertices of the shell at height z.
int VerticesAtHeight(const znShell* shell, double z) {
    int n = 0;
    for (const znVertex* v : topo::VerticesOf(shell))
        n += std::fabs(v->Position().GetZ() - z) < 1e-9 ? 1 : 0;
    return n;
}

TEST_F(ProjectTest, ProjectAlongMeetsThePlaneOrAnswersParallel) {
    const znVector x(1, 1, 0);
    const znVector origin(0, 0, 2);
    const struct Case {
        const char* label;
        znVector point;
        znVector direction;
        znVector normal;
        int result;
        znVector expected;
    } cases[] = {
        {"straight onto the plane", x, kUp, kUp, 1, {1, 1, 2}},
        {"normal of any length", x, kUp, {0, 0, 5}, 1, {1, 1, 2}},
        {"oblique direction", x, {1, 0, 1}, kUp, 1, {3, 1, 2}},
        {"direction away from the plane", x, {0, 0, -1}, kUp, 1, {1, 1, 2}},
        {"parallel, off the origin", x, {1, 0, 0}, kUp, 0, {}},
        {"parallel, at the origin", origin, {1, 0, 0}, kUp, 1, origin},
        {"parallel, within tolerance of the origin", origin + znVector(1e-7, 0, 0), {1, 0, 0},
         kUp, 1, origin + znVector(1e-7, 0, 0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        znVector out;
        EXPECT_EQ(znSsOp0::ProjectAlong(k.point, k.direction, origin, k.normal, &out), k.result);
        if (k.result == 1) {
            EXPECT_TRUE(Near(out, k.expected)) << out.GetX() << " " << out.GetY() << " "
                                               << out.GetZ();
        }
    }
}

TEST_F(ProjectTest, ProjectCurveAlongGivesTheCubicOfProjectedControlPoints) {
    const znCurve bulge = Bulge({0, 0, 0}, {3, 0, 1}, {0, 1, 0});
    const znArray<znVector> points = bulge.ControlPoints();
    const znVector d(0, 1, 1);
    const znVector origin(0, 0, 4);
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        const znCurve source = reversed ? bulge.ReversedCopy() : bulge;
        znCurve out;
        znSsOp0::ProjectCurveAlong(source, d, origin, kUp, &out);
        EXPECT_EQ(out.IsReversed(), 0);
        const znArray<znVector> got = out.ControlPoints();
        ASSERT_EQ(got.Size(), 4);
        for (int i = 0; i < 4; ++i) {
            znVector p;
            znSsOp0::ProjectAlong(points[reversed ? 3 - i : i], d, origin, kUp, &p);
            EXPECT_TRUE(Near(got[i], p));
        }
    }
    znCurve out;
    EXPECT_THROW(znSsOp0::ProjectCurveAlong(bulge, {1, 0, 0}, origin, kUp, &out), znErrInvVector);
    znCurve line;
    line.SetLine({0, 0, 0}, {1, 0, 0}, 0.0);
    EXPECT_THROW(znSsOp0::ProjectCurveAlong(line, kUp, origin, kUp, &out), znErrNoModule);
}

TEST_F(ProjectTest, ExtrudedLoopsStackRowsOfSideFaces) {
    const struct Case {
        const char* label;
        std::vector<znVector> profile;
        bool closed;
        const char* before;
        const char* oneRow;
        const char* twoRows;
    } cases[] = {
        // k side edges, k top edges and k side faces a row.
        {"closed loop of three", kTriangle, true, "3 3 2 2", "6 9 5 5", "9 15 8 8"},
        // k + 1, k and k.
        {"open chain of three", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, false, "4 3 1 1",
         "8 10 4 4", "12 17 7 7"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        znHalfEdge* h0 = Wire(0, k.profile, k.closed, true);
        znShell* shell = h0->Vertex()->Shell();
        EXPECT_EQ(Counts(shell), k.before);
        UndoneAfter([&] {
            znHalfEdge* start = nullptr;
            znHalfEdge* end = nullptr;
            const int closed = S().ClassifyLoop(h0->Loop(), &start, &end);
            // The first row runs up onto a plane tilted about the x axis, the second
            // straight onto z = 5.
            S().ExtrudeLoopToPlane(start, end, closed, kUp, {0, 0, 2}, {0, 0.1, 1});
            EXPECT_EQ(Counts(shell), k.oneRow);
            EXPECT_EQ(Invariants(), "");
            S().ExtrudeLoopToPlane(start, end, closed, kUp, {0, 0, 5}, kUp);
            EXPECT_EQ(Counts(shell), k.twoRows);
            EXPECT_EQ(VerticesAtHeight(shell, 5.0), static_cast<int>(k.profile.size()));
            // start and end name the top row: walking it from start reaches end.
            const std::size_t edges = k.profile.size() - (k.closed ? 0 : 1);
            znHalfEdge* a = start;
            for (std::size_t i = 0; i < edges; ++i) {
                EXPECT_NEAR(a->Vertex()->Position().GetZ(), 5.0, 1e-12);
                a = a->Next();
            }
            EXPECT_EQ(a, end);
        });
        E().KillShell(shell);
    }
}

TEST_F(ProjectTest, CurvedLoopCarriesItsCurvesOntoThePlane) {
    const std::vector<znCurve> arcs = profiles::Bulges(kTriangle, {0.5, -0.5, 0});
    znHalfEdge* h0 = Wire(1, kTriangle, true, true, arcs);
    znShell* shell = h0->Vertex()->Shell();
    const znVector d(0, 1, 1);
    const znVector origin(0, 0, 3);
    UndoneAfter([&] {
        S().ExtrudeFaceLoopsToPlane(h0->Face(), d, origin, kUp);
        EXPECT_EQ(Counts(shell), "6 9 5 5");
        // Each curved edge has its projection on the plane, in its own direction.
        for (const znCurve& arc : arcs) {
            const znArray<znVector> cps = arc.ControlPoints();
            int found = 0;
            for (const znEdge* e : topo::EdgesOf(shell)) {
                if (e->Curve()->IsOwned() != 0) continue;
                znCurve c;
                e->FirstHalfEdge()->GetCurve(c);
                const znArray<znVector> got = c.ControlPoints();
                bool same = true;
                for (int i = 0; i < 4; ++i) {
                    znVector p;
                    znSsOp0::ProjectAlong(cps[i], d, origin, kUp, &p);
                    const znVector mine = got[c.IsReversed() != 0 ? 3 - i : i];
                    same = same && Near(mine, p);
                }
                found += same ? 1 : 0;
            }
            EXPECT_EQ(found, 1);
        }
    });
}

TEST_F(ProjectTest, MoveChainOntoPlaneKeepsCurvesRunningTheirWay) {
    const std::vector<znCurve> arcs = profiles::Bulges(kTriangle, {0.5, -0.5, 0});
    znHalfEdge* h0 = Wire(1, kTriangle, true, true, arcs);
    znShell* shell = h0->Vertex()->Shell();
    znHalfEdge* start = nullptr;
    znHalfEdge* end = nullptr;
    const int closed = S().ClassifyLoop(h0->Loop(), &start, &end);
    znHalfEdge* top = start;
    znHalfEdge* topEnd = end;
    S().ExtrudeLoopToPlane(top, topEnd, closed, kUp, {0, 0, 2}, kUp);
    std::vector<znVertex*> ring;
    std::vector<const znGeomData*> data;
    for (znHalfEdge* a = start->Next()->Mate()->Next();; a = a->Next()->Mate()->Next()) {
        ring.push_back(a->Vertex());
        data.push_back(a->Vertex()->Point()->GeomData());
        if (a == start) break;
    }
    ASSERT_EQ(ring.size(), 3u);

    // Already on the plane: the first vertex keeps its point data, the others are re-tied
    // where they were.
    UndoneAfter([&] {
        S().MoveChainOntoPlane(start, end, closed, kUp, {0, 0, 0}, kUp);
        EXPECT_EQ(ring[0]->Point()->GeomData(), data[0]);
        for (std::size_t i = 1; i < ring.size(); ++i) {
            EXPECT_NE(ring[i]->Point()->GeomData(), data[i]);
            EXPECT_EQ(ring[i]->Position().GetZ(), 0.0);
        }
    });
    // Down onto a tilted plane: every vertex and every curve lands on it, and each edge
    // still runs from its first half-edge's vertex to its second's (the invariants).
    const znVector tilt(0.2, 0.1, 1);
    UndoneAfter([&] {
        S().MoveChainOntoPlane(start, end, closed, kUp, {0, 0, -1}, tilt);
        for (const znVertex* v : ring)
            EXPECT_NEAR((v->Position() - znVector(0, 0, -1)) * tilt, 0.0, 1e-12);
        for (znHalfEdge* a = start;; a = a->Next()->Mate()->Next()) {
            EXPECT_EQ(a->Edge()->Curve()->IsOnPlane({0, 0, -1}, tilt * (1 / tilt.Length())), 1);
            if (a->Next()->Mate()->Next() == start) break;
        }
    });
    E().KillShell(shell);
}

TEST_F(ProjectTest, ShellOnPlaneTestsEveryEdge) {
    const struct Case {
        const char* label;
        znVector lift;  // of the first edge's inner control points
        znVector point;
        int result;
    } cases[] = {
        {"flat curves in the plane", {0.5, -0.5, 0}, {5, 5, 0}, 1},
        {"a curve bowing out of it", {0, 0, 0.01}, {5, 5, 0}, 0},
        {"a parallel plane", {0.5, -0.5, 0}, {0, 0, 1e-3}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        std::vector<znCurve> curves = profiles::Bulges(kTriangle, {});
        curves[0] = Bulge(kTriangle[0], kTriangle[1], k.lift);
        znShell* shell = Wire(1, kTriangle, true, false, curves)->Vertex()->Shell();
        EXPECT_EQ(znSsOp0::ShellOnPlane(shell, k.point, kUp), k.result);
        E().KillShell(shell);
    }
}

}  // namespace
