// The topology queries over a closed octahedron, an open triangulated grid and a hexagon
// fan with ears: edge classes and real sides, the fans round every vertex both ways, the
// border test, triangle areas, loop and shell counts, null arguments, and rings broken on
// purpose, which each walk reports and leaves without looping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "EulerSteps.h"
#include "FakeRoles.h"
#include "MeshProbe.h"
#include "RemeshMeshes.h"
#include "hlDiagnostics.h"
#include "hlRefTopology.h"
#include "ktMeshWalk.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using remeshkit::BentLink;

const znVector kGrid(10, 0, 0);
const znVector kFan(20, 0, 0);

class QueryTest : public cmdkit::CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        octa_ = Build(remeshkit::Octahedron());
        grid_ = Build(roundtest::Moved(remeshkit::TriangleGrid(3, 3), kGrid));
        fan_ = Build(roundtest::Moved(remeshkit::HexagonFan(), kFan));
    }
    znEdge* GridEdge(double i0, double j0, double i1, double j1) const {
        return probe::EdgeBetween(grid_, kGrid + znVector(i0, j0, 0), kGrid + znVector(i1, j1, 0));
    }
    znVector FanCorner(int k) const {
        const double step = std::acos(-1.0) / 3.0;
        return kFan + znVector(std::cos(k * step), std::sin(k * step), 0);
    }
    znEdge* FanEdge(int a, int b) const {
        return probe::EdgeBetween(fan_, FanCorner(a), FanCorner(b));
    }
    std::vector<znShell*> All() const { return {octa_, grid_, fan_}; }

    znShell* octa_ = nullptr;
    znShell* grid_ = nullptr;
    znShell* fan_ = nullptr;
    fakeroles::Messages messages_;
    hlRefTopology topology_{messages_};
    hlRefGeometry geometry_{messages_};
};

