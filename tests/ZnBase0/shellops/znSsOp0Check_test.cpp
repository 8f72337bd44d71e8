// The element validators: which argument each refuses with which error, in which order,
// and the shape kind each answers.
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "ShapeOpsKit.h"
#include "znCurve.h"
#include "znCvLine.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

using shapeops::ShapeOpsTest;

struct Row {
    const char* name;
    std::function<int()> check;
    const std::type_info* error;  // null: the check answers `answer`
    int answer;
};

znSurface* FaceOf(const znShapeElem* shape) {
    return static_cast<const znSs*>(shape)->FirstSurface();
}
znCurve* EdgeOf(const znShapeElem* shape) {
    return shape->Shell()->EdgeRing()->Curve();
}
znPoint* VertexOf(const znShapeElem* shape) {
    return shape->Shell()->VertexRing()->Point();
}

class ValidatorTest : public ShapeOpsTest {
  protected:
    void SetUp() override {
        ShapeOpsTest::SetUp();
        polygon_ = SurfaceShell(shapeops::Grid(1), 0);
        gregory_ = SurfaceShell(shapeops::Grid(1, 1.0), 1);
        composite_ = SurfaceShell(shapeops::Grid(1, 2.0), 2);
        const std::vector<znVector> triangle = {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}};
        polyline_ = WireShell(shapeops::Polyline(triangle, true), 0);
        bezier_ = WireShell(shapeops::Polyline({{0, 0, 6}, {1, 0, 6}, {2, 1, 6}}, false), 1);
        ASSERT_NE(polygon_, nullptr);
        ASSERT_NE(gregory_, nullptr);
        ASSERT_NE(composite_, nullptr);
        ASSERT_NE(polyline_, nullptr);
        ASSERT_NE(bezier_, nullptr);
        for (const znShapeElem* s :
             {static_cast<znShapeElem*>(polygon_), static_cast<znShapeElem*>(gregory_),
              static_cast<znShapeElem*>(composite_)}) {
            ASSERT_NE(FaceOf(s), nullptr);
        }
        for (const znShapeElem* s :
             {static_cast<znShapeElem*>(polygon_), static_cast<znShapeElem*>(gregory_),
              static_cast<znShapeElem*>(composite_), static_cast<znShapeElem*>(polyline_),
              static_cast<znShapeElem*>(bezier_)}) {
            ASSERT_NE(EdgeOf(s), nullptr);
            ASSERT_NE(VertexOf(s), nullptr);
        }
    }

    znSs* polygon_ = nullptr;
    znSs* gregory_ = nullptr;
    znSs* composite_ = nullptr;
    znCs* polyline_ = nullptr;
    znCs* bezier_ = nullptr;
};

void RunRows(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.error == nullptr) {
            EXPECT_EQ(r.check(), r.answer);
            continue;
        }
        try {
            r.check();
            ADD_FAILURE() << "accepted";
        } catch (const znError& e) {
            EXPECT_TRUE(typeid(e) == *r.error) << "threw " << e.Name();
            EXPECT_STREQ(e.File(), "znSsOp0");
        }
    }
}

TEST_F(ValidatorTest, ShapeKindsAgainstModes) {
    const std::vector<Row> rows = {
        {"polygon face, polygons only", [&] { return Ss().CheckFace(FaceOf(polygon_), 0); },
         nullptr, 0},
        {"Gregory face, polygons only", [&] { return Ss().CheckFace(FaceOf(gregory_), 0); },
         &typeid(znErrInvSurface), 0},
        {"Gregory face, polygons or Gregory", [&] { return Ss().CheckFace(FaceOf(gregory_), 1); },
         nullptr, 1},
        {"composite face, polygons or Gregory",
         [&] { return Ss().CheckFace(FaceOf(composite_), 1); }, &typeid(znErrInvSurface), 0},
        {"composite face, every kind", [&] { return Ss().CheckFace(FaceOf(composite_), 2); },
         nullptr, 2},
        {"composite face, any other mode", [&] { return Ss().CheckFace(FaceOf(composite_), 7); },
         nullptr, 2},

        {"polygon edge, polygons only", [&] { return Ss().CheckEdge(EdgeOf(polygon_), 0, -1); },
         nullptr, 0},
        {"Gregory edge, polygons only", [&] { return Ss().CheckEdge(EdgeOf(gregory_), 0, 2); },
         &typeid(znErrInvCurve), 0},
        {"composite edge, every kind", [&] { return Ss().CheckEdge(EdgeOf(composite_), 2, -1); },
         nullptr, 2},
        {"polyline edge, curve sets refused",
         [&] { return Ss().CheckEdge(EdgeOf(polyline_), 2, -1); }, &typeid(znErrInvCurve), 0},
        {"polyline edge, every curve-set kind",
         [&] { return Ss().CheckEdge(EdgeOf(polyline_), 0, 2); }, nullptr, -1},
        {"Bezier edge, polylines only", [&] { return Ss().CheckEdge(EdgeOf(bezier_), 2, 0); },
         &typeid(znErrInvCurve), 0},
        {"Bezier edge, polylines or Bezier", [&] { return Ss().CheckEdge(EdgeOf(bezier_), 0, 1); },
         nullptr, -1},

        {"composite vertex, polygons or Gregory",
         [&] { return Ss().CheckVertex(VertexOf(composite_), 1, 2); }, &typeid(znErrInvPoint), 0},
        {"composite vertex, every kind",
         [&] { return Ss().CheckVertex(VertexOf(composite_), 2, -1); }, nullptr, 2},
        {"Gregory vertex, polygons or Gregory",
         [&] { return Ss().CheckVertex(VertexOf(gregory_), 1, 1); }, nullptr, 1},
        {"polyline vertex, curve sets refused",
         [&] { return Ss().CheckVertex(VertexOf(polyline_), 2, -1); }, &typeid(znErrInvPoint), 0},
        {"Bezier vertex, polylines only", [&] { return Ss().CheckVertex(VertexOf(bezier_), 2, 0); },
         &typeid(znErrInvPoint), 0},
        {"Bezier vertex, every curve-set kind",
         [&] { return Ss().CheckVertex(VertexOf(bezier_), 0, 2); }, nullptr, -1},
    };
    RunRows(rows);
}

