// The single edge collapse: what each kind of edge leaves of the mesh (counts, the
// survivor at the midpoint, which wing goes), the exact undo and redo of the one step,
// the refusals that leave the model and its history as they were, and rounded pairs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "CommandSteps.h"
#include "EulerSteps.h"
#include "FakeRoles.h"
#include "Invariants.h"
#include "MeshProbe.h"
#include "ModelDump.h"
#include "RemeshMeshes.h"
#include "hlMCmdECollapse.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using remeshkit::Counts;
using remeshkit::CountsOf;
using remeshkit::ExpectOneExactStep;
using remeshkit::ModelState;
using remeshkit::Now;

class CollapseTest : public cmdkit::CommandTest {
  protected:
    // Runs the command on the selection as the view does; none: no selection at all.
    int Collapse(const std::optional<ktElemList>& selection) {
        hlMCmdECollapse c(messages_);
        c.Init();
        if (selection) c.SetSelection(&*selection);
        const int status = c.Execute();
        EXPECT_EQ(c.GetStatus(), status);
        EXPECT_EQ(c.IsChanged(), status == 0 ? 1 : 0);
        // The view then selects nothing.
        EXPECT_FALSE(c.GetSelection().has_value());
        EXPECT_FALSE(cmdkit::AnyLinked(Model()));
        EXPECT_TRUE(messages_.shown.empty());
        return status;
    }
    static znElem* Find(int kind, int id) { return Model()->ElementTable()->Find(kind, id); }

    fakeroles::Messages messages_;
};

Counts Minus(Counts c, int v, int e, int f) {
    return {c.vertices - v, c.edges - e, c.faces - f};
}

TEST_F(CollapseTest, AnInteriorEdgeShrinksToItsMidpoint) {
    znShell* octa = Build(remeshkit::Octahedron());
    znEdge* edge = probe::EdgeBetween(octa, {1, 0, 0}, {0, 0, 1});
    ASSERT_NE(edge, nullptr);
    const int survivor = edge->SecondHalfEdge()->Vertex()->Id();
    const int joined = edge->FirstHalfEdge()->Vertex()->Id();
    const Counts counts = CountsOf(octa);
    const ModelState before = Now();
    ASSERT_EQ(Collapse(ktElemList{edge}), 0);
    EXPECT_EQ(CountsOf(octa), Minus(counts, 1, 3, 2));
    EXPECT_EQ(Find(ZN_KIND_VERTEX, joined), nullptr);
    auto* kept = static_cast<znVertex*>(Find(ZN_KIND_VERTEX, survivor));
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->Position().IsEqual({0.5, 0, 0.5}));
    EXPECT_EQ(probe::LoopSizes(octa), (std::vector<int>(6, 3)));
    ExpectOneExactStep(before);
}

TEST_F(CollapseTest, ABorderEdgeTakesOneTriangle) {
    znShell* grid = Build(remeshkit::TriangleGrid(3, 3));
    znEdge* edge = probe::EdgeBetween(grid, {1, 0, 0}, {2, 0, 0});
    const Counts counts = CountsOf(grid);
    const ModelState before = Now();
    ASSERT_EQ(Collapse(ktElemList{edge}), 0);
    EXPECT_EQ(CountsOf(grid), Minus(counts, 1, 2, 1));
    EXPECT_NE(probe::VertexAt(grid, {1.5, 0, 0}), nullptr);
    ExpectOneExactStep(before);
}

// The wing after h1 lies on the border: the one before it goes instead, and the border
// keeps its edge.
TEST_F(CollapseTest, AWingOnTheBorderStays) {
    znShell* grid = Build(remeshkit::TriangleGrid(3, 3));
    znEdge* edge = nullptr;
    for (znEdge* e : topo::EdgesOf(grid)) {
        const znHalfEdge* h1 = e->FirstHalfEdge();
        if (hlRefTopology::GetEdgeClass(e) == hlRefTopology::kInterior &&
            hlRefTopology::GetEdgeClass(h1->Next()->Edge()) == hlRefTopology::kBorder) {
            edge = e;
            break;
        }
    }
    ASSERT_NE(edge, nullptr);
    const int border = edge->FirstHalfEdge()->Next()->Edge()->Id();
    const int before1 = edge->FirstHalfEdge()->Prev()->Edge()->Id();
    const Counts counts = CountsOf(grid);
    const ModelState before = Now();
    ASSERT_EQ(Collapse(ktElemList{edge}), 0);
    EXPECT_EQ(CountsOf(grid), Minus(counts, 1, 3, 2));
    auto* kept = static_cast<znEdge*>(Find(ZN_KIND_EDGE, border));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(hlRefTopology::GetEdgeClass(kept), hlRefTopology::kBorder);
    EXPECT_EQ(Find(ZN_KIND_EDGE, before1), nullptr);
    ExpectOneExactStep(before);
}

