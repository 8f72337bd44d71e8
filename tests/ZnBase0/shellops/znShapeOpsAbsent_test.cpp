// Every operation of both shape-operation interfaces, as the world's modules answer it:
// an operation the module does not provide refuses with znErrNoModule naming the
// interface and the operation's place in its order; a provided one never does. When a
// module comes to provide an operation, its row turns to kBuilt.
#include <functional>
#include <string>

#include "ShapeOpsKit.h"
#include "znBound.h"
#include "znError.h"
#include "znMatrix.h"
#include "znPolygon.h"
#include "znPolyline.h"

namespace {

using shapeops::ShapeOpsTest;

constexpr bool kAbsent = true;
constexpr bool kBuilt = false;

// Arguments that name nothing: operations that are there refuse them their own way.
struct Nothing {
    znArray<znSs*> ss;
    znArray<znCs*> cs;
    znArray<znSurface*> faces;
    znArray<znCurve*> edges;
    znArray<znPoint*> points;
    znArray<znHalfEdge*> halfEdges;
    znArray<znBound> bounds;
    znArray<int> ints;
    znPolygon polygon;
    znPolyline polyline;
    znVector v;
    znMatrix m;
    znSurface* face = nullptr;
    znSurface* other = nullptr;
    const char* path = "/nonexistent/zn_absent.dmd";
};

template <class Module>
struct Row {
    const char* name;
    int place;  // in the interface order, from 1
    bool absent;
    std::function<void(Module&, Nothing&)> call;
};

// Runs every row on the module; source is the interface's name in its refusals.
template <class Module>
void ExpectRows(Module& module, const std::vector<Row<Module>>& rows, const char* source) {
    Nothing n;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row<Module>& r = rows[i];
        SCOPED_TRACE(std::string(source) + "::" + r.name);
        // The table lists the interface in its order, one row a place.
        EXPECT_EQ(r.place, static_cast<int>(i) + 1);
        try {
            r.call(module, n);
            EXPECT_FALSE(r.absent) << "answered";
        } catch (const znErrNoModule& e) {
            EXPECT_TRUE(r.absent) << "refused as absent by " << e.File() << " " << e.Line();
            EXPECT_STREQ(e.File(), source);
            EXPECT_EQ(e.Line(), r.place);
        } catch (const znError& e) {
            EXPECT_FALSE(r.absent) << "refused with " << e.Name();
        }
    }
}

using SsRow = Row<znSsOp>;
using CsRow = Row<znCsOp>;

