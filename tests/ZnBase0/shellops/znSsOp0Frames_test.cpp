// Local frames: the frame routine's axes for chosen directions, the vertex frame from the
// loops around a vertex (bare faces left out), the face and edge frames of the first
// connected group with the rest left in the argument, and empty arguments that leave the
// frame alone.
#include "GeomTestWorld.h"
#include "QueryKit.h"
#include "znMatrix.h"
#include "znPtData.h"
#include "znSsOp0.h"

namespace {

using querykit::Array;
using querykit::ErrorOf;
using querykit::Items;
using querykit::Sorted;

using Faces = std::vector<znSurface*>;
using Curves = std::vector<znCurve*>;

struct Axes {
    znVector x, y, z, o;
};

Axes AxesOf(const znMatrix& m) {
    Axes a;
    m.GetFrame(a.x, a.y, a.z, a.o);
    return a;
}

// Whether the frame has these axes and origin.
::testing::AssertionResult IsFrame(const znMatrix& m, const Axes& want) {
    const Axes got = AxesOf(m);
    for (auto [g, w, name] : {std::tuple{got.x, want.x, "x"}, std::tuple{got.y, want.y, "y"},
                              std::tuple{got.z, want.z, "z"}, std::tuple{got.o, want.o, "o"}}) {
        const ::testing::AssertionResult r = Near(g, w, 1e-9);
        if (!r) return ::testing::AssertionFailure() << name << ": " << r.message();
    }
    return ::testing::AssertionSuccess();
}

// A matrix no frame routine makes, to see that a call left it alone.
znMatrix Marked() {
    znMatrix m;
    m.Element(3, 0) = 42.0;
    return m;
}

// The grid stood up in the plane y = 0: its quadrilaterals face -y.
znVector Upright(int i, int j) {
    return znVector(i, 0.0, j);
}

const znVector X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

class FrameTest : public QueryTest {};

TEST(LocalFrameTest, AxesFollowTheDirection) {
    const znVector o(1, 2, 3);
    const struct Case {
        const char* label;
        znVector d;
        Axes want;
    } cases[] = {
        {"up", Z, {X, Y, Z, o}},
        {"zero", znVector(), {X, Y, Z, o}},
        {"along y", Y, {X, -Z, Y, o}},
        {"down", -Z, {-X, Y, -Z, o}},
        {"along x", X, {-Z, Y, X, o}},
        {"along -y", -Y, {-X, -Z, -Y, o}},
        {"kept at its length", Z * 2.0, {X, Y * 2.0, Z * 2.0, o}},
    };
    for (const Case& k : cases)
        EXPECT_TRUE(IsFrame(znSsOp0::LocalFrame(o, k.d), k.want)) << k.label;
}

TEST_F(FrameTest, VertexFrameFollowsTheFacesAroundIt) {
    Grid(3, 3);
    znMatrix m = Marked();
    EXPECT_EQ(Ops().VertexVector(P(1, 1), &m), P(1, 1));
    EXPECT_TRUE(IsFrame(m, {X, Y, Z, znVector(1, 1, 0)}));
    EXPECT_EQ(Ops().VertexVector(P(2, 1), nullptr), P(2, 1));
    EXPECT_EQ(ErrorOf([&] { Ops().VertexVector(nullptr, &m); }), "znErrTempElem");
    EXPECT_FALSE(AnyScratchMark());
}

// The bare face behind the rim faces the other way; counted, it would cancel the normal.
TEST_F(FrameTest, VertexFrameLeavesBareFacesOut) {
    Grid(3, 3, Upright);
    znMatrix m;
    Ops().VertexVector(P(0, 0), &m);
    EXPECT_TRUE(IsFrame(m, {-X, -Z, -Y, znVector()}));
    Ops().VertexVector(P(1, 1), &m);
    EXPECT_TRUE(IsFrame(m, {-X, -Z, -Y, znVector(1, 0, 1)}));
}

// A wire has no faces to give a normal: its frames stand up.
TEST_F(FrameTest, WireFramesStandUp) {
    Grid(2, 2);
    Wire({{5, 0, 0}, {6, 0, 0}, {7, 1, 0}});
    znMatrix m;
    EXPECT_EQ(Ops().VertexVector(wire_[2], &m), wire_[2]);
    EXPECT_TRUE(IsFrame(m, {X, Y, Z, znVector(7, 1, 0)}));
    znArray<znCurve*> edges = Array(Curves{E(wire_[1], wire_[2]), E(wire_[0], wire_[1])});
    EXPECT_EQ(Ops().EdgeVector(edges, &m).Size(), 2);
    EXPECT_TRUE(IsFrame(m, {X, Y, Z, znVector(6, 0.25, 0)}));
}

TEST_F(FrameTest, FaceFrameTakesOnePatchPerCall) {
    Grid(4, 3);
    znArray<znSurface*> faces = Array(Faces{Q(0, 0), Q(2, 1), Q(0, 1)});
    const znArray<znSurface*> shared = faces;
    znMatrix m = Marked();
    EXPECT_EQ(Items(Ops().FaceVector(faces, &m)), (Faces{Q(0, 0), Q(0, 1)}));
    EXPECT_EQ(Items(faces), Faces{Q(2, 1)});
    EXPECT_EQ(Items(shared), (Faces{Q(0, 0), Q(2, 1), Q(0, 1)}));
    EXPECT_TRUE(IsFrame(m, {X, Y, Z, znVector(0.5, 1, 0)}));

    EXPECT_EQ(Items(Ops().FaceVector(faces, &m)), Faces{Q(2, 1)});
    EXPECT_EQ(faces.Size(), 0);
    EXPECT_TRUE(IsFrame(m, {X, Y, Z, znVector(2.5, 1.5, 0)}));

    m = Marked();
    EXPECT_EQ(Ops().FaceVector(faces, &m).Size(), 0);
    EXPECT_TRUE(IsFrame(m, AxesOf(Marked())));
    EXPECT_FALSE(AnyScratchMark());
}

TEST_F(FrameTest, FaceFrameOfOneFaceSitsAtItsCorners) {
    Mesh({{0, 0, 0}, {4, 0, 0}, {4, 0, 1}, {0, 0, 3}}, {{0, 1, 2, 3}});
    znSurface* face = V(points_[0])->HalfEdge()->Face()->Surface();
    if (face == nullptr) face = V(points_[0])->HalfEdge()->Mate()->Face()->Surface();
    znArray<znSurface*> faces = Array(Faces{face});
    znMatrix m;
    Ops().FaceVector(faces, &m);
    EXPECT_TRUE(IsFrame(m, {-X, -Z, -Y, znVector(2, 0, 1)}));
}

TEST_F(FrameTest, FaceFrameOfAClosedShellStandsAtItsMiddle) {
    Mesh({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}},
         {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
    const znArray<znSurface*> all =
        Ops().CollectFacesOfVertices(Array(std::vector<znPoint*>{points_[0], points_[6]}));
    ASSERT_EQ(all.Size(), 6);
    znArray<znSurface*> faces = all;
    znMatrix m;
    EXPECT_EQ(Ops().FaceVector(faces, &m).Size(), 6);
    EXPECT_TRUE(IsFrame(m, {X, Y, Z, znVector(1, 1, 1)}));
}

TEST_F(FrameTest, FaceFrameRefusesAFaceTwice) {
    Grid(3, 3);
    znArray<znSurface*> faces = Array(Faces{Q(0, 0), Q(1, 0), Q(0, 0)});
    znArray<znSurface*> withNull = Array(Faces{Q(0, 0), nullptr});
    znMatrix m;
    EXPECT_EQ(ErrorOf([&] { Ops().FaceVector(faces, &m); }), "znErrInvFcSet");
    EXPECT_EQ(ErrorOf([&] { Ops().FaceVector(withNull, &m); }), "znErrTempElem");
    EXPECT_EQ(withNull.Size(), 2);
}

TEST_F(FrameTest, EdgeFrameOfAnOpenChainRunsAlongIt) {
    Grid(3, 3);
    znCurve* a = E(P(0, 1), P(1, 1));
    znCurve* b = E(P(1, 1), P(2, 1));
    znCurve* far = E(P(0, 2), P(1, 2));
    const struct Case {
        const char* label;
        Curves edges, group, rest;
    } cases[] = {
        {"in chain order", {a, b}, {a, b}, {}},
        {"backwards", {b, a}, {b, a}, {}},
        {"with another group between", {b, far, a}, {b, a}, {far}},
    };
    for (const Case& k : cases) {
        znArray<znCurve*> edges = Array(k.edges);
        znMatrix m = Marked();
        const Curves group = Items(Ops().EdgeVector(edges, &m));
        EXPECT_EQ(Sorted(group), Sorted(k.group)) << k.label;
        EXPECT_EQ(Items(edges), k.rest) << k.label;
        EXPECT_TRUE(IsFrame(m, {X, Y, Z, znVector(1, 1, 0)})) << k.label;
    }
    EXPECT_FALSE(AnyScratchMark());
}

// Standing up, the turn that keeps y up cannot decide x: the chain's way is turned to +x
// before the frame is made.
TEST_F(FrameTest, EdgeFrameOfAnUprightChainRunsTowardsPlusX) {
    Grid(3, 3, Upright);
    znCurve* a = E(P(0, 1), P(1, 1));
    znCurve* b = E(P(1, 1), P(2, 1));
    for (const Curves& order : {Curves{a, b}, Curves{b, a}}) {
        znArray<znCurve*> edges = Array(order);
        znMatrix m;
        EXPECT_EQ(Ops().EdgeVector(edges, &m).Size(), 2);
        EXPECT_TRUE(IsFrame(m, {X, Z, -Y, znVector(1, 0, 1)}));
    }
}

TEST_F(FrameTest, EdgeFrameWithoutMatrixOnlySplits) {
    Grid(3, 3);
    znCurve* a = E(P(0, 0), P(1, 0));
    znCurve* b = E(P(2, 1), P(2, 2));
    znArray<znCurve*> edges = Array(Curves{a, b});
    EXPECT_EQ(Items(Ops().EdgeVector(edges, nullptr)), Curves{a});
    EXPECT_EQ(Items(edges), Curves{b});
    EXPECT_EQ(Items(Ops().EdgeVector(edges, nullptr)), Curves{b});
    EXPECT_EQ(edges.Size(), 0);
    znMatrix m = Marked();
    EXPECT_EQ(Ops().EdgeVector(edges, &m).Size(), 0);
    EXPECT_TRUE(IsFrame(m, AxesOf(Marked())));
}

// The two sides of a face's rim make two chains of equal area and opposite normals: the
// later chain, the one walked along the second side of the first edge, gives the normal.
TEST_F(FrameTest, EdgeFrameOfAFaceRimTakesTheLaterSide) {
    Grid(2, 2);
    znCurve* first = E(P(0, 0), P(1, 0));
    znArray<znCurve*> edges =
        Array(Curves{first, E(P(1, 0), P(1, 1)), E(P(1, 1), P(0, 1)), E(P(0, 1), P(0, 0))});
    znMatrix m;
    EXPECT_EQ(Ops().EdgeVector(edges, &m).Size(), 4);
    EXPECT_EQ(edges.Size(), 0);
    const znHalfEdge* h = static_cast<const znEdge*>(first->Link())->FirstHalfEdge();
    const bool firstSideIsTheFace = h->Face()->Surface() != nullptr;
    EXPECT_TRUE(IsFrame(m, firstSideIsTheFace ? Axes{-X, Y, -Z, znVector(0.5, 0.5, 0)}
                                              : Axes{X, Y, Z, znVector(0.5, 0.5, 0)}));
}

TEST_F(FrameTest, EdgeFrameRefusals) {
    Grid(3, 3);
    znCurve* a = E(P(0, 1), P(1, 1));
    znArray<znCurve*> twice = Array(Curves{a, a});
    znArray<znCurve*> withNull = Array(Curves{a, nullptr});
    znMatrix m;
    EXPECT_EQ(ErrorOf([&] { Ops().EdgeVector(twice, &m); }), "znErrInvEdSeq");
    EXPECT_EQ(ErrorOf([&] { Ops().EdgeVector(withNull, &m); }), "znErrTempElem");
    EXPECT_EQ(withNull.Size(), 2);
}

}  // namespace
