// The interface operations that a class does not provide: each throws znErrNoModule
// with the unit and line of the interface, so that callers can probe for them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "GeomTestWorld.h"
#include "znCvData.h"
#include "znCvLine.h"
#include "znError.h"
#include "znSfData.h"
#include "znSfPlane.h"

namespace {

// A surface class that provides only what every class must: it keeps every default of
// the interface, as the free-form patch keeps the plane-only ones.
class BareSurface : public znSfData {
  public:
    std::unique_ptr<char[]> Write(int, int&) const override { return nullptr; }
    int Evaluate(double, double, znVector*, znVector*, znVector*, znVector*, znVector*, znVector*,
                 znVector*, znVector*, znVector*, znVector*) const override {
        return 0;
    }
    int Curvature(double, double, znVector*, znVector*, znVector*, double*,
                  double*) const override {
        return 0;
    }
    int ProjectPoint(const znVector&, znVector*, double*, double*, double*, int, double, int,
                     double, double) const override {
        return 0;
    }
    void TessellateGrid(int, int, int*, int*, znArray<znVector>*, znArray<znVector>*,
                        znArray<znVector>*, double) const override {}
    znPolygon TriangleMesh(int, int, int, double) const override { return {}; }
    double Area(double, double, double, double) const override { return 0; }
    int Degree(int) const override { return 0; }
    znBox Box(double) const override { return {}; }
    int IsEdgeDegenerate(int, double) const override { return 0; }
    int EdgeDegeneratePoint(int, znVector*, double) const override { return 0; }
    int Frame(znVector*, znVector*, znVector*, znVector*, double*, double*, double) const override {
        return 0;
    }
    int EdgeCurve(std::unique_ptr<znCvData>*, znVector*, int*, double) const override { return 0; }
    int IsRevolved(int*, znVector*, znVector*, znVector*, znVector*, int*, int*,
                   double) const override {
        return 0;
    }
    int IsSame(const znSfData&, double) const override { return 0; }
    std::unique_ptr<znSfData> Clone() const override { return nullptr; }
    std::unique_ptr<znSfData> Split(int, double, double, int*, std::unique_ptr<znSfData>*,
                                    std::unique_ptr<znSfData>*) const override {
        return nullptr;
    }
    std::unique_ptr<znSfData> SubSurface(int, double, double, int*, double*,
                                         double*) const override {
        return nullptr;
    }
    std::unique_ptr<znSfData> Join(int, const znSfData*, const znSfData*, int*, double*,
                                   double*) const override {
        return nullptr;
    }
    std::unique_ptr<znCvData> IsoCurve(int, double) const override { return nullptr; }
    znSfData& Translate(const znVector&) override { return *this; }
    znSfData& Rotate(const znVector&, const znVector&, double) override { return *this; }
    znSfData& Scale(const znVector&, double) override { return *this; }
    znSfData& Mirror(const znVector&, const znVector&) override { return *this; }
    znSfData& Transform(const znMatrix&) override { return *this; }
    znSfData& Reverse() override { return *this; }
    znSfData& RotateParameters(int) override { return *this; }
};

class DataSlotsTest : public GeomTest {};

TEST_F(DataSlotsTest, AbsentSlotsThrowNoModule) {
    const znCvLine line(znVector(), znVector(1, 0, 0));
    const znSfPlane plane(znVector(), znVector(0, 0, 1));
    const BareSurface bare;
    const znCvData& cv = line;
    znVector v;
    struct Slot {
        const char* what;
        std::function<void()> call;
        const char* file;
        int line;
    };
    const Slot slots[] = {
        {"line NumControlPoints", [&] { cv.NumControlPoints(); }, "znCvData", 69},
        {"line ControlPoints", [&] { cv.ControlPoints(); }, "znCvData", 79},
        {"line ControlPoint", [&] { cv.ControlPoint(&v, 0); }, "znCvData", 89},
        {"line ReservedB", [&] { cv.ReservedB(); }, "znCvData", 99},
        {"line ReservedA", [&] { cv.ReservedA(); }, "znCvData", 109},
        {"line ReservedC", [&] { cv.ReservedC(0, 0, 0); }, "znCvData", 121},
        {"plane NumControlPoints", [&] { plane.NumControlPoints(1); }, "znSfData", 159},
        {"plane ControlPoints", [&] { plane.ControlPoints(); }, "znSfData", 169},
        {"plane ControlPoint", [&] { plane.ControlPoint(&v, 0, 0, 0); }, "znSfData", 179},
        {"plane ReservedB", [&] { plane.ReservedB(); }, "znSfData", 189},
        {"plane ReservedA", [&] { plane.ReservedA(); }, "znSfData", 199},
        {"plane ReservedC", [&] { plane.ReservedC(0, 0, 0, 0, 0, 0); }, "znSfData", 214},
        {"Origin", [&] { bare.Origin(&v); }, "znSfData", 69},
        {"UAxis", [&] { bare.UAxis(&v); }, "znSfData", 79},
        {"VAxis", [&] { bare.VAxis(&v); }, "znSfData", 89},
        {"Normal", [&] { bare.Normal(&v); }, "znSfData", 99},
        {"ParamScale", [&] { bare.ParamScale(1); }, "znSfData", 109},
        {"ParamShift", [&] { bare.ParamShift(1); }, "znSfData", 119},
        {"ParamStart", [&] { bare.ParamStart(1); }, "znSfData", 129},
        {"ParamEnd", [&] { bare.ParamEnd(1); }, "znSfData", 139},
        {"Orientation", [&] { bare.Orientation(); }, "znSfData", 149},
        {"bare NumControlPoints", [&] { bare.NumControlPoints(3); }, "znSfData", 159},
        {"bare ReservedC", [&] { bare.ReservedC(1, 2, 3, 4, 5, 6); }, "znSfData", 214},
    };
    for (const Slot& s : slots) {
        EXPECT_TRUE(ThrowsAt<znErrNoModule>(s.call, s.file, s.line)) << s.what;
    }
    // The out vector of a refused operation is left alone.
    EXPECT_TRUE(SameBits(v, znVector()));
}

// What the line and the plane answer for the operations they do provide.
TEST_F(DataSlotsTest, ProvidedSlotsAnswer) {
    const znCvLine line(znVector(), znVector(1, 0, 0), 1);
    const znSfPlane plane(znVector(), znVector(0, 0, 1));
    EXPECT_EQ(line.Type(), ZN_KIND_CV_DATA);
    EXPECT_EQ(plane.Type(), ZN_KIND_SF_DATA);
    EXPECT_EQ(const_cast<znCvLine&>(line).ListHead(nullptr), nullptr);
    EXPECT_EQ(line.Degree(), 1);
    EXPECT_EQ(plane.Degree(1), 1);
    EXPECT_EQ(plane.Degree(3), 1);
    EXPECT_EQ(line.QueryFlag(), 0);
    znVector v(7, 7, 7);
    double r = -1;
    EXPECT_EQ(line.IsArc(&v, &v, &v, &v, &r, &r, 0.0), 0);
    EXPECT_EQ(plane.IsEdgeDegenerate(0, 0.0), 0);
    EXPECT_EQ(plane.EdgeDegeneratePoint(2, &v, 0.0), 0);
    int kind = -1;
    EXPECT_EQ(plane.IsRevolved(&kind, &v, &v, &v, &v, &kind, &kind, 0.0), 0);
    EXPECT_TRUE(SameBits(v, znVector(7, 7, 7)));
    EXPECT_EQ(r, -1);
    EXPECT_EQ(kind, -1);
    znVector cv(1, 1, 1);
    line.CurvatureVector(0.3, &cv);
    EXPECT_TRUE(SameBits(cv, znVector()));
    znVector s, e;
    EXPECT_EQ(line.IsStraight(&s, &e, 0.0), 1);
    EXPECT_TRUE(SameBits(e, line.P1()));
}

}  // namespace
