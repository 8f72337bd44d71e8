// The rounding core one vertex at a time: corner ratios, edge points and the rounded
// position from the control mesh around the vertex, the local frame of an edge, the
// sector normals that keep crease tangents in their faces, and the tangent scale along
// chains of two-edge vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "RoundFixture.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znPoint.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using roundtest::Mesh;
using roundtest::RoundFixture;

constexpr double K1 = znSsOp0::kRoundK1;

::testing::AssertionResult Near(const znVector& a, const znVector& b, double tol = 1e-12) {
    if ((a - b).Length() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.GetX() << ", " << a.GetY() << ", " << a.GetZ() << ") vs (" << b.GetX()
           << ", " << b.GetY() << ", " << b.GetZ() << ")";
}

TEST(RoundConstants, AreTheFixedLiterals) {
    EXPECT_EQ(znSsOp0::kRoundK1, 0.585786437626905);
    EXPECT_EQ(znSsOp0::kRoundK2, 1.2122200273534456);
    EXPECT_EQ(znSsOp0::kRoundK1 * znSsOp0::kRoundK2, 0.7101020514433641);
}

// What one vertex's neighbourhood rounds to.
struct VertexRound {
    int n = 0;
    int j = 0;
    int sharpVertex = 0;
    std::vector<znHalfEdge*> fan;
    std::vector<int> sharp;
    std::vector<double> ratios;
    std::vector<znVector> corners, edgePoints, tangents;
    znVector position;
};

class RoundCoreTest : public RoundFixture {
  protected:
    VertexRound Run(znVertex* v) {
        VertexRound r;
        znHalfEdge* he = v->HalfEdge();
        if (he != nullptr && he->Edge() != nullptr) {
            do {
                r.fan.push_back(he);
                he = he->Mate()->Next();
            } while (he != v->HalfEdge());
        }
        r.n = static_cast<int>(r.fan.size());
        r.j = Ops().CornerRatios(v, &r.sharpVertex, r.sharp, r.ratios);
        Ops().RoundVertex(v, r.j, r.sharpVertex, r.sharp, r.ratios, r.position, &r.corners,
                          &r.edgePoints);
        znVector again;
        r.tangents =
            Ops().RoundVertex(v, r.j, r.sharpVertex, r.sharp, r.ratios, again, nullptr, nullptr);
        EXPECT_TRUE(Near(again, r.position));
        return r;
    }
    // The index in the fan of the half-edge towards corner b.
    int Towards(const VertexRound& r, int b) const {
        for (int k = 0; k < r.n; ++k)
            if (r.fan[static_cast<std::size_t>(k)]->Next()->Vertex() == Vertex(b)) return k;
        ADD_FAILURE() << "no half-edge towards " << b;
        return 0;
    }
};

enum class Where { kMeanOfCorners, kMidOfCreases, kStays };

struct CoreCase {
    const char* name;
    Mesh (*mesh)();
    int corner;
    // Factors set in a step before rounding.
    std::function<void(RoundFixture&)> factors;
    int n;
    int j;
    int sharpVertex;
    // Expected ratio by the far corner of each edge.
    std::map<int, double> ratios;
    Where where;
};

Mesh Grid2() {
    return roundtest::Grid(2, 2);
}
Mesh SplitOnce() {
    return roundtest::CubeWithSplitEdge(1);
}

class RoundCoreCases : public RoundCoreTest, public ::testing::WithParamInterface<CoreCase> {};

void VertexFactor(RoundFixture& f, int corner, double value) {
    RoundFixture::SetReal(f.Vertex(corner), "V@RndFact", {value});
}
void EdgeFactor(RoundFixture& f, int a, int b, double value) {
    RoundFixture::SetReal(f.Edge(a, b), "E@RndFact", {value});
}
void ShellFactor(RoundFixture& f, double value) {
    RoundFixture::SetReal(f.Vertex(0)->Shell(), "S@RndFact", {value});
}

void NoFactors(RoundFixture&) {}

TEST_P(RoundCoreCases, RatiosEdgePointsAndPosition) {
    const CoreCase& c = GetParam();
    Build(c.mesh());
    InStep([&] { c.factors(*this); });
    znVertex* v = Vertex(c.corner);
    const znVector P = v->Position();
    const VertexRound r = Run(v);
    ASSERT_EQ(r.n, c.n);
    EXPECT_EQ(r.j, c.j);
    EXPECT_EQ(r.sharpVertex, c.sharpVertex);
    ASSERT_EQ(r.ratios.size(), static_cast<std::size_t>(c.n));
    for (const auto& [far, ratio] : c.ratios)
        EXPECT_DOUBLE_EQ(r.ratios[static_cast<std::size_t>(Towards(r, far))], ratio) << far;
    // A sharp edge's point lies half its ratio along the edge.
    std::vector<znVector> creasePoints;
    for (int k = 0; k < r.n; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (r.sharp[i] == 0) continue;
        const znVector w = r.fan[i]->Next()->Vertex()->Position();
        EXPECT_TRUE(Near(r.edgePoints[i], P + (r.ratios[i] / 2) * (w - P))) << k;
        creasePoints.push_back(r.edgePoints[i]);
    }
    switch (c.where) {
        case Where::kMeanOfCorners: {
            znVector sum;
            for (const znVector& q : r.corners)
                sum += q;
            EXPECT_TRUE(Near(r.position, sum / r.n));
            break;
        }
        case Where::kMidOfCreases:
            ASSERT_EQ(creasePoints.size(), 2u);
            EXPECT_TRUE(Near(r.position, (creasePoints[0] + creasePoints[1]) / 2));
            break;
        case Where::kStays:
            EXPECT_EQ(r.position.GetX(), P.GetX());
            EXPECT_EQ(r.position.GetY(), P.GetY());
            EXPECT_EQ(r.position.GetZ(), P.GetZ());
            break;
    }
}

const double kK1K2 = 0.7101020514433641;

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundCoreCases,
    ::testing::Values(
        CoreCase{"FlatGridValence4", Grid2, 4, NoFactors, 4, 0, 0,
                 {{1, K1}, {3, K1}, {5, K1}, {7, K1}}, Where::kMeanOfCorners},
        CoreCase{"CubeCornerValence3", roundtest::Cube, 6, NoFactors, 3, 0, 0,
                 {{2, kK1K2}, {5, kK1K2}, {7, kK1K2}}, Where::kMeanOfCorners},
        CoreCase{"SharpVertexValence3", roundtest::Cube, 6,
                 [](RoundFixture& f) { VertexFactor(f, 6, 0.0); }, 3, 3, 1,
                 {{2, 0.5}, {5, 0.5}, {7, 0.5}}, Where::kStays},
        CoreCase{"SharpVertexValence2", SplitOnce, 8,
                 [](RoundFixture& f) { VertexFactor(f, 8, 0.0); }, 2, 2, 1,
                 {{2, K1}, {6, K1}}, Where::kStays},
        CoreCase{"SmoothVertexValence2", SplitOnce, 8, NoFactors, 2, 0, 0,
                 {{2, K1}, {6, K1}}, Where::kMeanOfCorners},
        CoreCase{"TwoCreaseEdges", Grid2, 4,
                 [](RoundFixture& f) {
                     EdgeFactor(f, 4, 1, 0.0);
                     EdgeFactor(f, 4, 7, 0.0);
                 },
                 4, 2, 0, {{1, K1}, {7, K1}, {3, 0.5}, {5, 0.5}}, Where::kMidOfCreases},
        CoreCase{"BorderVertex", Grid2, 1, NoFactors, 3, 2, 0, {{0, K1}, {2, K1}, {4, 0.5}},
                 Where::kMidOfCreases},
        CoreCase{"ThreeCreasesKeepThePlace", Grid2, 4,
                 [](RoundFixture& f) {
                     EdgeFactor(f, 4, 1, 0.0);
                     EdgeFactor(f, 4, 3, 0.0);
                     EdgeFactor(f, 4, 7, 0.0);
                 },
                 4, 3, 0, {{1, K1}, {5, 0.5}, {7, K1}, {3, 0.5}}, Where::kStays},
        CoreCase{"ShellFactorOne", Grid2, 4, [](RoundFixture& f) { ShellFactor(f, 1.0); }, 4,
                 0, 0, {{1, K1 * 0.5}, {5, K1 * 0.5}}, Where::kMeanOfCorners},
        CoreCase{"ShellFactorMinusOne", Grid2, 4, [](RoundFixture& f) { ShellFactor(f, -1.0); },
                 4, 0, 0, {{1, K1 * 1.5}, {5, K1 * 1.5}}, Where::kMeanOfCorners},
        CoreCase{"ShellFactorBeyondOneIsHeld", Grid2, 4,
                 [](RoundFixture& f) { ShellFactor(f, 3.0); }, 4, 0, 0, {{1, K1 * 0.5}},
                 Where::kMeanOfCorners},
        CoreCase{"LargeEdgeFactorsHoldTheRatio", Grid2, 4,
                 [](RoundFixture& f) {
                     for (int b : {1, 3, 5, 7})
                         EdgeFactor(f, 4, b, 5.0);
                 },
                 4, 0, 0, {{1, 0.75}, {3, 0.75}}, Where::kMeanOfCorners},
        CoreCase{"SmallEdgeFactorsHoldTheRatio", Grid2, 4,
                 [](RoundFixture& f) {
                     for (int b : {1, 3, 5, 7})
                         EdgeFactor(f, 4, b, 0.1);
                 },
                 4, 0, 0, {{1, 0.25}, {3, 0.25}}, Where::kMeanOfCorners},
        CoreCase{"NeighbourFactorsAverage", Grid2, 4,
                 [](RoundFixture& f) {
                     EdgeFactor(f, 4, 3, 0.8);
                     EdgeFactor(f, 4, 5, 0.6);
                 },
                 4, 0, 0, {{1, K1 * 0.7}, {7, K1 * 0.7}, {3, K1}}, Where::kMeanOfCorners},
        CoreCase{"OneSharpNeighbourTakesTheOther", Grid2, 4,
                 [](RoundFixture& f) {
                     EdgeFactor(f, 4, 3, 0.0);
                     EdgeFactor(f, 4, 5, 0.6);
                 },
                 4, 1, 0, {{1, K1 * 0.6}, {7, K1 * 0.6}}, Where::kMeanOfCorners}),
    [](const ::testing::TestParamInfo<CoreCase>& i) { return std::string(i.param.name); });