TEST_F(QueryTest, EdgeClassesAndRealSides) {
    for (znEdge* e : topo::EdgesOf(octa_)) {
        EXPECT_EQ(topology_.GetEdgeClass(e), hlRefTopology::kInterior);
        EXPECT_EQ(topology_.GetRealHalfEdge(e), e->FirstHalfEdge());
    }
    // A border edge whose first half-edge lies on the hole: the real side is the second.
    znEdge* flipped = GridEdge(1, 0, 2, 0);
    InStep([&] { zn_World->Euler()->Xchghf(flipped); });
    // The grid's ear at (3, 0) made a hole: its border edges have no real face left.
    znEdge* earSide = GridEdge(2, 0, 3, 0);
    znEdge* earBase = GridEdge(2, 0, 3, 1);
    InStep([&] { zn_World->Euler()->DetachSurface(earSide->FirstHalfEdge()->Face()); });
    ASSERT_FALSE(hlRefTopology::IsReal(flipped->FirstHalfEdge()));

    const struct {
        const char* label;
        znEdge* edge;
        int edgeClass;
        znHalfEdge* real;
    } cases[] = {
        {"border edge, real side second", flipped, hlRefTopology::kBorder,
         flipped->SecondHalfEdge()},
        {"grid diagonal", GridEdge(1, 1, 2, 2), hlRefTopology::kInterior,
         GridEdge(1, 1, 2, 2)->FirstHalfEdge()},
        {"border edge of the hole made of the ear", earSide, hlRefTopology::kNoRealFace, nullptr},
        {"the other border edge of that hole", GridEdge(3, 0, 3, 1), hlRefTopology::kNoRealFace,
         nullptr},
        {"the ear's inner edge, now on the border", earBase, hlRefTopology::kBorder,
         hlRefTopology::IsReal(earBase->FirstHalfEdge()) ? earBase->FirstHalfEdge()
                                                         : earBase->SecondHalfEdge()},
        {"null", nullptr, hlRefTopology::kNoEdge, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(topology_.GetEdgeClass(c.edge), c.edgeClass);
        EXPECT_EQ(topology_.GetRealHalfEdge(c.edge), c.real);
    }
    // Every border edge of the grid, whichever side its first half-edge lies on.
    int borders = 0;
    for (znEdge* e : topo::EdgesOf(grid_)) {
        if (topology_.GetEdgeClass(e) != hlRefTopology::kBorder) continue;
        ++borders;
        const znHalfEdge* r = topology_.GetRealHalfEdge(e);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(hlRefTopology::IsReal(r));
        EXPECT_FALSE(hlRefTopology::IsReal(r->Mate()));
    }
    // Twelve border edges, less the two of the ear, plus its inner edge.
    EXPECT_EQ(borders, 11);
}

TEST_F(QueryTest, FansRoundEveryVertexMatchTheKernelWalkBothWays) {
    for (znShell* shell : All()) {
        for (znVertex* v : topo::VerticesOf(shell)) {
            const std::vector<znHalfEdge*> spokes = ktmesh::Spokes(v);
            ASSERT_FALSE(spokes.empty());
            const int n = static_cast<int>(spokes.size());
            EXPECT_EQ(topology_.CountEOnV(v), n);
            // Border vertices included: the hole loop holds half-edges like any face.
            EXPECT_EQ(topology_.GetAllLOnV(v), n);
            std::vector<znEdge*> edges;
            for (const znHalfEdge* h : spokes)
                edges.push_back(h->Edge());
            EXPECT_EQ(topology_.GetAllEOnV(v), edges);
            // The other turn: from the same first spoke, the rest in reverse.
            std::vector<znHalfEdge*> reversed{spokes.front()};
            reversed.insert(reversed.end(), spokes.rbegin(), spokes.rend() - 1);
            EXPECT_EQ(topology_.GetAllHOnV(v), reversed);
            std::vector<znVertex*> neighbours;
            for (const znHalfEdge* h : reversed)
                neighbours.push_back(h->Mate()->Vertex());
            EXPECT_EQ(topology_.GetAllVOnV(v), neighbours);
        }
    }
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(QueryTest, SharpBorders) {
    const struct {
        const char* label;
        znEdge* edge;
        bool sharp;
    } cases[] = {
        {"straight border", GridEdge(1, 0, 2, 0), false},
        {"straight border, other side", GridEdge(0, 1, 0, 2), false},
        {"square corner at one end", GridEdge(0, 0, 1, 0), true},
        {"square corner at the other end", GridEdge(3, 2, 3, 3), true},
        {"interior edge", GridEdge(1, 1, 2, 2), false},
        {"ear side, turning 60 degrees at both ends", FanEdge(0, 1), true},
        {"the ear's other side", FanEdge(1, 2), true},
        {"fan side beside the ears", FanEdge(2, 3), false},
        {"octahedron edge", topo::EdgesOf(octa_).front(), false},
        {"null", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(c.edge != nullptr || std::string(c.label) == "null");
        EXPECT_EQ(geometry_.IsSharpBorder(c.edge), c.sharp);
    }
}

TEST_F(QueryTest, TriangleAreasAreNeverNaN) {
    // A triangle squeezed onto a line: with its corners at these points Heron's product
    // comes out below zero for two of the three edges it may start from, and 0 for the
    // third.
    znShell* flat = Build({{{0, 0, 0}, {1, 0, 0}, {1, 2, 3}}, {{0, 1, 2}}});
    probe::VertexAt(flat, {1, 0, 0})->SetPosition({0.33, 0.66, 0.99});
    znLoop* sliver = nullptr;
    for (znFace* f : topo::FacesOf(flat)) {
        if (f->Surface() != nullptr) sliver = f->OuterLoop();
    }
    ASSERT_NE(sliver, nullptr);
    znHalfEdge* first = sliver->FirstHalfEdge();
    znHalfEdge* h = first;
    for (int start = 0; start < 3; ++start, h = h->Next()) {
        SCOPED_TRACE(start);
        sliver->SetFirstHalfEdge(h);
        const double area = geometry_.TriangleArea(sliver);
        EXPECT_FALSE(std::isnan(area));
        EXPECT_EQ(area, 0.0);
    }
    sliver->SetFirstHalfEdge(first);

    const znLoop* gridTriangle = GridEdge(0, 0, 1, 0)->FirstHalfEdge()->Loop();
    if (!hlRefTopology::IsReal(gridTriangle->FirstHalfEdge()))
        gridTriangle = GridEdge(0, 0, 1, 0)->SecondHalfEdge()->Loop();
    const struct {
        const char* label;
        const znLoop* loop;
        double area;
    } cases[] = {
        {"half a unit square", gridTriangle, 0.5},
        {"octahedron face", topo::FacesOf(octa_).front()->OuterLoop(), std::sqrt(3.0) / 2.0},
        {"null", nullptr, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_NEAR(geometry_.TriangleArea(c.loop), c.area, 1e-12);
    }
}

TEST_F(QueryTest, LoopsShellsAndLengths) {
    const znLoop* triangle = topo::FacesOf(octa_).front()->OuterLoop();
    EXPECT_EQ(topology_.CountHOnL(triangle), 3);
    std::vector<znEdge*> edges;
    for (const znHalfEdge* h : topo::HalfEdgesOf(triangle))
        edges.push_back(h->Edge());
    EXPECT_EQ(topology_.GetAllEOnL(triangle), edges);
    const struct {
        znShell* shell;
        int vertices;
        int faces;
    } shells[] = {{octa_, 6, 8}, {grid_, 16, 19}, {fan_, 6, 5}};
    for (const auto& s : shells) {
        EXPECT_EQ(topology_.CountVOnS(s.shell), s.vertices);
        // The hole closing an open mesh counts as a face.
        EXPECT_EQ(topology_.CountFOnS(s.shell), s.faces);
    }
    EXPECT_DOUBLE_EQ(EdgeLength(GridEdge(1, 1, 2, 2)), std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(
        hlRefGeometry::GetPosition(probe::VertexAt(grid_, kGrid + znVector(3, 1, 0)))[1], 1.0);
}

TEST_F(QueryTest, NullArgumentsGiveNothing) {
    EXPECT_TRUE(topology_.GetAllHOnV(nullptr).empty());
    EXPECT_TRUE(topology_.GetAllVOnV(nullptr).empty());
    EXPECT_TRUE(topology_.GetAllEOnV(nullptr).empty());
    EXPECT_EQ(topology_.CountEOnV(nullptr), 0);
    EXPECT_EQ(topology_.GetAllLOnV(nullptr), 0);
    EXPECT_TRUE(topology_.GetAllEOnL(nullptr).empty());
    EXPECT_EQ(topology_.CountHOnL(nullptr), 0);
    EXPECT_EQ(topology_.CountVOnS(nullptr), 0);
    EXPECT_EQ(topology_.CountFOnS(nullptr), 0);
    EXPECT_EQ(EdgeLength(nullptr), 0.0);
    EXPECT_EQ(geometry_.TriangleArea(nullptr), 0.0);
    EXPECT_TRUE(hlRefGeometry::GetPosition(nullptr).IsZero());
    EXPECT_TRUE(messages_.shown.empty());
}

// Each walk round a vertex of the octahedron meets a ring bent at the second spoke: the
// step after it finds nothing, a half-edge of another vertex, or a way back into the ring
// that never reaches the first spoke again.
TEST_F(QueryTest, BrokenRingsAreReportedAndLeftWithWhatWasGathered) {
    znVertex* v = topo::VerticesOf(octa_).front();
    const std::vector<znHalfEdge*> s = ktmesh::Spokes(v);
    ASSERT_EQ(s.size(), 4u);
    const struct {
        const char* label;
        znHalfEdge* bent;
        znHalfEdge* next;
        const char* text;  // the end of the message; none for a ring that goes round
    } cases[] = {
        {"no next half-edge", s[1]->Mate(), nullptr, " 1"},
        {"a half-edge of the far vertex", s[1]->Mate(), s[1]->Mate(), " 2"},
        {"a ring that never comes back", s[3]->Mate(), s[1], nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        messages_.shown.clear();
        std::ostringstream diagnostics;
        const hlremesh::DiagnosticsRedirect redirect(diagnostics);
        const BentLink bend(c.bent, c.next);
        const std::vector<znEdge*> gathered = topology_.GetAllEOnV(v);
        EXPECT_EQ(topology_.CountEOnV(v), 0);
        EXPECT_EQ(topology_.GetAllLOnV(v), 0);
        ASSERT_GE(gathered.size(), 2u);
        EXPECT_EQ(gathered[0], s[0]->Edge());
        EXPECT_EQ(gathered[1], s[1]->Edge());
        if (c.text != nullptr) {
            const std::string e = std::string("Fail in hlRefTopology, GetAllEOnV") + c.text;
            const std::string l = std::string("Fail in hlRefTopology, GetAllLOnV") + c.text;
            ASSERT_EQ(messages_.shown.size(), 3u);
            EXPECT_EQ(messages_.shown[0].text, e);
            EXPECT_EQ(messages_.shown[1].text, e);
            EXPECT_EQ(messages_.shown[2].text, l);
            EXPECT_EQ(gathered.size(), 2u);
        } else {
            EXPECT_TRUE(messages_.shown.empty());
            EXPECT_NE(diagnostics.str().find("does not close"), std::string::npos)
                << diagnostics.str();
        }
    }
    // The other turn steps through the previous links: bent, it goes round s3 and s2 for
    // ever.
    std::ostringstream diagnostics;
    const hlremesh::DiagnosticsRedirect redirect(diagnostics);
    const BentLink bend(s[2], s[3]->Mate(), BentLink::kPrev);
    const std::vector<znHalfEdge*> other = topology_.GetAllHOnV(v);
    ASSERT_GE(other.size(), 3u);
    EXPECT_EQ(std::vector<znHalfEdge*>(other.begin(), other.begin() + 3),
              (std::vector<znHalfEdge*>{s[0], s[3], s[2]}));
    EXPECT_NE(diagnostics.str().find("does not close"), std::string::npos);
    EXPECT_TRUE(messages_.shown.empty());
}

}  // namespace
