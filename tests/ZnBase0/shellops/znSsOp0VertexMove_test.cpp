// Moving, rotating, scaling and transforming single vertices: a polygon vertex is re-tied
// and marked for re-rounding; on a Gregory shell the edges at the vertex either become
// straight or keep their far halves, their near control points taking the vertex's
// transform. Every case runs for each of the four transforms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ModelDump.h"
#include "ShapeOpsKit.h"
#include "RoundFixture.h"
#include "TopologyWorld.h"
#include "znAtData.h"
#include "znBasic.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znMatrix.h"
#include "znPoint.h"
#include "znPolyline.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using roundtest::RoundFixture;
using Points = std::array<znVector, 4>;
using Map = std::function<znVector(const znVector&)>;

constexpr double kTol = 1e-12;

bool Near(const znVector& a, const znVector& b) {
    return (a - b).Length() <= kTol;
}

std::string Text(const znVector& v) {
    return "(" + std::to_string(v.GetX()) + ", " + std::to_string(v.GetY()) + ", " +
           std::to_string(v.GetZ()) + ")";
}

#define EXPECT_NEAR_V(a, b) EXPECT_TRUE(Near(a, b)) << Text(a) << " vs " << Text(b)

bool IsStraight(const znEdge* e) {
    return e->Curve() == nullptr || e->Curve()->DataClass() == 1;
}

// The edge's geometry as a cubic running away from the vertex v: its control points, or
// the evenly spaced points of its chord when it is straight.
Points FromVertex(const znEdge* e, const znVertex* v) {
    Points p;
    const znVector A = e->FirstHalfEdge()->Vertex()->Position();
    const znVector B = e->SecondHalfEdge()->Vertex()->Position();
    if (IsStraight(e)) {
        p = {A, A + (B - A) / 3.0, A + 2.0 * (B - A) / 3.0, B};
    } else {
        const znArray<znVector> cps = e->Curve()->ControlPoints();
        for (int i = 0; i < 4; ++i)
            p[static_cast<std::size_t>(i)] = cps[e->Curve()->IsReversed() != 0 ? 3 - i : i];
    }
    if (e->FirstHalfEdge()->Vertex() != v) std::swap(p[0], p[3]), std::swap(p[1], p[2]);
    return p;
}

// The edges at the vertex, in rotation order.
std::vector<znEdge*> EdgesAt(const znVertex* v) {
    std::vector<znEdge*> out;
    znHalfEdge* he = v->HalfEdge();
    do {
        out.push_back(he->Edge());
        he = he->Mate()->Next();
    } while (he != v->HalfEdge());
    return out;
}

bool IsMarked(const znVertex* v) {
    const znAtDataPtr link = v->GetAttr("V!RndLst");
    return link && link->Count() >= 2 && static_cast<const int*>(link->Data())[1] != 0;
}

struct TransformCase {
    const char* name;
    std::function<void(znSsOp0&, znPoint*, int)> call;
    Map map;
};

void PrintTo(const TransformCase& c, std::ostream* os) {
    *os << c.name;
}

const znVector kOffset(0.3, -0.2, 0.5);
const znVector kCentre(0.5, 0.25, -2.0);
const znVector kAxis(0.0, 1.0, 2.0);  // not a unit vector
constexpr double kAngle = 0.7;
constexpr double kFactor = 1.5;

znMatrix Shear() {
    znMatrix m;
    m.Element(0, 1) = 0.2;
    m.Element(2, 2) = 1.3;
    m.Element(3, 0) = 1.0;
    m.Element(3, 1) = -0.5;
    m.Element(3, 2) = 0.25;
    m.SetFlags(0, 0);
    return m;
}

const std::vector<TransformCase> kTransforms = {
    {"Move", [](znSsOp0& o, znPoint* p, int keep) { o.MoveVertex(p, kOffset, keep); },
     [](const znVector& x) { return x + kOffset; }},
    {"Rotate",
     [](znSsOp0& o, znPoint* p, int keep) { o.RotateVertex(p, kCentre, kAxis, kAngle, keep); },
     [](const znVector& x) {
         znVector unit = kAxis;
         unit.Normalize();
         znVector y = x;
         y.RotateAbout(kCentre, unit, kAngle);
         return y;
     }},
    {"Scale", [](znSsOp0& o, znPoint* p, int keep) { o.ScaleVertex(p, kCentre, kFactor, keep); },
     [](const znVector& x) { return kCentre + (x - kCentre) * kFactor; }},
    {"Matrix", [](znSsOp0& o, znPoint* p, int keep) { o.TransformVertex(p, Shear(), keep); },
     [](const znVector& x) { return x * Shear(); }},
};