// The element's own state is looked at before its owner, and a null element is never
// followed.
TEST_F(ValidatorTest, ElementStateBeforeOwnerAndShape) {
    // Free elements; the point is tied to a vertex of the polygon shell by hand, so that
    // only its id tells it from the vertex's own point.
    const auto freeSurface = std::make_unique<znSurface>();
    const auto freeCurve =
        std::make_unique<znCurve>(new znCvLine(znVector(0, 0, 0), znVector(1, 0, 0)), 0.01);
    const auto freePoint = std::make_unique<znPoint>(new znPtData(znVector(0, 0, 0)), 0.01);
    freePoint->SetLink(polygon_->Shell()->VertexRing());
    // Parameter-space elements; the owned flag excuses a curve, never a point.
    const auto uvCurve = std::make_unique<znCurve>(
        new znCvLine(znVector(0, 0, 0), znVector(1, 1, 0), znGeomData::kSpaceSurface), nullptr);
    const auto ownedTCurve = std::make_unique<znCurve>(
        new znCvLine(znVector(0, 0, 0), znVector(1, 0, 0), znGeomData::kSpaceCurve), nullptr);
    ownedTCurve->SetFlags(ownedTCurve->Flags() | znGeomElem::kOwned);
    const auto uvPoint = std::make_unique<znPoint>(
        new znPtData(znVector(0.5, 0.5, 0), znGeomData::kSpaceSurface), nullptr);
    uvPoint->SetFlags(uvPoint->Flags() | znGeomElem::kOwned);
    // Registered elements tied to nothing; the model owns them.
    auto* looseSurface = new znSurface;
    auto* looseCurve = new znCurve;
    auto* loosePoint = new znPoint(new znPtData(znVector(3, 3, 3)), 0.01);
    B().Msf(looseSurface, model_);
    B().Mcv(looseCurve, model_);
    B().Mpt(loosePoint, model_);
    // A surface on a face of a wire shell, which has no surface shape.
    auto* wireSurface = new znSurface;
    B().Msf(wireSurface, model_);
    B().Tsf3(polyline_->Shell()->FaceRing(), wireSurface);

    const std::type_info* temp = &typeid(znErrTempElem);
    const std::type_info* loose = &typeid(znErrIndElem);
    const std::type_info* space = &typeid(znErrInvSpType);
    const std::vector<Row> rows = {
        {"null face", [&] { return Ss().CheckFace(nullptr, 2); }, temp, 0},
        {"null edge", [&] { return Ss().CheckEdge(nullptr, 2, 2); }, temp, 0},
        {"null vertex", [&] { return Ss().CheckVertex(nullptr, 2, 2); }, temp, 0},
        {"unregistered surface", [&] { return Ss().CheckFace(freeSurface.get(), 2); }, temp, 0},
        {"unregistered curve", [&] { return Ss().CheckEdge(freeCurve.get(), 2, 2); }, temp, 0},
        {"unregistered point tied to a vertex",
         [&] { return Ss().CheckVertex(freePoint.get(), 2, 2); }, temp, 0},
        {"surface of no face", [&] { return Ss().CheckFace(looseSurface, 2); }, loose, 0},
        {"curve of no edge", [&] { return Ss().CheckEdge(looseCurve, 2, 2); }, loose, 0},
        {"point of no vertex", [&] { return Ss().CheckVertex(loosePoint, 2, 2); }, loose, 0},
        {"surface-parameter curve", [&] { return Ss().CheckEdge(uvCurve.get(), 2, 2); }, space, 0},
        {"owned curve-parameter curve passes to the id test",
         [&] { return Ss().CheckEdge(ownedTCurve.get(), 2, 2); }, temp, 0},
        {"surface-parameter point, owned flag or not",
         [&] { return Ss().CheckVertex(uvPoint.get(), 2, 2); }, space, 0},
        {"face of a wire shell", [&] { return Ss().CheckFace(wireSurface, 2); },
         &typeid(znErrInvSurface), 0},
    };
    RunRows(rows);
    freePoint->SetLink(nullptr);
}

}  // namespace