TEST_F(ShapeOpsTest, SurfaceShapeOperationsAnswerOrRefuseAsAbsent) {
    const std::vector<SsRow> rows = {
        {"SaveSs", 1, kBuilt, [](znSsOp& m, Nothing& n) { m.SaveSs(n.ss, n.path, 1, 1); }},
        {"LoadSs", 2, kBuilt, [](znSsOp& m, Nothing& n) { m.LoadSs(n.path, nullptr, nullptr); }},
        {"GenerateSsFromPolygons", 3, kBuilt,
         [](znSsOp& m, Nothing& n) {
             m.GenerateSsFromPolygons(n.polygon, 0.0, 0, znIndexOut::None());
         }},
        {"GenerateSsFromPolygonsMode", 4, kBuilt,
         [](znSsOp& m, Nothing& n) { m.GenerateSsFromPolygonsMode(n.polygon, 0.0, 0, 0); }},
        {"GenerateSsFromCurvesIndexed", 5, kBuilt,
         [](znSsOp& m, Nothing& n) {
             m.GenerateSsFromCurvesIndexed(n.bounds, n.ints, n.faces, 0.0, 0, 0);
         }},
        {"KillShell", 6, kBuilt, [](znSsOp& m, Nothing&) { m.KillShell(nullptr); }},
        {"CopyShell", 7, kBuilt, [](znSsOp& m, Nothing&) { m.CopyShell(nullptr); }},
        {"NegateShell", 8, kBuilt, [](znSsOp& m, Nothing&) { m.NegateShell(nullptr); }},
        {"MoveShell", 9, kBuilt, [](znSsOp& m, Nothing& n) { m.MoveShell(nullptr, n.v); }},
        {"RotateShell", 10, kBuilt,
         [](znSsOp& m, Nothing& n) { m.RotateShell(nullptr, n.v, n.v, 0.0); }},
        {"ScaleShell", 11, kBuilt, [](znSsOp& m, Nothing& n) { m.ScaleShell(nullptr, n.v, 1.0); }},
        {"MirrorShell", 12, kBuilt,
         [](znSsOp& m, Nothing& n) { m.MirrorShell(nullptr, n.v, n.v); }},
        {"TransformShell", 13, kBuilt,
         [](znSsOp& m, Nothing& n) { m.TransformShell(nullptr, n.m); }},
        {"SeparateFaces", 14, kBuilt, [](znSsOp& m, Nothing& n) { m.SeparateFaces(n.faces, 0); }},
        {"PairAndSew", 15, kBuilt,
         [](znSsOp& m, Nothing& n) { m.PairAndSew(n.halfEdges, n.halfEdges); }},
        {"MergeShells", 16, kBuilt, [](znSsOp& m, Nothing& n) { m.MergeShells(n.ss, 0.0, 0); }},
        {"ExtrudeCs", 17, kBuilt,
         [](znSsOp& m, Nothing& n) { m.ExtrudeCs(nullptr, n.v, 0, nullptr, nullptr); }},
        {"RevolveCs", 18, kBuilt,
         [](znSsOp& m, Nothing& n) {
             m.RevolveCs(nullptr, n.v, n.v, 0.0, 0, 0, 0, nullptr, nullptr);
         }},
        {"SweepCsAlongPath", 19, kBuilt,
         [](znSsOp& m, Nothing&) {
             m.SweepCsAlongPath(nullptr, nullptr, nullptr, 0, nullptr, nullptr);
         }},
        {"SweepCs", 20, kBuilt,
         [](znSsOp& m, Nothing& n) { m.SweepCs(nullptr, n.v, n.v, n.v, 0, nullptr, nullptr); }},
        {"DivideFace", 21, kBuilt, [](znSsOp& m, Nothing&) { m.DivideFace(nullptr); }},
        {"BridgeFaces", 22, kBuilt,
         [](znSsOp& m, Nothing&) { m.BridgeFaces(nullptr, nullptr, nullptr, nullptr); }},
        {"MergeFaces", 23, kBuilt, [](znSsOp& m, Nothing& n) { m.MergeFaces(n.faces); }},
        {"MakeFaceHoles", 24, kBuilt,
         [](znSsOp& m, Nothing& n) { m.MakeFaceHoles(nullptr, n.faces); }},
        {"SplitFaceHoles", 25, kBuilt, [](znSsOp& m, Nothing&) { m.SplitFaceHoles(nullptr); }},
        {"CoverBareFaces", 26, kBuilt, [](znSsOp& m, Nothing& n) { m.CoverBareFaces(n.edges); }},
        {"StripFaces", 27, kBuilt, [](znSsOp& m, Nothing& n) { m.StripFaces(n.faces); }},
        {"ConnectVertices", 28, kBuilt,
         [](znSsOp& m, Nothing&) { m.ConnectVertices(nullptr, nullptr, nullptr, 0); }},
        {"DeleteEdge", 29, kBuilt,
         [](znSsOp& m, Nothing&) { m.DeleteEdge(nullptr, nullptr, nullptr); }},
        {"SplitEdge", 30, kBuilt, [](znSsOp& m, Nothing&) { m.SplitEdge(nullptr, nullptr, 0); }},
        {"RemoveVertex", 31, kBuilt,
         [](znSsOp& m, Nothing&) { m.RemoveVertex(nullptr, nullptr, 0); }},
        {"ExtrudeFace", 32, kBuilt, [](znSsOp& m, Nothing& n) { m.ExtrudeFace(nullptr, n.v); }},
        {"RevolveFace", 33, kBuilt,
         [](znSsOp& m, Nothing& n) { m.RevolveFace(nullptr, n.v, n.v, 0.0, 0, 0); }},
        {"MoveVertex", 34, kBuilt, [](znSsOp& m, Nothing& n) { m.MoveVertex(nullptr, n.v, 0); }},
        {"RotateVertex", 35, kBuilt,
         [](znSsOp& m, Nothing& n) { m.RotateVertex(nullptr, n.v, n.v, 0.0, 0); }},
        {"ScaleVertex", 36, kBuilt,
         [](znSsOp& m, Nothing& n) { m.ScaleVertex(nullptr, n.v, 1.0, 0); }},
        {"TransformVertex", 37, kBuilt,
         [](znSsOp& m, Nothing& n) { m.TransformVertex(nullptr, n.m, 0); }},
        {"SetHalfEdgeRoundFactor", 38, kBuilt,
         [](znSsOp& m, Nothing& n) { m.SetHalfEdgeRoundFactor(nullptr, 0, n.v); }},
        {"SetVertexRoundFactor", 39, kBuilt,
         [](znSsOp& m, Nothing&) { m.SetVertexRoundFactor(nullptr, 1.0); }},
        {"SetEdgeRoundFactor", 40, kBuilt,
         [](znSsOp& m, Nothing&) { m.SetEdgeRoundFactor(nullptr, 1.0); }},
        {"SetShellRoundFactor", 41, kBuilt,
         [](znSsOp& m, Nothing&) { m.SetShellRoundFactor(nullptr, 0.0, 1); }},
        {"ResetHalfEdgeRoundFactor", 42, kBuilt,
         [](znSsOp& m, Nothing&) { m.ResetHalfEdgeRoundFactor(nullptr, 0, nullptr); }},
        {"ResetVertexRoundFactor", 43, kBuilt,
         [](znSsOp& m, Nothing&) { m.ResetVertexRoundFactor(nullptr, nullptr); }},
        {"ResetEdgeRoundFactor", 44, kBuilt,
         [](znSsOp& m, Nothing&) { m.ResetEdgeRoundFactor(nullptr, nullptr); }},
        {"ResetShellRoundFactor", 45, kBuilt,
         [](znSsOp& m, Nothing&) { m.ResetShellRoundFactor(nullptr, nullptr, nullptr); }},
        {"RoundShell", 46, kBuilt, [](znSsOp& m, Nothing&) { m.RoundShell(nullptr); }},
        {"SharpenAtCreases", 47, kBuilt,
         [](znSsOp& m, Nothing&) { m.SharpenAtCreases(nullptr, 0.0); }},
        {"ResetRoundFactors", 48, kBuilt,
         [](znSsOp& m, Nothing&) { m.ResetRoundFactors(nullptr); }},
        {"UpdateRoundShell", 49, kBuilt, [](znSsOp& m, Nothing&) { m.UpdateRoundShell(nullptr); }},
        {"LinkRoundShell", 50, kBuilt,
         [](znSsOp& m, Nothing&) { m.LinkRoundShell(nullptr, nullptr); }},
        {"UnlinkRoundShell", 51, kBuilt, [](znSsOp& m, Nothing&) { m.UnlinkRoundShell(nullptr); }},
        {"ReRoundShell", 52, kBuilt, [](znSsOp& m, Nothing&) { m.ReRoundShell(nullptr); }},
        {"MakeZentracMesh", 53, kBuilt,
         [](znSsOp& m, Nothing& n) { m.MakeZentracMesh(n.ss, 0, 0.0, 0.0); }},
        {"SimplifySs", 54, kBuilt, [](znSsOp& m, Nothing&) { m.SimplifySs(nullptr, 0, 0.0); }},
        {"CollectCommonFaces", 55, kBuilt,
         [](znSsOp& m, Nothing&) { m.CollectCommonFaces(nullptr, nullptr); }},
        {"CollectFacesOfVertices", 56, kBuilt,
         [](znSsOp& m, Nothing& n) { m.CollectFacesOfVertices(n.points); }},
        {"CollectFacesOfEdges", 57, kBuilt,
         [](znSsOp& m, Nothing& n) { m.CollectFacesOfEdges(n.edges); }},
        {"GetEdgesBetween", 58, kBuilt,
         [](znSsOp& m, Nothing&) { m.GetEdgesBetween(nullptr, nullptr); }},
        {"CollectEdgesOfVertices", 59, kBuilt,
         [](znSsOp& m, Nothing& n) { m.CollectEdgesOfVertices(n.points); }},
        {"CollectEdgesOfFaces", 60, kBuilt,
         [](znSsOp& m, Nothing& n) { m.CollectEdgesOfFaces(n.faces); }},
        {"CollectVerticesOfEdges", 61, kBuilt,
         [](znSsOp& m, Nothing& n) { m.CollectVerticesOfEdges(n.edges); }},
        {"CollectVerticesOfFaces", 62, kBuilt,
         [](znSsOp& m, Nothing& n) { m.CollectVerticesOfFaces(n.faces); }},
        {"VertexVector", 63, kBuilt,
         [](znSsOp& m, Nothing&) { m.VertexVector(nullptr, nullptr); }},
        {"EdgeVector", 64, kBuilt, [](znSsOp& m, Nothing& n) { m.EdgeVector(n.edges, nullptr); }},
        {"FaceVector", 65, kBuilt, [](znSsOp& m, Nothing& n) { m.FaceVector(n.faces, nullptr); }},
        {"ReadHalfEdgeRoundFactor", 66, kBuilt,
         [](znSsOp& m, Nothing&) { m.ReadHalfEdgeRoundFactor(nullptr, 0, nullptr); }},
        {"ReadVertexRoundFactor", 67, kBuilt,
         [](znSsOp& m, Nothing&) { m.ReadVertexRoundFactor(nullptr, nullptr); }},
        {"ReadEdgeRoundFactor", 68, kBuilt,
         [](znSsOp& m, Nothing&) { m.ReadEdgeRoundFactor(nullptr, nullptr); }},
        {"ReadShellRoundFactor", 69, kBuilt,
         [](znSsOp& m, Nothing&) { m.ReadShellRoundFactor(nullptr, nullptr, nullptr); }},
        {"GetRoundLinkVertex", 70, kBuilt,
         [](znSsOp& m, Nothing&) { m.GetRoundLinkVertex(nullptr); }},
        {"GetRoundLinkShell", 71, kBuilt,
         [](znSsOp& m, Nothing&) { m.GetRoundLinkShell(nullptr); }},
        {"GetZentracVertices", 72, kBuilt,
         [](znSsOp& m, Nothing&) { m.GetZentracVertices(nullptr); }},
        {"Reserved73", 73, kAbsent, [](znSsOp& m, Nothing&) { m.Reserved73(); }},
        {"Reserved74", 74, kAbsent, [](znSsOp& m, Nothing&) { m.Reserved74(); }},
        {"Reserved75", 75, kAbsent, [](znSsOp& m, Nothing&) { m.Reserved75(); }},
        {"Reserved76", 76, kAbsent, [](znSsOp& m, Nothing&) { m.Reserved76(); }},
        {"Reserved77", 77, kAbsent, [](znSsOp& m, Nothing&) { m.Reserved77(); }},
        {"Reserved78", 78, kAbsent, [](znSsOp& m, Nothing&) { m.Reserved78(); }},
    };
    ExpectRows<znSsOp>(*zn_World->SurfaceShapeOps(), rows, "znSsOp");
}