class VertexTransforms : public RoundFixture, public ::testing::WithParamInterface<TransformCase> {
  protected:
    void Apply(znVertex* v, int keep) {
        InStep([&] { GetParam().call(Ops(), v->Point(), keep); });
    }
    znVector Image(const znVector& x) const { return GetParam().map(x); }
    // The Gregory cube.
    znSs* RoundedCube() {
        znSs* ss = Build(roundtest::Cube());
        Round(ss);
        return ss;
    }
};

TEST_P(VertexTransforms, PolygonVertexIsReTiedAndMarkedItsEdgesUntouched) {
    znSs* polygon = Build(roundtest::Cube());
    znSs* gregory = nullptr;
    InStep([&] { gregory = Ops().CopyShell(polygon); });
    Round(gregory);
    InStep([&] { Ops().LinkRoundShell(polygon, gregory); });
    znVertex* v = Vertex(0);
    const znVector P = v->Position();
    std::vector<std::string> edges;
    for (const znEdge* e : EdgesAt(v))
        edges.push_back(topo::DumpGeometry(*e));

    Apply(v, 1);
    EXPECT_NEAR_V(v->Position(), Image(P));
    EXPECT_TRUE(IsMarked(v));
    EXPECT_FALSE(IsMarked(Vertex(6)));
    std::vector<std::string> after;
    for (const znEdge* e : EdgesAt(v))
        after.push_back(topo::DumpGeometry(*e));
    EXPECT_EQ(after, edges);
}

TEST_P(VertexTransforms, WithoutKeepingCurvesEveryGregoryEdgeAtTheVertexIsStraight) {
    RoundedCube();
    znVertex* v = Vertex(0);
    const znVector P = v->Position();
    const std::string far = topo::DumpGeometry(*Edge(6, 7));
    ASSERT_FALSE(IsStraight(EdgesAt(v)[0]));
    Apply(v, 0);
    EXPECT_NEAR_V(v->Position(), Image(P));
    for (const znEdge* e : EdgesAt(v))
        EXPECT_TRUE(IsStraight(e));
    EXPECT_EQ(topo::DumpGeometry(*Edge(6, 7)), far);
}

TEST_P(VertexTransforms, KeptCurvesMoveTheirNearHalfAndKeepTheirFarHalf) {
    RoundedCube();
    znVertex* v = Vertex(0);
    const znVector P = v->Position();
    std::vector<Points> before;
    for (const znEdge* e : EdgesAt(v))
        before.push_back(FromVertex(e, v));
    Apply(v, 1);
    const std::vector<znEdge*> edges = EdgesAt(v);
    ASSERT_EQ(edges.size(), before.size());
    for (std::size_t k = 0; k < edges.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_FALSE(IsStraight(edges[k]));
        const Points now = FromVertex(edges[k], v);
        EXPECT_NEAR_V(now[0], Image(P));
        EXPECT_NEAR_V(now[1], Image(before[k][1]));
        EXPECT_NEAR_V(now[2], before[k][2]);
        EXPECT_NEAR_V(now[3], before[k][3]);
    }
}

TEST_P(VertexTransforms, AKeptStraightEdgeBecomesACubicThroughItsThirdPoints) {
    RoundedCube();
    // Straighten the edges at corner 1, among them the edge to corner 0.
    InStep([&] { Ops().MoveVertex(Vertex(1)->Point(), znVector(), 0); });
    znEdge* e = Edge(0, 1);
    ASSERT_TRUE(IsStraight(e));
    const znVector A = Vertex(0)->Position();
    const znVector B = Vertex(1)->Position();
    Apply(Vertex(0), 1);
    ASSERT_FALSE(IsStraight(e));
    const Points now = FromVertex(e, Vertex(0));
    EXPECT_NEAR_V(now[0], Image(A));
    EXPECT_NEAR_V(now[1], Image(A + (B - A) / 3.0));
    EXPECT_NEAR_V(now[2], A + 2.0 * (B - A) / 3.0);
    EXPECT_NEAR_V(now[3], B);
}

TEST_P(VertexTransforms, UndoRestoresTheDumpAndRedoTheChange) {
    RoundedCube();
    const std::string before = topo::DumpModel(*model_);
    InStep([&] {
        GetParam().call(Ops(), Vertex(0)->Point(), 1);
        GetParam().call(Ops(), Vertex(6)->Point(), 0);
    });
    const std::string after = topo::DumpModel(*model_);
    EXPECT_NE(after, before);
    topo::UndoStep(model_);
    EXPECT_EQ(topo::DumpModel(*model_), before);
    topo::RedoStep(model_);
    EXPECT_EQ(topo::DumpModel(*model_), after);
}