TEST_F(CollapseTest, RefusalsLeaveTheModelAndItsHistoryAsTheyWere) {
    znShell* grid = Build(remeshkit::TriangleGrid(3, 3));
    znShell* quads = Build(roundtest::Moved(roundtest::Grid(2, 1), {10, 0, 0}));
    znShell* tetra = Build(roundtest::Moved(remeshkit::Tetrahedron(), {20, 0, 0}));
    // Collapsed once, the tetrahedron is two triangles on the same three edges; another
    // collapse would join them into a face bounded by one edge twice.
    ASSERT_EQ(Collapse(ktElemList{probe::EdgeBetween(tetra, {20, 0, 0}, {21, 0, 0})}), 0);
    ASSERT_EQ(CountsOf(tetra), (Counts{3, 3, 2}));
    // The ear at (3, 0) made a hole: its border edges have no real face.
    znEdge* holeEdge = probe::EdgeBetween(grid, {2, 0, 0}, {3, 0, 0});
    InStep([&] { zn_World->Euler()->DetachSurface(holeEdge->FirstHalfEdge()->Face()); });
    ASSERT_EQ(hlRefTopology::GetEdgeClass(holeEdge), hlRefTopology::kNoRealFace);
    znEdge* interior = probe::EdgeBetween(grid, {1, 1, 0}, {2, 2, 0});
    znEdge* other = probe::EdgeBetween(grid, {1, 1, 0}, {2, 1, 0});
    // Something to redo, which a refusal must not take away.
    InStep([&] { zn_World->Euler()->Xchghf(other); });
    zn_World->HistoryOps()->Undo(Model());

    const struct {
        const char* label;
        std::optional<ktElemList> selection;
    } cases[] = {
        {"two edges", ktElemList{interior, other}},
        {"a face", ktElemList{grid->FaceRing()}},
        {"an empty selection", ktElemList{}},
        {"no selection", std::nullopt},
        {"an edge with no real face", ktElemList{holeEdge}},
        {"an edge between two quadrilaterals",
         ktElemList{probe::EdgeBetween(quads, {11, 0, 0}, {11, 1, 0})}},
        {"a border edge of a quadrilateral",
         ktElemList{probe::EdgeBetween(quads, {10, 0, 0}, {11, 0, 0})}},
        {"an edge the kernel refuses to collapse", ktElemList{tetra->EdgeRing()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Counts counts[] = {CountsOf(grid), CountsOf(quads), CountsOf(tetra)};
        const ModelState before = Now();
        EXPECT_EQ(Collapse(c.selection), hlMCmdECollapse::kFailure);
        EXPECT_EQ(Now(), before);
        EXPECT_EQ(CountsOf(grid), counts[0]);
        EXPECT_EQ(CountsOf(quads), counts[1]);
        EXPECT_EQ(CountsOf(tetra), counts[2]);
    }
}

TEST_F(CollapseTest, AnEdgeOfARoundedPairRemakesThePartner) {
    znShell* octa = RoundedCube(remeshkit::Octahedron());
    const ModelState before = Now();
    ASSERT_EQ(Collapse(ktElemList{probe::EdgeBetween(octa, {1, 0, 0}, {0, 0, 1})}), 0);
    EXPECT_EQ(CountsOf(octa), (Counts{5, 9, 6}));
    EXPECT_EQ(cmdsteps::PairFaults(*Model()), "");
    const std::vector<int> pair = cmdkit::PairOf(octa);
    ASSERT_EQ(pair.size(), 2u);
    auto* partner = static_cast<znShell*>(Find(ZN_KIND_SHELL, pair[1]));
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(CountsOf(partner).vertices, 5);
    ExpectOneExactStep(before);
    // The partner's own edges are never collapsed. Redone, it is a new object.
    partner = static_cast<znShell*>(Find(ZN_KIND_SHELL, pair[1]));
    ASSERT_NE(partner, nullptr);
    const ModelState now = Now();
    EXPECT_EQ(Collapse(ktElemList{partner->EdgeRing()}), hlMCmdECollapse::kFailure);
    EXPECT_EQ(Now(), now);
}

TEST_F(CollapseTest, NamesItselfWithTheScene) {
    hlMCmdECollapse c(messages_);
    EXPECT_EQ(c.Init(), 0);
    EXPECT_EQ(c.GetStatus(), 5);
    EXPECT_STREQ(c.GetName(), "ktModelingCommand");
    EXPECT_EQ(std::string(c.DebugString()).rfind("hlMCmdECollapse : scene = 0x", 0), 0u);
}

}  // namespace
