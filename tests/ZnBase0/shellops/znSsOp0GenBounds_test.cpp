// Shells from closed boundaries of curves: laminas along the boundaries, holes as inner
// loops, curves that collapse, gaps closed or refused, texture coordinates at corners,
// sewing with and without the second pass, and malformed input refused before anything
// is made.
#include <limits>
#include <string>
#include <vector>

#include "GenKit.h"
#include "znAtValues.h"
#include "znBound.h"
#include "znCvLine.h"

namespace {

using shellops::Bulge;
using shellops::Near;
using shellops::GenTest;

znCurve Line(const znVector& a, const znVector& b) {
    return znCurve(new znCvLine(a, b), 0.0);
}

// The closed polygon through the points as straight sides.
std::vector<znCurve> Sides(const std::vector<znVector>& points) {
    std::vector<znCurve> out;
    for (std::size_t i = 0; i < points.size(); ++i)
        out.push_back(Line(points[i], points[(i + 1) % points.size()]));
    return out;
}

// A boundary of the curves, with a corner vector per entry when corners are given.
znBound Bound(const std::vector<znCurve>& curves, const std::vector<znVector>& corners = {}) {
    znBound b(static_cast<std::int32_t>(curves.size()), corners.empty() ? 0 : 1);
    for (std::size_t i = 0; i < curves.size(); ++i) {
        *b.Curve(static_cast<std::int32_t>(i)) = curves[i];
        if (!corners.empty()) *b.Point(static_cast<std::int32_t>(i)) = corners[i];
    }
    return b;
}

znArray<znBound> Bounds(const std::vector<znBound>& bounds) {
    znArray<znBound> out;
    for (const znBound& b : bounds)
        out.Append(b);
    return out;
}

znArray<int> Ints(const std::vector<int>& values) {
    znArray<int> out;
    for (int v : values)
        out.Append(v);
    return out;
}

const std::vector<znVector> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<znVector> kOuter = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
// Inside kOuter, running the other way round.
const std::vector<znVector> kHole = {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}};

class GenBoundsTest : public GenTest {
  protected:
    static znArray<znSs*> Generate(const std::vector<znBound>& bounds, const std::vector<int>& outer,
                                   double tolerance = 0.0, int kind = 0, int secondPass = 0) {
        return S().GenerateSsFromCurvesIndexed(Bounds(bounds), Ints(outer), znArray<znSurface*>(),
                                               tolerance, kind, secondPass);
    }
};

