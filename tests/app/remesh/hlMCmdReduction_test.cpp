// The quadric reduction: closed meshes of genus 0 and 1 brought to an exact vertex count
// as one exact undo step, the collapse test's refusals, what one interior and one border
// collapse leave and the keys they set, a queue that runs dry, a pole whose ring is too
// large to walk, precision regions, and parameters that cannot be read, none of which
// ends the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Invariants.h"
#include "MeshProbe.h"
#include "ModelDump.h"
#include "QemKit.h"
#include "hlDiagnostics.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using At = hlAttrAccessor;
using remeshkit::Counts;
using remeshkit::CountsOf;
using roundtest::Moved;

class ReductionTest : public qemkit::QemTest {
  protected:
    ReductionTest() : reduction_(messages_), topology_(messages_) {}

    void Prepare(const ktElemList& shells) {
        ASSERT_EQ(Initialise(shells), 0);
        ASSERT_EQ(Run(reduction_, shells), 0);
        ASSERT_TRUE(TakeShown().empty());
    }
    // The pass of the Reduction dialog: count collapses, stopping at the first that fails;
    // how many went.
    int Reduce(int count) {
        int done = 0;
        EXPECT_EQ(reduction_.RunPass([&] {
            while (done < count && reduction_.CollapseMinEdge()) ++done;
        }),
                  0);
        return done;
    }
    double KeyOf(int k) const { return reduction_.Queue().heap.Key(k); }
    static bool AllTriangles(const znShell* shell) {
        for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
            if (hlRefTopology::CountHOnL(f->OuterLoop()) != 3) return false;
        return true;
    }
    static bool AllFinite(const znShell* shell) {
        for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
            for (int i = 0; i < 3; ++i)
                if (!std::isfinite(v->Position()[i])) return false;
        return true;
    }

    hlMCmdReduction reduction_;
    hlRefTopology topology_;
};

