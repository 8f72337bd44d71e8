// Vectors, factors and matrices that are not finite, or whose squared lengths overflow, in
// the calls of the shape operations that take them from a user: each such call is refused
// with a kernel error before any change, never ended on an assertion.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "LocalEditKit.h"
#include "RefusalKit.h"
#include "znAtValues.h"
#include "znMatrix.h"
#include "znShape.h"

namespace {

using localedit::Box;
using localedit::LocalEditTest;
using localedit::Mesh;
using localedit::Moved;
using refusal::ErrorOf;
using refusal::SameDump;

using refusal::kInf;
using refusal::kNaN;

Mesh Scaled(Mesh m, double s) {
    for (znVector& p : m.points)
        p = p * s;
    return m;
}

class NonFiniteTest : public LocalEditTest {
  protected:
    static znSs* Shape(const znShell* shell) { return static_cast<znSs*>(shell->Shape()); }
    static znCs* CurveSet(const znHalfEdge* h) {
        return static_cast<znCs*>(h->Vertex()->Shell()->Shape());
    }
};

TEST_F(NonFiniteTest, CallsWithInputsOutOfReachAreRefusedBeforeAnyChange) {
    znShell* polygon = Build(Box(), 0);
    znShell* gregory = Build(Moved(Box(), {3, 0, 0}), 0);
    znShell* huge = Build(Scaled(Box(), 2e150), 0);
    znShell* pushed = Build(Moved(Box(), {6, 0, 0}), 0);
    Begin();
    Round(gregory);
    // A half-edge factor far out, as a file may hold it.
    {
        znAtDataPtr far(new znAtVector("H@RndFact"));
        const znVector f(1e160, 1, 0);
        far->SetValues(&f, 1);
        HalfEdge(pushed, {6, 0, 0}, {7, 0, 0})->SetAttr(far.Get(), 0);
    }
    znHalfEdge* profile = Wire(0, {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}}, true);
    topo::CloseStep(model_);
    topo::OpenStep(model_);

    znPoint* corner = PointOf(polygon, {1, 1, 1});
    znPoint* curved = topo::VerticesOf(gregory).front()->Point();
    znCurve* edge = CurveOf(polygon, {0, 0, 0}, {1, 0, 0});
    znSurface* top = FaceThrough(polygon, {{0, 0, 1}, {1, 1, 1}})->Surface();
    const znVector o(0, 0, 0), z(0, 0, 1);
    const znVector nan(kNaN, 0, 0), inf(kInf, 0, 0), overflow(1e308, 1, 0);
    znMatrix bad;
    bad.Element(0, 0) = kNaN;

    const refusal::Case cases[] = {
        {"a vertex turned about an axis that is no number", "znErrInvVector",
         [&] { S().RotateVertex(corner, o, nan, 1.0, 1); }},
        {"a vertex turned about an axis whose square overflows", "znErrInvVector",
         [&] { S().RotateVertex(corner, o, overflow, 1.0, 1); }},
        {"a curved vertex turned about a centre that is no number", "znErrInvVector",
         [&] { S().RotateVertex(curved, nan, z, 1.0, 1); }},
        {"a curved vertex turned by an angle that is no number", "znErrInvAngle",
         [&] { S().RotateVertex(curved, o, z, kNaN, 1); }},
        {"a curved vertex moved by an infinite offset", "znErrInvVector",
         [&] { S().MoveVertex(curved, inf, 1); }},
        {"a curved vertex moved out of reach", "znErrInvVector",
         [&] { S().MoveVertex(curved, overflow, 1); }},
        {"a curved vertex scaled by a factor that is no number", "znErrInvNumber",
         [&] { S().ScaleVertex(curved, o, kNaN, 1); }},
        {"a curved vertex scaled out of reach", "znErrInvVector",
         [&] { S().ScaleVertex(curved, o, 1e307, 1); }},
        {"a curved vertex transformed by a matrix that is no number", "znErrInvMatrix",
         [&] { S().TransformVertex(curved, bad, 1); }},
        {"a half-edge factor that is no number", "znErrInvVector",
         [&] { S().SetHalfEdgeRoundFactor(edge, 1, nan); }},
        {"a half-edge factor whose square overflows", "znErrInvVector",
         [&] { S().SetHalfEdgeRoundFactor(edge, 1, overflow); }},
        {"a shell too large to round", "znErrInvVector", [&] { S().RoundShell(Shape(huge)); }},
        {"a shell whose half-edge factor is too large to round", "znErrInvVector",
         [&] { S().RoundShell(Shape(pushed)); }},
        {"a face extruded by an offset that is no number", "znErrInvVector",
         [&] { S().ExtrudeFace(top, nan); }},
        {"a face extruded out of reach", "znErrInvVector",
         [&] { S().ExtrudeFace(top, overflow); }},
        {"a face revolved about an axis that is no number", "znErrInvVector",
         [&] { S().RevolveFace(top, o, nan, 1.0, 4, 0); }},
        {"a face revolved about a point that is no number", "znErrInvVector",
         [&] { S().RevolveFace(top, nan, z, 1.0, 4, 0); }},
        {"a face revolved by an angle that is no number", "znErrInvAngle",
         [&] { S().RevolveFace(top, o, z, kNaN, 4, 0); }},
        {"a profile extruded by an offset that is no number", "znErrInvVector",
         [&] { S().ExtrudeCs(CurveSet(profile), nan, 1, nullptr, nullptr); }},
        {"a profile revolved about an axis that is no number", "znErrInvVector",
         [&] { S().RevolveCs(CurveSet(profile), o, nan, 1.0, 4, 1, 0, nullptr, nullptr); }},
        {"a profile swept along a direction that is no number", "znErrInvVector",
         [&] { S().SweepCs(CurveSet(profile), nan, o, z, 1, nullptr, nullptr); }},
        {"a profile swept onto a plane whose normal is no number", "znErrInvVector",
         [&] { S().SweepCs(CurveSet(profile), z, o, nan, 1, nullptr, nullptr); }},
        {"a shell moved by an offset whose square overflows", "znErrInvVector",
         [&] { S().MoveShell(Shape(polygon), overflow); }},
        {"a shell turned about an axis that is no number", "znErrInvVector",
         [&] { S().RotateShell(Shape(polygon), o, nan, 1.0); }},
        {"the frame along a direction that is no number", "",
         [&] { znSsOp0::LocalFrame(o, nan); }},
        {"the frame of a vertex of a shell too large for its normals", "",
         [&] {
             znMatrix frame;
             S().VertexVector(topo::VerticesOf(huge).front()->Point(), &frame);
         }},
        {"the frame of a face of a shell too large for its normals", "",
         [&] {
             znMatrix frame;
             znArray<znSurface*> faces;
             faces.Append(topo::FacesOf(huge).front()->Surface());
             S().FaceVector(faces, &frame);
         }},
    };
    for (const refusal::Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string before = Dump();
        EXPECT_EQ(ErrorOf(c.call), c.error);
        EXPECT_TRUE(SameDump(before, Dump()));
    }
}

}  // namespace