INSTANTIATE_TEST_SUITE_P(
    Each, VertexTransforms, ::testing::ValuesIn(kTransforms),
    [](const ::testing::TestParamInfo<TransformCase>& i) { return std::string(i.param.name); });

class VertexTransformTest : public RoundFixture {};

TEST_F(VertexTransformTest, ScalingAboutTheVertexKeepsItAndScalesItsNearControlPoints) {
    znSs* ss = Build(roundtest::Cube());
    Round(ss);
    znVertex* v = Vertex(3);
    const znVector P = v->Position();
    for (const double s : {2.0, 0.25, -1.0}) {
        SCOPED_TRACE(s);
        std::vector<Points> before;
        for (const znEdge* e : EdgesAt(v))
            before.push_back(FromVertex(e, v));
        InStep([&] { Ops().ScaleVertex(v->Point(), P, s, 1); });
        EXPECT_EQ(v->Position().GetX(), P.GetX());
        EXPECT_EQ(v->Position().GetY(), P.GetY());
        EXPECT_EQ(v->Position().GetZ(), P.GetZ());
        const std::vector<znEdge*> edges = EdgesAt(v);
        for (std::size_t k = 0; k < edges.size(); ++k)
            EXPECT_NEAR_V(FromVertex(edges[k], v)[1], P + (before[k][1] - P) * s);
    }
}

TEST_F(VertexTransformTest, BezierCurveSetVerticesKeepTheirCurvesToo) {
    znArray<znPoint*> points;
    const znArray<znCs*> cs = zn_World->Basic()->BuildFromPolylineSet(
        shapeops::Polyline({znVector(0, 0, 5), znVector(3, 0, 5), znVector(3, 3, 5)}, false), 1, &points, model_);
    ASSERT_EQ(cs.Size(), 1);
    ASSERT_EQ(points.Size(), 3);
    znVertex* middle = static_cast<znVertex*>(points[1]->Link());
    const znVector D(0, 0, 1);
    InStep([&] { Ops().MoveVertex(points[1], D, 1); });
    EXPECT_NEAR_V(middle->Position(), znVector(3, 0, 6));
    const std::vector<znEdge*> edges = EdgesAt(middle);
    ASSERT_EQ(edges.size(), 2u);
    for (const znEdge* e : edges) {
        ASSERT_FALSE(IsStraight(e));
        const Points p = FromVertex(e, middle);
        EXPECT_NEAR_V(p[0], znVector(3, 0, 6));
        EXPECT_NEAR_V(p[1], (2.0 * znVector(3, 0, 5) + p[3]) / 3.0 + D);
        EXPECT_NEAR_V(p[2], (znVector(3, 0, 5) + 2.0 * p[3]) / 3.0);
    }
}

TEST_F(VertexTransformTest, RefusalsComeBeforeAnyChange) {
    znSs* ss = Build(roundtest::Cube());
    InStep([&] { zn_World->Euler()->SetShellShape(ss->Shell(), -1, 2); });
    const std::string composite = topo::DumpModel(*model_);
    znPoint* p = Vertex(0)->Point();
    InStep([&] {
        EXPECT_THROW(Ops().MoveVertex(p, znVector(1, 0, 0), 1), znErrInvPoint);
        EXPECT_THROW(Ops().RotateVertex(p, znVector(), znVector(0, 0, 1), 1.0, 1), znErrInvPoint);
        EXPECT_THROW(Ops().ScaleVertex(p, znVector(), 2.0, 1), znErrInvPoint);
        EXPECT_THROW(Ops().TransformVertex(p, Shear(), 1), znErrInvPoint);
        EXPECT_THROW(Ops().RotateVertex(p, znVector(), znVector(), 1.0, 1), znErrInvPoint);
        EXPECT_THROW(Ops().MoveVertex(nullptr, znVector(), 1), znErrTempElem);
    });
    topo::UndoStep(model_);
    EXPECT_EQ(topo::DumpModel(*model_), composite);

    // On a Gregory shell the zero axis is what is refused.
    topo::UndoStep(model_);
    Round(ss);
    const std::string gregory = topo::DumpModel(*model_);
    InStep([&] {
        EXPECT_THROW(Ops().RotateVertex(p, znVector(), znVector(), 1.0, 1), znErrInvVector);
    });
    topo::UndoStep(model_);
    EXPECT_EQ(topo::DumpModel(*model_), gregory);
}

}  // namespace