TEST_F(ReductionTest, ClosedMeshesReachTheTargetAsOneExactStep) {
    const struct {
        const char* label;
        roundtest::Mesh mesh;
        int target;
        int genus;
    } cases[] = {
        {"icosphere", remeshkit::Icosphere(3), 200, 0},
        {"torus", Moved(remeshkit::TriangleTorus(24, 12), {10, 0, 0}), 100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        znShell* shell = Build(c.mesh);
        Prepare({shell});
        const int start = reduction_.GetVertexCount();
        ASSERT_EQ(start, static_cast<int>(c.mesh.points.size()));
        const std::string before = remeshkit::DumpWithoutParams();
        const remeshkit::ModelState state = remeshkit::Now();
        int lowValence = 0;
        ASSERT_EQ(reduction_.RunPass([&] {
            for (int i = start; i > c.target; --i) {
                znEdge* e = reduction_.GetMinEdge();
                ASSERT_NE(e, nullptr);
                for (const znVertex* v : {e->FirstHalfEdge()->Vertex(), e->SecondHalfEdge()->Vertex()})
                    lowValence += topology_.CountEOnV(v) <= 3 ? 1 : 0;
                ASSERT_TRUE(reduction_.CollapseMinEdge());
            }
        }),
                  0);
        EXPECT_EQ(lowValence, 0);
        const Counts counts = CountsOf(shell);
        EXPECT_EQ(counts.vertices, c.target);
        EXPECT_EQ(reduction_.GetVertexCount(), c.target);
        EXPECT_EQ(counts.faces, 2 * c.target - 4 + 4 * c.genus);
        EXPECT_EQ(reduction_.GetFaceCount(), counts.faces);
        EXPECT_EQ(counts.edges, 3 * c.target - 6 + 6 * c.genus);
        EXPECT_TRUE(AllTriangles(shell));
        EXPECT_TRUE(AllFinite(shell));
        EXPECT_EQ(topo::CheckInvariants(*Model()), "");

        const std::string after = remeshkit::DumpWithoutParams();
        EXPECT_EQ(remeshkit::Now().current, state.current + 1);
        zn_World->HistoryOps()->Undo(Model());
        EXPECT_EQ(remeshkit::DumpWithoutParams(), before);
        zn_World->HistoryOps()->Redo(Model());
        EXPECT_EQ(remeshkit::DumpWithoutParams(), after);
        EXPECT_TRUE(TakeShown().empty());
    }
}

// The tests of the collapse, each failing on its own: the edge is refused and marked
// excluded; an ordinary edge beside them passes and keeps its type.
TEST_F(ReductionTest, TheCollapseTestRefusesAndMarksExcluded) {
    // A tetrahedron whose face 0-2-1 is split at its centre m (point 4): 0 and 1 share
    // the neighbours 2, 3 and m; m has three edges.
    const roundtest::Mesh split = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1.0 / 3, 1.0 / 3, 0}},
                                   {{0, 2, 4}, {2, 1, 4}, {1, 0, 4}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}}};
    znShell* tetra = Build(split);
    // The corner (3, 0) of a grid is the apex of a single triangle.
    znShell* grid = Build(Moved(remeshkit::TriangleGrid(3, 3), {10, 0, 0}));
    znShell* sphere = Build(Moved(remeshkit::Icosphere(1), {20, 0, 0}));
    ASSERT_EQ(Initialise({tetra, grid, sphere}), 0);
    // Every edge collapsible by its type, before each case sets its own.
    const auto reset = [&] {
        for (znShell* shell : {tetra, grid, sphere})
            for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) at_.SetIntAttr(e, At::kEType, At::kInterior);
    };
    znEdge* sphereEdge = sphere->EdgeRing();
    const struct {
        const char* label;
        std::function<znEdge*()> edge;
        bool collapsible;
    } cases[] = {
        {"three common neighbours", [&] { return probe::EdgeBetween(tetra, split.points[0], split.points[1]); }, false},
        {"an end with three edges", [&] { return probe::EdgeBetween(tetra, split.points[4], split.points[0]); }, false},
        {"an apex on two loops", [&] { return probe::EdgeBetween(grid, {12, 0, 0}, {13, 1, 0}); }, false},
        {"an unqueued wing",
         [&] {
             at_.SetIntAttr(sphereEdge->SecondHalfEdge()->Prev()->Edge(), At::kEType, At::kUnqueued);
             return sphereEdge;
         },
         false},
        {"a fixed edge",
         [&] {
             at_.SetIntAttr(sphereEdge, At::kEType, At::kFixed);
             return sphereEdge;
         },
         false},
        {"an ordinary edge", [&] { return sphereEdge; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        reset();
        znEdge* e = c.edge();
        ASSERT_NE(e, nullptr);
        const int type = at_.GetEType(e, At::kEType);
        EXPECT_EQ(reduction_.IsCollapsible(e), c.collapsible);
        EXPECT_EQ(at_.GetEType(e, At::kEType), c.collapsible ? type : At::kExcluded);
    }
    EXPECT_TRUE(TakeShown().empty());
}

TEST_F(ReductionTest, ACollapseRemovesItsTrianglesAndDropsTheirKeys) {
    znShell* sphere = Build(remeshkit::Icosphere(1));
    // A triangular hole, one of whose border edges is made collapsible along the border.
    znShell* open = Build(Moved(remeshkit::Icosphere(1), {10, 0, 0}));
    znFace* hole = open->FaceRing();
    InStep([&] { zn_World->Euler()->DetachSurface(hole); });
    ASSERT_EQ(Initialise({sphere, open}), 0);
    znHalfEdge* onHole = hole->OuterLoop()->FirstHalfEdge();
    znEdge* border = onHole->Edge();
    at_.SetIntAttr(border, At::kEType, At::kBorder);
    ASSERT_EQ(Run(reduction_, {sphere, open}), 0);

    znEdge* interior = sphere->EdgeRing();
    const auto id = [&](const znEdge* e) { return at_.GetIntAttr(e, At::kEId); };
    // The wings that go: the ones after each half-edge of an interior edge, the one after
    // the real half-edge of a border edge.
    const int interiorKey = id(interior);
    const int wing1 = id(interior->FirstHalfEdge()->Next()->Edge());
    const int wing2 = id(interior->SecondHalfEdge()->Next()->Edge());
    const int borderKey = id(border);
    const int borderWing = id(hlRefTopology::GetRealHalfEdge(border)->Next()->Edge());
    const Counts sphereBefore = CountsOf(sphere);
    const Counts openBefore = CountsOf(open);
    ASSERT_EQ(reduction_.RunPass([&] {
        EXPECT_NE(reduction_.EdgeCollapse(interior), nullptr);
        EXPECT_NE(reduction_.EdgeCollapse(border), nullptr);
    }),
              0);
    EXPECT_EQ(CountsOf(sphere), (Counts{sphereBefore.vertices - 1, sphereBefore.edges - 3, sphereBefore.faces - 2}));
    EXPECT_EQ(CountsOf(open), (Counts{openBefore.vertices - 1, openBefore.edges - 2, openBefore.faces - 1}));
    EXPECT_EQ(KeyOf(interiorKey), hlEdgeHeap::kCollapsed);
    EXPECT_EQ(KeyOf(wing1), hlEdgeHeap::kDropped);
    EXPECT_EQ(KeyOf(wing2), hlEdgeHeap::kDropped);
    EXPECT_EQ(KeyOf(borderKey), hlEdgeHeap::kDropped);
    EXPECT_EQ(KeyOf(borderWing), hlEdgeHeap::kDropped);
    EXPECT_EQ(topo::CheckInvariants(*Model()), "");
    EXPECT_TRUE(AllTriangles(sphere));
}

TEST_F(ReductionTest, ADryQueueFindsNoEdgeAndTheStepStillCloses) {
    // A grid whose border is no triangle: every edge touches it and none is queued.
    znShell* grid = Build(remeshkit::TriangleGrid(2, 2));
    Prepare({grid});
    EXPECT_EQ(reduction_.LiveCount(), 0);
    EXPECT_EQ(reduction_.TopKey(), 0.0);
    const int nodes = cmdkit::NodeCount(Model()->History());
    std::ostringstream lines;
    bool collapsed = true;
    {
        const hlremesh::DiagnosticsRedirect redirect(lines);
        EXPECT_EQ(reduction_.RunPass([&] { collapsed = reduction_.CollapseMinEdge(); }), 0);
    }
    EXPECT_FALSE(collapsed);
    EXPECT_EQ(lines.str(), "Can't Find MinEdge !!\n");
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes + 1);
    EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
}

