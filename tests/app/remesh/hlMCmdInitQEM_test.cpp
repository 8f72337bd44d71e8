// The initialisation of the quadric reduction: the plane and ghost-plane quadrics, the
// types it gives closed meshes, meshes with triangular holes and meshes with larger holes,
// the precision region and the edges' own precision, and the failures, each with its
// message boxes and the model and its history as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "MeshProbe.h"
#include "ModelDump.h"
#include "QemKit.h"
#include "znAtValues.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znLoop.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using At = hlAttrAccessor;
using roundtest::Moved;

class InitQemTest : public qemkit::QemTest {
  protected:
    // Takes the surface off the face through the points, leaving a hole, in a step.
    static void MakeHole(const znShell* shell, const std::vector<znVector>& corners) {
        znFace* face = probe::FaceThrough(shell, corners, false);
        ASSERT_NE(face, nullptr);
        InStep([&] { zn_World->Euler()->DetachSurface(face); });
    }
    hlQuadric EdgeQuadric(const znEdge* e) const { return at_.EdgeParams(e); }
    static bool HasParams(const znShell* shell) {
        const At at;
        for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next())
            if (at.HasAttr(e, At::kEType)) return true;
        for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
            if (at.HasAttr(v, At::kVType)) return true;
        return false;
    }
    void MarkRegion(znShell* shell, double precision) { at_.SetRealAttr(shell, At::kSPrecision, precision); }
};

TEST_F(InitQemTest, APlaneQuadricIsWeightedByItsTrianglesArea) {
    // A right triangle of legs 2 and 3 in the plane z = 1, and one tilted.
    const struct {
        const char* label;
        roundtest::Mesh mesh;
        double area;
    } cases[] = {
        {"flat", {{{0, 0, 1}, {2, 0, 1}, {0, 3, 1}, {2, 3, 1}}, {{0, 1, 2}, {1, 3, 2}}}, 3.0},
        {"tilted", {{{0, 0, 0}, {2, 0, 2}, {0, 3, 0}, {2, 3, 2}}, {{0, 1, 2}, {1, 3, 2}}}, 3.0 * std::sqrt(2.0)},
    };
    int offset = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const znVector shift(10.0 * offset++, 0, 0);
        znShell* shell = Build(Moved(c.mesh, shift));
        znFace* face = probe::FaceThrough(shell, {c.mesh.points[0] + shift, c.mesh.points[1] + shift,
                                                  c.mesh.points[2] + shift});
        ASSERT_NE(face, nullptr);
        hlMCmdInitQEM init(messages_);
        const hlQuadric q = init.FaceQuadric(face->OuterLoop());
        const znVector p0 = c.mesh.points[0] + shift;
        znVector n = znVector::Cross(c.mesh.points[1] - c.mesh.points[0], c.mesh.points[2] - c.mesh.points[0]);
        n /= n.Length();
        // Zero on the plane, area times the squared distance off it.
        EXPECT_NEAR(q.Evaluate(p0), 0.0, 1e-12);
        EXPECT_NEAR(q.Evaluate(c.mesh.points[2] + shift), 0.0, 1e-12);
        EXPECT_NEAR(q.Evaluate(p0 + n * 0.5), c.area * 0.25, 1e-12);
        EXPECT_NEAR(q.a[0] + q.a[3] + q.a[5], c.area, 1e-12);
    }
}

TEST_F(InitQemTest, ABordersGhostPlaneHoldsTheEdgeAndStandsOnItsTriangle) {
    znShell* shell = Build(remeshkit::SplitRectangle(2, 1));
    znEdge* edge = probe::EdgeBetween(shell, {0, 0, 0}, {2, 0, 0});
    ASSERT_NE(edge, nullptr);
    znHalfEdge* real = hlRefTopology::GetRealHalfEdge(edge);
    ASSERT_NE(real, nullptr);
    hlMCmdInitQEM init(messages_);
    const hlQuadric q = init.BorderQuadric(edge, real->Loop());
    const double weight = 1000.0 * 2.0;
    EXPECT_NEAR(q.Evaluate({0.5, 0, 0}), 0.0, 1e-9);
    // Perpendicular to the triangle: along its normal the plane does not rise.
    EXPECT_NEAR(q.Evaluate({0.5, 0, 7}), 0.0, 1e-9);
    EXPECT_NEAR(q.Evaluate({0.5, 0.5, 0}), weight * 0.25, 1e-9);
    EXPECT_NEAR(q.Evaluate({1.5, -0.25, 3}), weight * 0.0625, 1e-9);
}