TEST_F(ShapeOpsTest, CurveShapeOperationsAnswerOrRefuseAsAbsent) {
    const std::vector<CsRow> rows = {
        {"SaveCs", 1, kBuilt, [](znCsOp& m, Nothing& n) { m.SaveCs(n.cs, n.path, 1, 1); }},
        {"LoadCs", 2, kBuilt, [](znCsOp& m, Nothing& n) { m.LoadCs(n.path, nullptr, nullptr); }},
        {"MakeCsFromPolylines", 3, kBuilt,
         [](znCsOp& m, Nothing& n) { m.MakeCsFromPolylines(n.polyline, 0.0, 0, nullptr); }},
        {"MakeCsFromCvSeqs", 4, kBuilt,
         [](znCsOp& m, Nothing& n) { m.MakeCsFromCvSeqs(n.bounds, 0.0, 0); }},
        {"KillShell", 5, kBuilt, [](znCsOp& m, Nothing&) { m.KillShell(nullptr); }},
        {"CopyCs", 6, kBuilt, [](znCsOp& m, Nothing&) { m.CopyCs(nullptr); }},
        {"MoveShell", 7, kBuilt, [](znCsOp& m, Nothing& n) { m.MoveShell(nullptr, n.v); }},
        {"RotateShell", 8, kBuilt,
         [](znCsOp& m, Nothing& n) { m.RotateShell(nullptr, n.v, n.v, 0.0); }},
        {"ScaleShell", 9, kBuilt, [](znCsOp& m, Nothing& n) { m.ScaleShell(nullptr, n.v, 1.0); }},
        {"MirrorShell", 10, kBuilt,
         [](znCsOp& m, Nothing& n) { m.MirrorShell(nullptr, n.v, n.v); }},
        {"TransformShell", 11, kBuilt,
         [](znCsOp& m, Nothing& n) { m.TransformShell(nullptr, n.m); }},
        {"EditCs", 12, kBuilt, [](znCsOp& m, Nothing& n) { m.EditCs(n.edges); }},
        {"MergeShells", 13, kBuilt, [](znCsOp& m, Nothing& n) { m.MergeShells(n.cs, 0.0); }},
        {"FaceSetToCs", 14, kBuilt, [](znCsOp& m, Nothing&) { m.FaceSetToCs(nullptr); }},
        {"Reserved15", 15, kAbsent, [](znCsOp& m, Nothing&) { m.Reserved15(); }},
        {"Reserved16", 16, kAbsent, [](znCsOp& m, Nothing&) { m.Reserved16(); }},
        {"Reserved17", 17, kAbsent, [](znCsOp& m, Nothing&) { m.Reserved17(); }},
        {"Reserved18", 18, kAbsent, [](znCsOp& m, Nothing&) { m.Reserved18(); }},
    };
    ExpectRows<znCsOp>(*zn_World->CurveShapeOps(), rows, "znCsOp");
}

}  // namespace