// The edges at a pole of 128 triangles cannot be walked round: they leave the queue, and
// every other edge is still costed, so none collapses onto a position never computed.
TEST_F(ReductionTest, APoleTooLargeToWalkRoundIsLeftAndTheRestReduces) {
    znShell* sphere = Build(remeshkit::UvSphere(128, 6));
    std::ostringstream lines;
    const hlremesh::DiagnosticsRedirect redirect(lines);
    Prepare({sphere});
    const int start = reduction_.GetVertexCount();
    ASSERT_EQ(start, 642);
    EXPECT_EQ(Reduce(start - 300), start - 300);
    EXPECT_EQ(CountsOf(sphere).vertices, 300);
    EXPECT_TRUE(AllFinite(sphere));
    for (const znVertex* v = sphere->VertexRing(); v != nullptr; v = v->Next()) EXPECT_GT(v->Position().Length(), 0.5);
    for (const znEdge* e = sphere->EdgeRing(); e != nullptr; e = e->Next()) {
        const int valence = std::max(topology_.CountEOnV(e->FirstHalfEdge()->Vertex()),
                                     topology_.CountEOnV(e->SecondHalfEdge()->Vertex()));
        if (valence > 100) {
            EXPECT_EQ(at_.GetEType(e, At::kEType), At::kExcluded);
        }
    }
    EXPECT_NE(lines.str().find("Error in CalcEdge1, 1\n"), std::string::npos);
    EXPECT_TRUE(TakeShown().empty());
}

