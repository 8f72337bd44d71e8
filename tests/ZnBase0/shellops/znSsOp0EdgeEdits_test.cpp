// Edge and vertex edits: new edges across faces and openings, edges removed with what
// dangles from them, vertices put into edges and taken out again, on polygon and Gregory
// shells. Every edit leaves a sound model that one undo takes back; every refusal
// changes nothing.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "LocalEditKit.h"

namespace {

using localedit::Box;
using localedit::LocalEditTest;
using localedit::Grid;
using shellops::Near;

// The quarter circle's handle: a cubic through (1, 0) and (0, 1) with this inner offset
// stays within 3e-4 of the unit circle.
constexpr double kArc = 0.5522847498;

znCurve Cubic(const znVector& p0, const znVector& p1, const znVector& p2, const znVector& p3) {
    return znCurve(new znCvBez3(p0, p1, p2, p3), 0.0);
}

std::vector<znVector> Controls(const znCurve& c) {
    const znArray<znVector> cps = c.ControlPoints();
    std::vector<znVector> out;
    for (std::int32_t i = 0; i < cps.Size(); ++i)
        out.push_back(cps[i]);
    return out;
}

bool NearAll(const std::vector<znVector>& got, const std::vector<znVector>& want, double tol) {
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!Near(got[i], want[i], tol)) return false;
    return true;
}

class EdgeEditTest : public LocalEditTest {
  protected:
    // A Gregory sheet of one face bent round the z axis: a quarter of the unit cylinder
    // from A (1, 0, 0) to D (0, 1, 1). Its surface's normals at A and D are perpendicular.
    znFace* QuarterCylinder() {
        const std::vector<znVector> corners = {{1, 0, 0}, {0, 1, 0}, {0, 1, 1}, {1, 0, 1}};
        const std::vector<znCurve> sides = {
            Cubic({1, 0, 0}, {1, kArc, 0}, {kArc, 1, 0}, {0, 1, 0}), znCurve(),
            Cubic({0, 1, 1}, {kArc, 1, 1}, {1, kArc, 1}, {1, 0, 1}), znCurve()};
        znHalfEdge* h0 = Wire(1, corners, true, true, sides);
        znFace* face = h0->Face();
        if (!Near(h0->Next()->Vertex()->Position(), corners[1])) face = h0->Mate()->Face();
        Tie(face);
        return face;
    }
};

// ---- ConnectVertices ------------------------------------------------------------------------

TEST_F(EdgeEditTest, ConnectVerticesSplitsTheFaceOrOpeningItIsGiven) {
    znShell* polygonBox = Build(Box(), 0);
    znShell* gregoryBox = Build(Box(), 1);
    znShell* sheet = Build(Grid(2, 1), 0);
    Begin();
    znShell* quarter = QuarterCylinder()->Shell();
    const double g = 4.0 * std::sqrt(2.0) - 4.0;
    EXPECT_NEAR(g, 1.6568542494923806, 1e-15);
    const struct Case {
        const char* label;
        znShell* shell;
        bool bareFace;  // no face given: the opening through both vertices
        znVector a, b;
        std::vector<znVector> controls;  // the new edge's curve from a; none when straight
        const char* counts;
    } cases[] = {
        {"polygon quad: two triangles, a straight edge", polygonBox, false, {0, 0, 1}, {1, 1, 1},
         {}, "8 13 7 7"},
        {"flat Gregory quad: the chord in thirds", gregoryBox, false, {0, 0, 1}, {1, 1, 1},
         {{0, 0, 1}, {1 / 3.0, 1 / 3.0, 1}, {2 / 3.0, 2 / 3.0, 1}, {1, 1, 1}}, "8 13 7 7"},
        {"perpendicular normals: tangents in the planes, lengthened", quarter, false, {1, 0, 0},
         {0, 1, 1}, {{1, 0, 0}, {1, g / 3, g / 3}, {g / 3, 1, 1 - g / 3}, {0, 1, 1}}, "4 5 3 3"},
        {"no face: across the opening's rim", sheet, true, {0, 0, 0}, {2, 1, 0}, {}, "6 8 4 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int bareBefore = BareFaces(c.shell);
        UndoneAfter([&] {
            znFace* face = c.bareFace ? nullptr : FaceThrough(c.shell, {c.a, c.b});
            znCurve* made =
                S().ConnectVertices(face != nullptr ? face->Surface() : nullptr,
                                    PointOf(c.shell, c.a), PointOf(c.shell, c.b), 1);
            znHalfEdge* h = HalfEdge(c.shell, c.a, c.b);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->Edge()->Curve(), made);
            EXPECT_TRUE(NearAll(ControlPoints(h), c.controls, 1e-9));
            if (c.controls.empty()) {
                EXPECT_NE(made->IsOwned(), 0);
            }
            EXPECT_EQ(Counts(c.shell), c.counts);
            if (c.bareFace) {
                EXPECT_EQ(BareFaces(c.shell), bareBefore + 1);
                EXPECT_EQ(h->Face()->Surface(), nullptr);
                EXPECT_EQ(h->Mate()->Face()->Surface(), nullptr);
            } else {
                EXPECT_EQ(BareFaces(c.shell), bareBefore);
                if (c.shell == polygonBox) {
                    EXPECT_EQ(topo::HalfEdgesOf(h->Loop()).size(), 3u);
                    EXPECT_EQ(topo::HalfEdgesOf(h->Mate()->Loop()).size(), 3u);
                }
            }
        });
    }
}