TEST_F(GenBoundsTest, BoundariesBecomeLaminas) {
    // A boundary whose only curve is shorter than the tolerance of 0.01.
    const znBound speck = Bound({Line({9, 9, 0}, {9.001, 9, 0}), Line({9.001, 9, 0}, {9, 9, 0})});
    const std::vector<znVector> tee = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const std::vector<znVector> teeLeft = {{0, -1, 0}, {1, -1, 0}, {1, 0, 0}, {0, 0, 0}};
    const std::vector<znVector> teeRight = {{1, -1, 0}, {2, -1, 0}, {2, 0, 0}, {1, 0, 0}};
    const std::vector<znVector> beside = {{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    const struct Case {
        const char* label;
        std::vector<znBound> bounds;
        std::vector<int> outer;
        double tolerance;
        int secondPass;
        std::vector<std::string> counts;  // "V E F L" per resulting shell
        std::vector<int> surfaced;        // surfaced faces per resulting shell
    } cases[] = {
        {"no boundaries", {}, {}, 0.0, 0, {}, {}},
        {"a first boundary without entries", {znBound(), Bound(Sides(kTriangle))}, {}, 0.0, 0, {}, {}},
        {"a triangle", {Bound(Sides(kTriangle))}, {-1}, 0.0, 0, {"3 3 2 2"}, {1}},
        {"a triangle beyond the outer indices", {Bound(Sides(kTriangle))}, {}, 0.0, 0, {"3 3 2 2"}, {0}},
        {"a square with a square hole", {Bound(Sides(kOuter)), Bound(Sides(kHole))}, {-1, 0}, 0.0, 0,
         {"8 8 3 4"}, {1}},
        {"a collapsed boundary gives nothing", {speck}, {-1}, 0.01, 0, {}, {}},
        {"a hole in a collapsed boundary goes too", {speck, Bound(Sides(kTriangle))}, {-1, 0}, 0.01, 0,
         {}, {}},
        {"two triangles sharing an edge", {Bound(Sides(kTriangle)), Bound(Sides(beside))}, {-1, -1}, 0.0,
         1, {"4 5 3 3"}, {2}},
        {"a vertex on an edge, one pass",
         {Bound(Sides(tee)), Bound(Sides(teeLeft)), Bound(Sides(teeRight))}, {-1, -1, -1}, 0.0, 0,
         {"4 4 2 2", "6 7 3 3"}, {1, 2}},
        {"a vertex on an edge, second pass",
         {Bound(Sides(tee)), Bound(Sides(teeLeft)), Bound(Sides(teeRight))}, {-1, -1, -1}, 0.0, 1,
         {"8 10 4 4"}, {3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        UndoneAfter([&] {
            const znArray<znSs*> made = Generate(k.bounds, k.outer, k.tolerance, 0, k.secondPass);
            ASSERT_EQ(static_cast<std::size_t>(made.Size()), k.counts.size());
            EXPECT_EQ(topo::ShellsOf(model_).size(), k.counts.size());
            for (std::int32_t i = 0; i < made.Size(); ++i) {
                ASSERT_NE(made[i], nullptr);
                const auto at = static_cast<std::size_t>(i);
                EXPECT_EQ(Counts(made[i]->Shell()), k.counts[at]);
                EXPECT_EQ(static_cast<int>(Faces(made[i]->Shell(), true).size()), k.surfaced[at]);
            }
        });
    }
}

TEST_F(GenBoundsTest, FacesRunAlongTheirBoundariesAndHolesAgainst) {
    UndoneAfter([&] {
        const znArray<znSs*> made = Generate({Bound(Sides(kOuter)), Bound(Sides(kHole))}, {-1, 0});
        ASSERT_EQ(made.Size(), 1);
        const std::vector<znFace*> surfaced = Faces(made[0]->Shell(), true);
        ASSERT_EQ(surfaced.size(), 1u);
        EXPECT_TRUE(RunsAlong(surfaced[0], kOuter));
        const std::vector<znLoop*> loops = topo::LoopsOf(surfaced[0]);
        ASSERT_EQ(loops.size(), 2u);
        const znLoop* inner = loops[0] == surfaced[0]->OuterLoop() ? loops[1] : loops[0];
        std::vector<znVector> along;
        for (znHalfEdge* h : topo::HalfEdgesOf(inner))
            along.push_back(h->Vertex()->Position());
        ASSERT_EQ(along.size(), kHole.size());
        // The same cycle as the hole's boundary.
        std::size_t start = 0;
        while (start < along.size() && !Near(along[start], kHole[0]))
            ++start;
        ASSERT_LT(start, along.size());
        for (std::size_t i = 0; i < kHole.size(); ++i)
            EXPECT_TRUE(Near(along[(start + i) % along.size()], kHole[i]));
    });
}

TEST_F(GenBoundsTest, CurvedSidesNeedACurvedKindAndGapsAreClosedWithinTheTolerance) {
    const znVector a(0, 0, 0), b(2, 0, 0), c(1, 2, 0);
    const znCurve arc = Bulge(a, b, znVector(0, -0.5, 0));
    const std::vector<znCurve> curved = {arc, Line(b, c), Line(c, a)};

    // A polygon shell takes straight edges only.
    UndoneAfter([&] { EXPECT_THROW(Generate({Bound(curved)}, {-1}, 0.0, 0), znErrInvSsType); });

    UndoneAfter([&] {
        const znArray<znSs*> made = Generate({Bound(curved)}, {-1}, 0.0, 1);
        ASSERT_EQ(made.Size(), 1);
        int bezier = 0;
        for (znEdge* e : topo::EdgesOf(made[0]->Shell()))
            bezier += e->Curve() != nullptr && e->Curve()->DataClass() == 2 ? 1 : 0;
        EXPECT_EQ(bezier, 1);
    });

    // The arc starts 0.001 away from where the side before it ends.
    const znVector off(2.001, 0, 0);
    const std::vector<znCurve> gapped = {Line(a, off - znVector(0.001, 0, 0)),
                                         Bulge(off, c, znVector(0.3, 0, 0)), Line(c, a)};
    for (const double tolerance : {0.01, -0.005}) {
        SCOPED_TRACE(tolerance);
        UndoneAfter([&] {
            const znArray<znSs*> made = Generate({Bound(gapped)}, {-1}, tolerance, 1);
            ASSERT_EQ(made.Size(), 1);
            for (znEdge* e : topo::EdgesOf(made[0]->Shell())) {
                if (e->Curve() == nullptr || e->Curve()->DataClass() != 2) continue;
                // The arc now leaves the vertex the straight side ends at.
                EXPECT_TRUE(Near(shellops::AlongHalfEdge(e->FirstHalfEdge(), 0.0),
                                 e->FirstHalfEdge()->Vertex()->Position()));
                EXPECT_TRUE(Near(e->FirstHalfEdge()->Vertex()->Position(), b) ||
                            Near(e->SecondHalfEdge()->Vertex()->Position(), b));
            }
        });
    }
    UndoneAfter([&] { EXPECT_THROW(Generate({Bound(gapped)}, {-1}, 0.0005, 1), znErrInvBound); });
}

TEST_F(GenBoundsTest, CornersCarryTexturesWhoseThirdComponentIsZero) {
    zn_World->RegisterAttrType(znAtDataPtr(new znAtVector("H@TxtCrd")).Get());
    UndoneAfter([&] {
        const znArray<znSs*> made = Generate(
            {Bound(Sides(kTriangle), {{0.5, 0.25, 0}, {0.75, 0.5, 1}, {0.125, 0.5, 0}})}, {-1});
        ASSERT_EQ(made.Size(), 1);
        const std::vector<znFace*> surfaced = Faces(made[0]->Shell(), true);
        ASSERT_EQ(surfaced.size(), 1u);
        std::vector<std::string> found;
        for (std::size_t i = 0; i < kTriangle.size(); ++i) {
            for (znHalfEdge* h : topo::HalfEdgesOf(surfaced[0]->OuterLoop())) {
                if (!Near(h->Vertex()->Position(), kTriangle[i])) continue;
                const znAtDataPtr v = h->GetAttr("H@TxtCrd");
                if (v.Get() == nullptr) {
                    found.push_back("none");
                } else {
                    const znVector t = static_cast<const znVector*>(v->Data())[0];
                    found.push_back(std::to_string(t[0]) + " " + std::to_string(t[1]));
                }
            }
        }
        EXPECT_EQ(found, (std::vector<std::string>{"0.500000 0.250000", "none", "0.125000 0.500000"}));
    });
}

TEST_F(GenBoundsTest, MalformedInputIsRefusedBeforeAnythingIsMade) {
    const znBound triangle = Bound(Sides(kTriangle));
    const znBound hole = Bound(Sides({{0.1, 0.1, 0}, {0.1, 0.2, 0}, {0.2, 0.1, 0}}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const znBound notFinite = Bound(Sides({{0, 0, 0}, {1, nan, 0}, {0, 1, 0}}));
    const znBound empties = Bound({znCurve(), znCurve(), znCurve()});
    const struct Case {
        const char* label;
        std::vector<znBound> bounds;
        std::vector<int> outer;
    } cases[] = {
        {"a later boundary without entries", {triangle, znBound()}, {-1, -1}},
        {"an outer index naming no boundary", {triangle, hole}, {-1, 2}},
        {"a boundary its own hole", {triangle, hole}, {-1, 1}},
        {"more outer indices than boundaries", {triangle, hole}, {-1, 0, -1}},
        {"a curve that is not finite", {triangle, notFinite}, {-1, -1}},
        {"curves without geometry", {empties}, {-1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        RefusedUnchanged<znErrInvBound>([&] { Generate(k.bounds, k.outer); });
    }
    znArray<znSurface*> given;
    given.Append(nullptr);
    RefusedUnchanged<znErrNoModule>([&] {
        S().GenerateSsFromCurvesIndexed(Bounds({triangle}), Ints({-1}), given, 0.0, 0, 0);
    });
}

}  // namespace