TEST_F(InitQemTest, AClosedMeshIsAllInteriorAndFree) {
    znShell* shell = Build(remeshkit::Icosphere(1));
    ASSERT_EQ(Initialise({shell}), 0);
    EXPECT_TRUE(TakeShown().empty());
    for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        EXPECT_EQ(at_.GetEType(e, At::kEType), At::kInterior);
        EXPECT_EQ(at_.GetIntAttr(e, At::kEId), 0);
        EXPECT_TRUE(at_.GetVectorAttr(e, At::kEMinV).IsEqual(znVector()));
        // Two triangles' planes through the edge: zero on it.
        const znVector mid = (e->FirstHalfEdge()->Vertex()->Position() + e->SecondHalfEdge()->Vertex()->Position()) / 2.0;
        EXPECT_NEAR(EdgeQuadric(e).Evaluate(mid), 0.0, 1e-12);
        EXPECT_GT(EdgeQuadric(e).Evaluate(mid * 1.1), 0.0);
    }
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        EXPECT_EQ(at_.GetVType(v, At::kVType), At::kFree);
        EXPECT_EQ(at_.GetRealAttr(v, At::kVParaC), 0.0);
    }
    // Nothing of it is recorded.
    EXPECT_EQ(Model()->History()->Current()->RecordCount(), 0);
}

// Every corner of a triangular hole is under 100 degrees, so each of its border edges is
// sharp and fixed; their ends are fixed, and so is an interior edge between two of them.
TEST_F(InitQemTest, TriangularHolesFixTheirBordersAndTheEdgesBetweenThem) {
    const roundtest::Mesh mesh = remeshkit::Icosahedron();
    znShell* shell = Build(mesh);
    const auto point = [&](int i) { return mesh.points[static_cast<std::size_t>(i)]; };
    // Two holes sharing no corner; edges 11-4, 4-5 and 5-9 join them.
    MakeHole(shell, {point(0), point(11), point(5)});
    MakeHole(shell, {point(3), point(9), point(4)});
    ASSERT_EQ(Initialise({shell}), 0);
    EXPECT_TRUE(TakeShown().empty());
    std::set<const znVertex*> onBorder;
    for (int i : {0, 11, 5, 3, 9, 4}) onBorder.insert(probe::VertexAt(shell, point(i)));
    int borders = 0, between = 0;
    for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        const bool ends = onBorder.count(e->FirstHalfEdge()->Vertex()) != 0 && onBorder.count(e->SecondHalfEdge()->Vertex()) != 0;
        const int cls = hlRefTopology::GetEdgeClass(e);
        SCOPED_TRACE(testing::Message() << "class " << cls << " ends fixed " << ends);
        if (cls == hlRefTopology::kBorder) {
            ++borders;
            EXPECT_EQ(at_.GetEType(e, At::kEType), At::kFixed);
        } else if (ends) {
            ++between;
            EXPECT_EQ(at_.GetEType(e, At::kEType), At::kFixed);
        } else {
            EXPECT_EQ(at_.GetEType(e, At::kEType), At::kInterior);
        }
    }
    EXPECT_EQ(borders, 6);
    EXPECT_EQ(between, 3);
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
        EXPECT_EQ(at_.GetVType(v, At::kVType), onBorder.count(v) != 0 ? At::kFixedVertex : At::kFree);
}