TEST_F(EdgeEditTest, ConnectVerticesRefusesBeforeAnyChange) {
    znShell* box = Build(Box(), 0);
    Begin();
    znFace* top = FaceThrough(box, {{0, 0, 1}, {1, 1, 1}});
    znPoint* a = PointOf(box, {0, 0, 1});
    znPoint* b = PointOf(box, {1, 1, 1});
    RefusedUnchanged<znErrInvPoint>([&] { S().ConnectVertices(top->Surface(), a, a, 0); });
    // A closed box has no opening to connect across.
    RefusedUnchanged<znErrInvPoint>([&] { S().ConnectVertices(nullptr, a, b, 0); });
    // A strut into the top face makes its loop pass the corner twice.
    const znPoint inside = shellops::PointAt({0.5, 0.5, 1});
    E().Mev(topotest::Leaving(top, VertexAt(box, {0, 0, 1})), &inside, nullptr);
    RefusedUnchanged<znErrInvPoint>([&] { S().ConnectVertices(top->Surface(), a, b, 0); });
}

// ---- DeleteEdge -----------------------------------------------------------------------------

TEST_F(EdgeEditTest, DeleteEdgeTakesWhatDanglesAndReportsWhereItStopped) {
    znShell* box = Build(Box(), 0);
    Begin();
    const znVector corner(0, 0, 1), near(0.25, 0.25, 1), far(0.5, 0.5, 1);
    znFace* top = FaceThrough(box, {{0, 0, 1}, {1, 1, 1}});
    // A chain of two edges hangs into the top face from a corner.
    znHalfEdge* fromCorner = topotest::Leaving(top, VertexAt(box, corner));
    const znPoint p1 = shellops::PointAt(near), p2 = shellops::PointAt(far);
    E().Mev(fromCorner, &p1, nullptr);
    E().Mev(fromCorner->Prev(), &p2, nullptr);
    znShell* wire = Wire(0, {{5, 5, 5}, {6, 5, 5}}, false, true)->Vertex()->Shell();
    // A closed edge round a vertex: each of its sides a loop of one half-edge.
    znPoint at = shellops::PointAt({8, 8, 8});
    znHalfEdge* h0 = E().MakeSs(0, &at, nullptr);
    E().Mef(h0, h0, nullptr);
    znShell* ring = h0->Vertex()->Shell();

    const struct Case {
        const char* label;
        znShell* shell;
        znVector a, b;
        znFace* kept;            // null: no face is left
        std::vector<znVector> ends;  // the points the outs receive, in either order
        const char* counts;
    } cases[] = {
        {"between two quads: one hexagon", box, {0, 1, 1}, {0, 1, 0}, nullptr,
         {{0, 1, 1}, {0, 1, 0}}, "10 13 5 5"},
        {"the chain's free edge: the whole chain", box, near, far, top, {corner}, "8 12 6 6"},
        {"the chain's first edge: the whole chain", box, corner, near, top, {corner}, "8 12 6 6"},
        {"a shell's lone edge: the shell", wire, {5, 5, 5}, {6, 5, 5}, nullptr, {}, nullptr},
        {"a closed edge alone: the shell", ring, {8, 8, 8}, {8, 8, 8}, nullptr, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoneAfter([&] {
            const int shellId = c.shell->Id();
            znHalfEdge* h = HalfEdge(c.shell, c.a, c.b);
            znFace* left = c.kept != nullptr ? c.kept : h->Edge()->FirstHalfEdge()->Face();
            const int leftId = left->Id();
            znPoint* endA = nullptr;
            znPoint* endB = nullptr;
            znSurface* s = S().DeleteEdge(h->Edge()->Curve(), &endA, &endB);
            std::vector<znVector> ends;
            for (znPoint* p : {endA, endB})
                if (p != nullptr) ends.push_back(p->Position());
            ASSERT_EQ(ends.size(), c.ends.size());
            if (ends.size() == 2 && !Near(ends[0], c.ends[0])) std::swap(ends[0], ends[1]);
            EXPECT_TRUE(NearAll(ends, c.ends, 1e-12));
            if (c.counts == nullptr) {
                EXPECT_EQ(s, nullptr);
                EXPECT_FALSE(Alive(shellId));
                return;
            }
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->Link()->Id(), leftId);
            EXPECT_EQ(Counts(c.shell), c.counts);
            if (c.kept == nullptr) {
                const auto* face = static_cast<const znFace*>(s->Link());
                EXPECT_EQ(topo::HalfEdgesOf(face->OuterLoop()).size(), 6u);
            }
        });
    }
}