// A fixed vertex with no border beside it: the search for the border runs out of turns.
// The edges round it are left out of the queue, and the rest is costed as usual.
TEST_F(ReductionTest, ARingWalkPastItsLimitLeavesTheEdgeOut) {
    znShell* sphere = Build(remeshkit::Icosphere(1));
    ASSERT_EQ(Initialise({sphere}), 0);
    znVertex* fixed = sphere->VertexRing();
    at_.SetIntAttr(fixed, At::kVType, At::kFixedVertex);
    std::ostringstream lines;
    {
        const hlremesh::DiagnosticsRedirect redirect(lines);
        ASSERT_EQ(Run(reduction_, {sphere}), 0);
    }
    EXPECT_TRUE(TakeShown().empty());
    int left = 0;
    for (const znEdge* e = sphere->EdgeRing(); e != nullptr; e = e->Next()) {
        const int k = at_.GetIntAttr(e, At::kEId);
        const bool round = e->FirstHalfEdge()->Vertex() == fixed || e->SecondHalfEdge()->Vertex() == fixed;
        left += round ? 1 : 0;
        EXPECT_EQ(at_.GetEType(e, At::kEType), round ? At::kExcluded : At::kInterior);
        if (round)
            EXPECT_EQ(KeyOf(k), hlEdgeHeap::kDropped);
        else
            EXPECT_GT(KeyOf(k), 0.0);
    }
    EXPECT_EQ(left, topology_.CountEOnV(fixed));
    EXPECT_NE(lines.str().find("error! in GetGhostPEs2 1\n"), std::string::npos);
}

TEST_F(ReductionTest, APrecisionRegionIsNeitherNumberedNorReduced) {
    znShell* sphere = Build(remeshkit::Icosphere(2));
    znShell* region = Build(Moved(remeshkit::Icosphere(1), {5, 0, 0}));
    at_.SetRealAttr(region, At::kSPrecision, 2.0);
    Prepare({region, sphere});
    EXPECT_EQ(reduction_.GetVertexCount(), CountsOf(sphere).vertices);
    EXPECT_EQ(reduction_.Queue().heap.Size(), CountsOf(sphere).edges);
    for (const znEdge* e = region->EdgeRing(); e != nullptr; e = e->Next()) EXPECT_FALSE(at_.HasAttr(e, At::kEId));
    const Counts regionBefore = CountsOf(region);
    EXPECT_EQ(Reduce(50), 50);
    EXPECT_EQ(CountsOf(region), regionBefore);
}

// A shell never initialised, and a parameter taken away between two passes: the message,
// 71, the model as it was and the queue emptied; the process goes on.
TEST_F(ReductionTest, ParametersThatCannotBeReadFailTheRunAndKeepTheModel) {
    znShell* sphere = Build(remeshkit::Icosphere(2));
    EXPECT_EQ(Run(reduction_, {sphere}), hlMCmdReduction::kFailure);
    EXPECT_EQ(TakeShown(), std::vector<std::string>{hlErrParam::kUndefined});
    EXPECT_EQ(reduction_.LiveCount(), 0);

    Prepare({sphere});
    ASSERT_EQ(Reduce(10), 10);
    const std::string before = remeshkit::DumpWithoutParams();
    const int nodes = cmdkit::NodeCount(Model()->History());
    // Every vertex loses its type: the first collapse reads one.
    for (znVertex* v = sphere->VertexRing(); v != nullptr; v = v->Next()) v->RemoveAttr(At::kVType);
    int done = 0;
    EXPECT_EQ(reduction_.RunPass([&] {
        while (done < 10 && reduction_.CollapseMinEdge()) ++done;
    }),
              hlMCmdReduction::kFailure);
    EXPECT_EQ(reduction_.GetStatus(), hlMCmdReduction::kFailure);
    EXPECT_EQ(TakeShown(), std::vector<std::string>{hlErrParam::kUndefined});
    EXPECT_EQ(remeshkit::DumpWithoutParams(), before);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
    EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
    EXPECT_EQ(reduction_.LiveCount(), 0);
    EXPECT_EQ(topo::CheckInvariants(*Model()), "");
}