// The hole of an open grid is as large as its border: its border edges are border edges
// all the same, costed and collapsible along the border, with their ends fixed. Only the
// edges at the corners, where the border turns by 90 degrees, are sharp; an interior edge
// between two border vertices is fixed. Nothing is left out of the queue.
TEST_F(InitQemTest, TheLargeHoleOfAnOpenGridIsABorderLikeAnyOther) {
    znShell* shell = Build(remeshkit::TriangleGrid(4, 3));
    ASSERT_EQ(Initialise({shell}), 0);
    EXPECT_TRUE(TakeShown().empty());
    const auto onBorder = [](const znVertex* v) {
        const znVector& p = v->Position();
        return p[0] == 0.0 || p[0] == 4.0 || p[1] == 0.0 || p[1] == 3.0;
    };
    const auto atCorner = [](const znVertex* v) {
        const znVector& p = v->Position();
        return (p[0] == 0.0 || p[0] == 4.0) && (p[1] == 0.0 || p[1] == 3.0);
    };
    int border = 0, sharp = 0, between = 0;
    for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        const znVertex* a = e->FirstHalfEdge()->Vertex();
        const znVertex* b = e->SecondHalfEdge()->Vertex();
        const int type = at_.GetEType(e, At::kEType);
        if (hlRefTopology::GetEdgeClass(e) == hlRefTopology::kBorder) {
            ++border;
            const bool corner = atCorner(a) || atCorner(b);
            sharp += corner ? 1 : 0;
            EXPECT_EQ(type, corner ? At::kFixed : At::kBorder);
            // The triangle's plane and the ghost plane standing on the border.
            EXPECT_GT(EdgeQuadric(e).Evaluate(a->Position() + znVector(0, 0, 1)), 0.0);
        } else if (onBorder(a) && onBorder(b)) {
            ++between;
            EXPECT_EQ(type, At::kFixed);
        } else {
            EXPECT_EQ(type, At::kInterior);
        }
    }
    EXPECT_EQ(border, 14);
    // Both edges at each corner, where the border turns.
    EXPECT_EQ(sharp, 8);
    // The diagonals of the two corner squares whose diagonal joins two border vertices.
    EXPECT_EQ(between, 2);
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
        EXPECT_EQ(at_.GetVType(v, At::kVType), onBorder(v) ? At::kFixedVertex : At::kFree);
}

TEST_F(InitQemTest, ARegionWeightsOnlyWhatLiesStrictlyInsideIt) {
    // The grid runs from x = 0 to 2: its middle edge x = 1 lies on the region's face.
    znShell* grid = Build(Moved(remeshkit::TriangleGrid(2, 1), {0, -0.5, 0}));
    znEdge* onFace = probe::EdgeBetween(grid, {1, -0.5, 0}, {1, 0.5, 0});
    znEdge* inside = probe::EdgeBetween(grid, {0, -0.5, 0}, {1, 0.5, 0});
    ASSERT_NE(onFace, nullptr);
    ASSERT_NE(inside, nullptr);
    ASSERT_EQ(Initialise({grid}), 0);
    const hlQuadric plainFace = EdgeQuadric(onFace);
    const hlQuadric plainInside = EdgeQuadric(inside);
    ASSERT_GT(plainInside.a[5], 0.0);

    znShell* region = Build(roundtest::Cube());
    MarkRegion(region, 3.0);
    ASSERT_EQ(Initialise({region, grid}), 0);
    EXPECT_EQ(EdgeQuadric(onFace).a[5], plainFace.a[5]);
    EXPECT_EQ(EdgeQuadric(inside).a[5], 3.0 * plainInside.a[5]);
    EXPECT_EQ(EdgeQuadric(inside).c, 3.0 * plainInside.c);
    // The region itself is not initialised.
    EXPECT_FALSE(HasParams(region));
}