// ---- SplitEdge ------------------------------------------------------------------------------

TEST_F(EdgeEditTest, SplitEdgePutsAVertexOnTheEdgeOrAtThePoint) {
    znShell* polygonBox = Build(Box(), 0);
    znShell* gregoryBox = Build(Box(), 1);
    Begin();
    // A Gregory triangle whose edge from A to B bulges up.
    const znVector A(0, 0, 3), B(3, 0, 3), C(0, 3, 3);
    const znCurve bulge = shellops::Bulge(A, B, {0, 0, 1});
    znShell* bent = Wire(1, {A, B, C}, true, true, {bulge, znCurve(), znCurve()})->Vertex()->Shell();
    const znVector onBulge = shellops::At(bulge, 0.25);
    const std::vector<znVector> upToPoint = Controls(bulge.Split(0.0, 0.25, nullptr, nullptr, nullptr));

    const struct Case {
        const char* label;
        znShell* shell;
        znVector a, b, point;
        int bezier;
        znVector vertex;                 // where the new vertex is
        std::vector<znVector> firstPiece;  // the curve from a to the vertex; none: straight
    } cases[] = {
        {"polygon: the flag counts for nothing", polygonBox, {0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, 1,
         {0.5, 0, 0}, {}},
        {"straight Gregory edge: a straight cubic split", gregoryBox, {0, 0, 0}, {1, 0, 0},
         {0.5, 0, 0}, 1, {0.5, 0, 0}, {{0, 0, 0}, {1 / 6.0, 0, 0}, {2 / 6.0, 0, 0}, {0.5, 0, 0}}},
        {"without the flag the edge goes straight to the point", bent, A, B, {1.5, 0, 5}, 0,
         {1.5, 0, 5}, {}},
        {"a point on the curve splits it there", bent, A, B, onBulge, 1, onBulge, upToPoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoneAfter([&] {
            znPoint at = shellops::PointAt(c.point);
            znPoint* made = S().SplitEdge(CurveOf(c.shell, c.a, c.b), &at, c.bezier);
            ASSERT_NE(made, nullptr);
            EXPECT_TRUE(Near(made->Position(), c.vertex, 1e-9));
            const znHalfEdge* first = HalfEdge(c.shell, c.a, c.vertex);
            const znHalfEdge* second = HalfEdge(c.shell, c.vertex, c.b);
            ASSERT_TRUE(first != nullptr && second != nullptr);
            EXPECT_TRUE(NearAll(ControlPoints(first), c.firstPiece, 1e-9));
            EXPECT_EQ(ControlPoints(second).empty(), c.firstPiece.empty());
        });
    }
}

TEST_F(EdgeEditTest, SplitEdgeRefusesAPointWithoutAPositionBeforeAnyChange) {
    znShell* box = Build(Box(), 1);
    Begin();
    znCurve* edge = CurveOf(box, {0, 0, 0}, {1, 0, 0});
    znPoint nowhere;
    RefusedUnchanged<znErrInvPoint>([&] { S().SplitEdge(edge, nullptr, 1); });
    RefusedUnchanged<znErrInvPoint>([&] { S().SplitEdge(edge, &nowhere, 0); });
}

TEST_F(EdgeEditTest, SplitEdgeWithTheFlagSplitsAtTheFootAndTakesThePoint) {
    Begin();
    const znVector A(0, 0, 0), B(3, 0, 0), C(0, 3, 0), off(1.5, 0.2, 2);
    const znCurve bulge = shellops::Bulge(A, B, {0, 0, 1});
    znShell* bent = Wire(1, {A, B, C}, true, true, {bulge, znCurve(), znCurve()})->Vertex()->Shell();
    znVector foot;
    double t = 0.0, distance = 0.0;
    ASSERT_NE(bulge.ProjectPoint(off, &foot, &t, &distance, 1, 0.0, 1, 0.5), 0);
    ASSERT_GT(distance, 0.5);
    const std::vector<znVector> upToFoot = Controls(bulge.Split(0.0, t, nullptr, nullptr, nullptr));
    UndoneAfter([&] {
        znPoint at = shellops::PointAt(off);
        znPoint* made = S().SplitEdge(CurveOf(bent, A, B), &at, 1);
        // The curve is split at the foot, then its ends follow the vertex to the point.
        EXPECT_TRUE(Near(made->Position(), off, 1e-12));
        const std::vector<znVector> first = ControlPoints(HalfEdge(bent, A, off));
        ASSERT_EQ(first.size(), 4u);
        EXPECT_TRUE(Near(first[1], upToFoot[1], 1e-9));
        EXPECT_TRUE(Near(first[3], off, 1e-12));
        EXPECT_EQ(ControlPoints(HalfEdge(bent, off, B)).size(), 4u);
        EXPECT_EQ(Counts(bent), "4 4 2 2");
    });
}

// ---- RemoveVertex ---------------------------------------------------------------------------

TEST_F(EdgeEditTest, RemoveVertexJoinsTheTwoEdges) {
    znShell* box = Build(Box(), 0);
    Begin();
    const znVector P0(0, 0, 0), P3(3, 0, 0);
    const znCurve whole = Cubic(P0, {1, 1, 0.5}, {2, 1, -0.5}, P3);
    const znVector mid = shellops::At(whole, 0.5);
    znCurve firstHalf = whole.Split(0.0, 0.5, nullptr, nullptr, nullptr);
    znCurve secondHalf = whole.Split(0.5, 1.0, nullptr, nullptr, nullptr);
    znShell* split = Wire(1, {P0, mid, P3, {1.5, -2, 0}}, true, true,
                          {firstHalf, secondHalf, znCurve(), znCurve()})
                         ->Vertex()
                         ->Shell();
    znShell* line = Wire(0, {{0, 5, 0}, {1, 5, 0}, {2, 5, 0}, {1, 6, 0}}, true, true)->Vertex()->Shell();

    const struct Case {
        const char* label;
        znShell* shell;
        znVector vertex, a, b;
        int bezier;
        std::vector<znVector> joined;  // the curve from a to b; none: straight
    } cases[] = {
        {"a cubic split in the middle comes back", split, mid, P0, P3, 1, Controls(whole)},
        {"without the flag the join is straight", split, mid, P0, P3, 0, {}},
        {"collinear polygon edges", line, {1, 5, 0}, {0, 5, 0}, {2, 5, 0}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoneAfter([&] {
            znPoint removed;
            znCurve* made = S().RemoveVertex(PointOf(c.shell, c.vertex), &removed, c.bezier);
            EXPECT_TRUE(Near(removed.Position(), c.vertex, 1e-15));
            const znHalfEdge* h = HalfEdge(c.shell, c.a, c.b);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->Edge()->Curve(), made);
            EXPECT_TRUE(NearAll(ControlPoints(h), c.joined, 1e-12));
            EXPECT_EQ(Counts(c.shell), "3 3 2 2");
        });
    }
    RefusedUnchanged<znErrInvPoint>([&] { S().RemoveVertex(PointOf(box, {0, 0, 0}), nullptr, 1); });
}

}  // namespace