TEST_F(RoundCoreTest, ShellFactorScalesTheTangentsByTheInverseOfK) {
    struct Row {
        double factor;
        double K;
    };
    for (const Row row : {Row{0.0, 1.0}, Row{1.0, 2.0 / 3.0}, Row{-1.0, 4.0 / 3.0}}) {
        SCOPED_TRACE(row.factor);
        Build(roundtest::Grid(2, 2));
        InStep([&] { SetReal(Vertex(4)->Shell(), "S@RndFact", {row.factor}); });
        const VertexRound r = Run(Vertex(4));
        ASSERT_EQ(r.tangents.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_TRUE(Near(r.tangents[k], 4.0 * (r.edgePoints[k] - r.position) / row.K)) << k;
    }
}

// A half-edge factor (x, y, z) moves the edge point to H + x b + y c + z d of the edge's
// frame; (0, 1, 0) leaves it.
TEST_F(RoundCoreTest, HalfEdgeFactorMovesTheEdgePointInItsFrame) {
    Build(roundtest::Grid(2, 2));
    const VertexRound plain = Run(Vertex(4));
    const int k = Towards(plain, 5);
    InStep([&] { SetVector(HalfEdge(4, 5), "H@RndFact", znVector(0.0, 1.0, 0.0)); });
    EXPECT_TRUE(Near(Run(Vertex(4)).tangents[static_cast<std::size_t>(k)],
                     plain.tangents[static_cast<std::size_t>(k)]));
    InStep([&] { SetVector(HalfEdge(4, 5), "H@RndFact", znVector(0.0, 2.0, 0.0)); });
    const VertexRound doubled = Run(Vertex(4));
    EXPECT_TRUE(Near(doubled.tangents[static_cast<std::size_t>(k)],
                     2.0 * plain.tangents[static_cast<std::size_t>(k)]));
    // Sideways along b: the grid is flat and b lies in it, so the tangent turns in the
    // grid's plane.
    InStep([&] { SetVector(HalfEdge(4, 5), "H@RndFact", znVector(0.5, 1.0, 0.0)); });
    const znVector T = Run(Vertex(4)).tangents[static_cast<std::size_t>(k)];
    EXPECT_NEAR(T.GetZ(), 0.0, 1e-12);
    EXPECT_GT(std::fabs(T.GetY()), 1e-3);
}

// Two crease edges meet in a line through the rounded position even when a half-edge
// factor pushes one crease point off it.
TEST_F(RoundCoreTest, TwoCreaseTangentsAreAlignedThroughThePosition) {
    Build(roundtest::Grid(2, 2));
    InStep([&] {
        SetReal(Edge(4, 1), "E@RndFact", {0.0});
        SetReal(Edge(4, 7), "E@RndFact", {0.0});
        SetVector(HalfEdge(4, 1), "H@RndFact", znVector(0.3, 1.0, 0.2));
    });
    const VertexRound r = Run(Vertex(4));
    const znVector a = r.tangents[static_cast<std::size_t>(Towards(r, 1))];
    const znVector b = r.tangents[static_cast<std::size_t>(Towards(r, 7))];
    ASSERT_GT(a.Length(), 1e-3);
    ASSERT_GT(b.Length(), 1e-3);
    EXPECT_LT(znVector::Cross(a, b).Length(), 1e-12 * a.Length() * b.Length() + 1e-15);
    EXPECT_LT(a * b, 0.0);
}

// A fan of three faces around a border vertex: the border runs from corner 1 through the
// vertex to corner 4, the inner spokes go to corners 2 and 3 out of the plane.
Mesh BorderFan(bool straightBorder) {
    Mesh m;
    m.points = {{0, 0, 0},
                {1, 0, 0},
                {0.5, 1, 0.6},
                {-0.5, 1, -0.3},
                straightBorder ? znVector(-1, 0, 0) : znVector(-1, -0.5, 0),
                {1, 1, 0.3},
                {0, 1.6, 0.2},
                {-1, 0.8, -0.2}};
    m.faces = {{0, 1, 5, 2}, {0, 2, 6, 3}, {0, 3, 7, 4}};
    return m;
}

// A sharp vertex on a border whose only creases are the border edges: its inner edges
// round as smooth edges of the one sector between the border edges, so their tangents
// lose the component off that sector's plane.
TEST_F(RoundCoreTest, SharpBorderVertexFlattensItsInnerTangentsIntoTheSector) {
    for (const bool straight : {false, true}) {
        SCOPED_TRACE(straight ? "straight border" : "bent border");
        Build(BorderFan(straight));
        InStep([&] { SetReal(Vertex(0), "V@RndFact", {0.0}); });
        const VertexRound r = Run(Vertex(0));
        ASSERT_EQ(r.n, 4);
        EXPECT_EQ(r.j, 4);
        EXPECT_TRUE(Near(r.position, znVector(0, 0, 0), 0.0));
        const znVector chordB = Vertex(2)->Position();
        const znVector Tb = r.tangents[static_cast<std::size_t>(Towards(r, 2))];
        const znVector Tc = r.tangents[static_cast<std::size_t>(Towards(r, 3))];
        // A border edge keeps its chord (scaled: corners 1 and 5 join two edges each);
        // the inner ones do not.
        const znVector chordA = Vertex(1)->Position();
        EXPECT_TRUE(Near(r.tangents[static_cast<std::size_t>(Towards(r, 1))], 4.0 / 9.0 * chordA));
        EXPECT_FALSE(Near(Tb, chordB, 1e-6));
        if (!straight) {
            // The rim H, F(1), F(4) is a proper triangle in z = 0.
            EXPECT_NEAR(Tb.GetZ(), 0.0, 1e-12);
            EXPECT_NEAR(Tc.GetZ(), 0.0, 1e-12);
        } else {
            // A straight rim only fixes the normal to be square to it: the component
            // along the border stays.
            EXPECT_NEAR(Tb.GetX(), chordB.GetX(), 1e-12);
            EXPECT_NEAR(Tc.GetX(), Vertex(3)->Position().GetX(), 1e-12);
        }
    }
}

TEST_F(RoundCoreTest, ChainFactorCountsTheEdgesToTheNextJunction) {
    struct Row {
        int extra;
        double factor;
    };
    for (const Row row : {Row{0, 1.0}, Row{1, 4.0 / 6.0}, Row{2, 4.0 / 9.0}}) {
        SCOPED_TRACE(row.extra);
        Build(roundtest::CubeWithSplitEdge(row.extra));
        const int next = row.extra > 0 ? 8 : 6;
        const int prev = row.extra > 0 ? 7 + row.extra : 2;
        EXPECT_DOUBLE_EQ(znSsOp0::ChainFactor(HalfEdge(2, next), 3), row.factor);
        EXPECT_DOUBLE_EQ(znSsOp0::ChainFactor(HalfEdge(6, prev), 3), row.factor);
        // Edges off the chain and vertices of two edges scale nothing.
        EXPECT_DOUBLE_EQ(znSsOp0::ChainFactor(HalfEdge(2, 3), 3), 1.0);
        if (row.extra > 0) {
            EXPECT_DOUBLE_EQ(znSsOp0::ChainFactor(HalfEdge(8, 2), 2), 1.0);
        }
    }
}

// A neighbourhood pass reads the loop centres stored by the loop-centre pass, which are
// then those of the vertices' places at that time, not where they are later.
TEST_F(RoundCoreTest, StoredLoopCentresSteerTheCornerPoints) {
    Build(roundtest::Grid(2, 2));
    const VertexRound fresh = Run(Vertex(4));
    InStep([&] {
        Ops().RoundLoopPoints(Vertex(4)->Shell(), 0);
        const VertexRound stored = Run(Vertex(4));
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_TRUE(Near(stored.corners[k], fresh.corners[k])) << k;
        // Move a far corner of one face without touching the stored centres: only a
        // fresh centre would see it.
        Vertex(8)->SetPosition(znVector(2, 2, 1));
        const VertexRound kept = Run(Vertex(4));
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_TRUE(Near(kept.corners[k], fresh.corners[k])) << k;
        Vertex(8)->SetPosition(znVector(2, 2, 0));
    });
}

TEST_F(RoundCoreTest, VertexWithoutEdgesKeepsItsPlaceAndHasNoTangents) {
    znPoint p;
    p.SetPosition(znVector(0.5, -2, 3), 0.0);
    znHalfEdge* he = nullptr;
    InStep([&] { he = zn_World->Euler()->MakeSs(0, &p, nullptr); });
    std::vector<int> sharp;
    std::vector<double> ratios;
    int sharpVertex = -1;
    EXPECT_EQ(Ops().CornerRatios(he->Vertex(), &sharpVertex, sharp, ratios), 0);
    EXPECT_TRUE(ratios.empty());
    znVector H;
    EXPECT_TRUE(Ops().RoundVertex(he->Vertex(), 0, 0, sharp, ratios, H, nullptr, nullptr).empty());
    EXPECT_TRUE(Near(H, znVector(0.5, -2, 3), 0.0));
}

// ---- the local frame of an edge, from its inputs alone ----

struct FrameCase {
    const char* name;
    std::vector<znVector> corners;
    std::vector<znVector> edgePoints;
    znVector normal, n1, n2;
    int k;
    int ok;
    znVector b, c, d;
};

const double kR2 = std::sqrt(2.0);

class EdgeFrameCases : public ::testing::TestWithParam<FrameCase> {};

TEST_P(EdgeFrameCases, GivesTheFrameOrFails) {
    const FrameCase& f = GetParam();
    znVector b(9, 9, 9), c(9, 9, 9), d(9, 9, 9);
    const int ok = znSsOp0::EdgeFrame(znVector(), f.normal, f.n1, f.n2, f.corners, f.edgePoints,
                                      f.k, b, c, d);
    ASSERT_EQ(ok, f.ok);
    if (ok == 0) return;
    EXPECT_TRUE(Near(b, f.b));
    EXPECT_TRUE(Near(c, f.c));
    EXPECT_TRUE(Near(d, f.d));
}

// Corners of a unit square about the origin, in the plane z = 0; the normal of the corner
// polygon is 4 along z, so d = (0, 0, 2).
const std::vector<znVector> kSquare = {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
const std::vector<znVector> kSquareEdges = {{0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};

INSTANTIATE_TEST_SUITE_P(
    Cases, EdgeFrameCases,
    ::testing::Values(
        // Edge 0 lies between corners 0 and 1: b runs from the middle of corners 3, 0 to
        // the middle of corners 1, 2 halved, c to the middle of corners 0 and 1.
        FrameCase{"FourCorners", kSquare, kSquareEdges, {0, 0, 4}, {}, {}, 0, 1,
                  {-1, 0, 0}, {0, 1, 0}, {0, 0, 2}},
        // The edge point off the corners' middle: the frame turns onto it and takes its
        // length.
        FrameCase{"TurnedOntoTheEdgePoint", kSquare, {{2, 0, 0}, {}, {}, {}}, {0, 0, 4}, {},
                  {}, 0, 1, {0, 2, 0}, {2, 0, 0}, {0, 0, 4}},
        // Opposite directions have no axis: the frame is only scaled, c points away.
        FrameCase{"OppositeEdgePointIsOnlyScaled", kSquare, {{0, -3, 0}, {}, {}, {}},
                  {0, 0, 4}, {}, {}, 0, 1, {-3, 0, 0}, {0, 3, 0}, {0, 0, 6}},
        FrameCase{"EdgePointAtThePositionFails", kSquare, {{0, 0, 0}, {}, {}, {}}, {0, 0, 4},
                  {}, {}, 0, 0, {}, {}, {}},
        FrameCase{"FlatCornerPolygonFails", kSquare, kSquareEdges, {0, 0, 1e-7}, {}, {}, 0, 0,
                  {}, {}, {}},
        // Two corners: b along the corners, d the normal of the quadrilateral of corners
        // and edge points (area 2, so d has length sqrt 2).
        FrameCase{"TwoCorners", {{-1, 1, 0}, {1, 1, 0}}, {{0, 1, 0}, {0, -1, 0}}, {}, {}, {},
                  0, 1, {1, 0, 0}, {0, 1, 0}, {0, 0, -kR2}},
        // Two equal corners (a lamina): b from the face vector that is not zero.
        FrameCase{"TwoEqualCornersFirstFace", {{0, 1, 0}, {0, 1, 0}}, {{1, 0, 0}, {}},
                  {}, {0, 0, 2}, {}, 0, 1, {0, 0, -2}, {1, 0, 0}, {0, -kR2, 0}},
        FrameCase{"TwoEqualCornersSecondFace", {{0, 1, 0}, {0, 1, 0}}, {{1, 0, 0}, {}},
                  {}, {}, {0, 0, 2}, 0, 1, {0, 0, -2}, {1, 0, 0}, {0, -kR2, 0}},
        FrameCase{"TwoEqualCornersNoFace", {{0, 1, 0}, {0, 1, 0}}, {{1, 0, 0}, {}}, {}, {}, {},
                  0, 0, {}, {}, {}},
        FrameCase{"TwoEqualCornersTwoFaces", {{0, 1, 0}, {0, 1, 0}}, {{1, 0, 0}, {}}, {},
                  {0, 0, 2}, {0, 0, -2}, 0, 0, {}, {}, {}}),
    [](const ::testing::TestParamInfo<FrameCase>& i) { return std::string(i.param.name); });

}  // namespace