TEST_F(InitQemTest, AnEdgesOwnPrecisionWeighsItTwiceAndStaysTheRegionsForTheRest) {
    znShell* grid = Build(Moved(remeshkit::TriangleGrid(2, 1), {-1, -0.5, 0}));
    znShell* region = Build(Moved(roundtest::Cube(), {0, 0, 0}));
    MarkRegion(region, 3.0);
    // Every interior edge of the grid lies inside the region.
    std::vector<znEdge*> interior;
    for (znEdge* e = grid->EdgeRing(); e != nullptr; e = e->Next())
        if (hlRefTopology::GetEdgeClass(e) == hlRefTopology::kInterior) interior.push_back(e);
    ASSERT_EQ(interior.size(), 3u);
    ASSERT_EQ(Initialise({grid}), 0);
    std::vector<double> plain;
    for (const znEdge* e : interior) plain.push_back(EdgeQuadric(e).a[5]);
    znEdge* marked = interior[1];
    at_.SetRealAttr(marked, At::kEPrecision, 2.0);

    // The Reduction's initialisation does not read it.
    ASSERT_EQ(Initialise({region, grid}), 0);
    for (std::size_t i = 0; i < interior.size(); ++i) EXPECT_EQ(EdgeQuadric(interior[i]).a[5], 3.0 * plain[i]) << i;

    ASSERT_EQ(Initialise({region, grid}, true), 0);
    EXPECT_EQ(EdgeQuadric(interior[0]).a[5], 3.0 * plain[0]);
    EXPECT_EQ(EdgeQuadric(marked).a[5], 2.0 * 2.0 * plain[1]);
    EXPECT_EQ(EdgeQuadric(interior[2]).a[5], 2.0 * plain[2]);
}

TEST_F(InitQemTest, FailuresShowTheirMessagesAndLeaveTheModelAsItWas) {
    znShell* octa = Build(remeshkit::Octahedron());
    znShell* cube = Build(Moved(roundtest::Cube(), {10, 0, 0}));
    znShell* open = Build(Moved(remeshkit::Octahedron(), {20, 0, 0}));
    // Two neighbouring holes: the edge between them has no real face.
    MakeHole(open, {{21, 0, 0}, {20, 1, 0}, {20, 0, 1}});
    MakeHole(open, {{20, 1, 0}, {19, 0, 0}, {20, 0, 1}});
    znShell* region1 = Build(Moved(roundtest::Cube(), {30, 0, 0}));
    znShell* region2 = Build(Moved(roundtest::Cube(), {40, 0, 0}));
    MarkRegion(region1, 2.0);
    MarkRegion(region2, 2.0);
    // A region whose precision is not a number the tools wrote.
    znShell* broken = Build(Moved(roundtest::Cube(), {50, 0, 0}));
    at_.SetIntAttr(broken, At::kSPrecision, 2);

    const struct {
        const char* label;
        ktElemList selection;
        std::vector<std::string> messages;
        bool octaInitialised;
    } cases[] = {
        {"empty selection", {}, {"要素が選択されていません"}, false},
        {"an element that is not a shell", {octa, octa->EdgeRing()}, {}, false},
        {"two region shells", {octa, region1, region2}, {"領域設定用のシェルは１つまでです"}, false},
        {"a quadrilateral real face", {octa, cube}, {"Model has error Polygon!", "Format Error !"}, true},
        {"an edge with no real face", {open}, {"Model has Undifined Edge!", "Format Error !"}, false},
        {"a region's precision that cannot be read", {broken, octa}, {hlErrParam::kUndefined}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from a model without parameters.
        for (znShell* shell : {octa, cube, open}) {
            for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) e->RemoveAttr(At::kEType);
            for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) v->RemoveAttr(At::kVType);
        }
        const std::string before = remeshkit::DumpWithoutParams();
        const int nodes = cmdkit::NodeCount(Model()->History());
        EXPECT_EQ(Initialise(c.selection), hlMCmdInitQEM::kFailure);
        EXPECT_EQ(TakeShown(), c.messages);
        EXPECT_EQ(HasParams(octa), c.octaInitialised);
        EXPECT_FALSE(HasParams(cube));
        EXPECT_EQ(remeshkit::DumpWithoutParams(), before);
        EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
        EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
    }
}

TEST_F(InitQemTest, ARegionShellAloneSucceedsAndWritesNothing) {
    znShell* region = Build(roundtest::Cube());
    MarkRegion(region, 2.0);
    const std::string before = topo::DumpModel(*Model());
    ASSERT_EQ(Initialise({region}), 0);
    EXPECT_TRUE(TakeShown().empty());
    EXPECT_EQ(topo::DumpModel(*Model()), before);
}

}  // namespace