TEST_F(ReductionTest, NoSelectionOrAnElementThatIsNotAShellFails) {
    znShell* sphere = Build(remeshkit::Icosphere(1));
    ASSERT_EQ(Initialise({sphere}), 0);
    const struct {
        const char* label;
        ktElemList selection;
        std::vector<std::string> messages;
    } cases[] = {
        {"nothing", {}, {"要素が選択されていません"}},
        {"an edge", {sphere, sphere->EdgeRing()}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Run(reduction_, c.selection), hlMCmdReduction::kFailure);
        EXPECT_EQ(TakeShown(), c.messages);
        EXPECT_EQ(reduction_.LiveCount(), 0);
    }
}

// The command already holds a step: the pass cannot open its own, and no collapse may
// run outside one.
TEST_F(ReductionTest, APassWhoseStepCannotOpenCollapsesNothing) {
    znShell* sphere = Build(remeshkit::Icosphere(2));
    Prepare({sphere});
    ASSERT_EQ(reduction_.OpenHistoryStep(), 0);
    const std::string before = remeshkit::DumpWithoutParams();
    std::ostringstream lines;
    bool ran = false;
    {
        const hlremesh::DiagnosticsRedirect redirect(lines);
        EXPECT_EQ(reduction_.RunPass([&] {
            ran = true;
            reduction_.CollapseMinEdge();
        }),
                  hlMCmdReduction::kFailure);
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(lines.str(), "Can't Open History !!\n");
    EXPECT_EQ(remeshkit::DumpWithoutParams(), before);
    // The queue still fits the model.
    EXPECT_GT(reduction_.LiveCount(), 0);
    EXPECT_EQ(reduction_.CloseHistoryStep(), 0);
}

// After quadrilaterals were made, the two least edges each lie beside one: neither may
// collapse, the second no more than the first.
TEST_F(ReductionTest, NoEdgeBesideALargerFaceIsHandedOut) {
    znShell* sphere = Build(remeshkit::Icosphere(2));
    Prepare({sphere});
    hlEdgeQueue& queue = reduction_.Queue();
    // Two edges far apart, made the least.
    znEdge* first = queue.edges[10];
    znEdge* second = nullptr;
    for (znEdge* e : queue.edges) {
        if ((e->FirstHalfEdge()->Vertex()->Position() - first->FirstHalfEdge()->Vertex()->Position()).Length() > 1.5) {
            second = e;
            break;
        }
    }
    ASSERT_NE(second, nullptr);
    queue.heap.SetKey(at_.GetIntAttr(first, At::kEId), 1e-20);
    queue.heap.SetKey(at_.GetIntAttr(second, At::kEId), 2e-20);
    ASSERT_EQ(reduction_.RunPass([&] {
        for (znEdge* e : {first, second}) {
            znEdge* wing = e->FirstHalfEdge()->Next()->Edge();
            zn_World->Euler()->Kef(wing->SecondHalfEdge(), wing->FirstHalfEdge(), nullptr);
        }
        znEdge* least = reduction_.GetMinEdge();
        ASSERT_NE(least, nullptr);
        EXPECT_NE(least, first);
        EXPECT_NE(least, second);
        EXPECT_EQ(hlRefTopology::CountHOnL(least->FirstHalfEdge()->Loop()), 3);
        EXPECT_EQ(hlRefTopology::CountHOnL(least->SecondHalfEdge()->Loop()), 3);
    }),
              0);
    EXPECT_EQ(at_.GetEType(first, At::kEType), At::kExcluded);
    EXPECT_EQ(at_.GetEType(second, At::kEType), At::kExcluded);
}

}  // namespace
