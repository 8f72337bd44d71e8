// Triangle pairs merged into quadrilaterals: which selected edges go and which stay
// selected (with the test each one fails), the one exact undo step, refusals and kernel
// failures that leave the model and its history as they were, the shape scores, the
// triangle counts, and single steps over a queue built by hand.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "CommandSteps.h"
#include "MeshProbe.h"
#include "ModelDump.h"
#include "RemeshMeshes.h"
#include "awMCmdQuadrilateral.h"
#include "hlEdgeHeap.h"
#include "znAtSceneElem.h"
#include "znBasic.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

// The refusals by name in a failure's message.
void PrintTo(awMCmdQuadrilateral::Refusal r, std::ostream* os) {
    static const char* const names[] = {"kNone",         "kNoEdge",      "kLoneEnd",  "kOneLoop",
                                        "kFolded",       "kNotTriangles", "kBesideHole"};
    *os << names[static_cast<int>(r)];
}

namespace {

using remeshkit::ExpectOneExactStep;
using remeshkit::ModelState;
using remeshkit::Now;
using roundtest::Moved;
using Refusal = awMCmdQuadrilateral::Refusal;

class QuadTest : public cmdkit::CommandTest {
  protected:
    // Runs the command on the selection as the view does; what it hands on as the next
    // selection goes to `kept`.
    static int Run(const std::optional<ktElemList>& selection, ktElemList* kept = nullptr) {
        awMCmdQuadrilateral c;
        c.Init();
        if (selection) c.SetSelection(&*selection);
        const int status = c.Execute();
        EXPECT_EQ(c.GetStatus(), status);
        EXPECT_EQ(c.IsChanged(), status == 0 ? 1 : 0);
        if (Model() != nullptr) {
            EXPECT_FALSE(cmdkit::AnyLinked(Model()));
        }
        // A refused run leaves the selection to the user.
        if (status != 0) {
            EXPECT_FALSE(c.GetSelection().has_value());
        }
        if (kept != nullptr) *kept = c.GetSelection().value_or(ktElemList{});
        return status;
    }
    // Takes the last step back and drops it.
    static void TakeBack() {
        zn_World->HistoryOps()->Undo(Model());
        zn_World->HistoryOps()->Prune(Model(), 0, 0);
    }
    static znEdge* Between(const znShell* shell, const znVector& a, const znVector& b) {
        znEdge* e = probe::EdgeBetween(shell, a, b);
        EXPECT_NE(e, nullptr);
        return e;
    }
};

TEST_F(QuadTest, MergesTheSelectedDiagonalsAndKeepsTheRestSelected) {
    znShell* square = Build(remeshkit::TriangleGrid(1, 1));
    znShell* strip = Build(Moved(remeshkit::QuadBesideTriangles(), {10, 0, 0}));
    znShell* grid = Build(Moved(remeshkit::TriangleGrid(3, 3), {20, 0, 0}));
    znShell* octa = Build(Moved(remeshkit::Octahedron(), {30, 0, 0}));
    znShell* folded = Build(Moved(remeshkit::FoldedPair(), {40, 0, 0}));
    // The octahedron with a triangular hole.
    znFace* hole = probe::FaceThrough(octa, {{31, 0, 0}, {30, 1, 0}, {30, 0, 1}});
    ASSERT_NE(hole, nullptr);
    InStep([&] { zn_World->Euler()->DetachSurface(hole); });

    const auto squareDiagonal = [&] { return Between(square, {0, 0, 0}, {1, 1, 0}); };
    const auto triangleBesideQuad = [&] { return Between(strip, {11, 0, 0}, {11, 1, 0}); };
    const auto stripDiagonal = [&] { return Between(strip, {11, 0, 0}, {12, 1, 0}); };
    const auto border = [&] { return Between(grid, {21, 0, 0}, {22, 0, 0}); };
    const auto gridDiagonal = [&] { return Between(grid, {21, 1, 0}, {22, 2, 0}); };
    const auto besideHole = [&] { return Between(octa, {31, 0, 0}, {30, 1, 0}); };
    const auto octaEdge = [&] { return Between(octa, {29, 0, 0}, {30, -1, 0}); };
    const std::vector<int> t6(6, 3);
    std::vector<int> gridAfter(16, 3);
    gridAfter.insert(gridAfter.end(), {4, 12});
    std::vector<int> octaAfter = t6;
    octaAfter.push_back(4);

    const struct {
        const char* label;
        std::function<ktElemList()> select;
        // For each selected edge in order: the test it fails.
        std::vector<Refusal> refusals;
        int status;
        std::function<ktElemList()> kept;
        const znShell* shell;
        // The sizes of the shell's faces afterwards, holes included.
        std::vector<int> sizes;
    } cases[] = {
        {"the diagonal of a square of two triangles", [&] { return ktElemList{squareDiagonal()}; },
         {Refusal::kNone}, 0, nullptr, square, {4, 4}},
        {"the same diagonal twice", [&] { return ktElemList{squareDiagonal(), squareDiagonal()}; },
         {Refusal::kNone, Refusal::kNone}, 0, nullptr, square, {4, 4}},
        {"an edge between a triangle and a quadrilateral, alone",
         [&] { return ktElemList{triangleBesideQuad()}; }, {Refusal::kNotTriangles},
         awMCmdQuadrilateral::kFailure, nullptr, strip, {3, 3, 4, 6}},
        {"that edge beside a mergeable diagonal",
         [&] { return ktElemList{triangleBesideQuad(), stripDiagonal()}; },
         {Refusal::kNotTriangles, Refusal::kNone}, 0, [&] { return ktElemList{triangleBesideQuad()}; },
         strip, {4, 4, 6}},
        {"a border edge", [&] { return ktElemList{border(), gridDiagonal()}; },
         {Refusal::kNotTriangles, Refusal::kNone}, 0, [&] { return ktElemList{border()}; }, grid,
         gridAfter},
        // Both its sides are triangles; merged, the real one would take in the hole.
        {"a border edge beside a triangular hole", [&] { return ktElemList{besideHole(), octaEdge()}; },
         {Refusal::kBesideHole, Refusal::kNone}, 0, [&] { return ktElemList{besideHole()}; }, octa,
         octaAfter},
        // The corner between the two shared edges has no other edge: the test of the ends
        // holds the pair before the test of the shared edges is asked.
        {"two triangles sharing two edges (folded pair)",
         [&] { return ktElemList{Between(folded, {40, 0, 0}, {41, 0, 0})}; }, {Refusal::kLoneEnd},
         awMCmdQuadrilateral::kFailure, nullptr, folded, {3, 3}},
        // The square's corner (1, 0) is an ear.
        {"an edge whose end has only two edges",
         [&] { return ktElemList{Between(square, {0, 0, 0}, {1, 0, 0})}; }, {Refusal::kLoneEnd},
         awMCmdQuadrilateral::kFailure, nullptr, square, {3, 3, 4}},
        {"faces or vertices only",
         [&] { return ktElemList{square->FaceRing(), probe::VertexAt(strip, {11, 0, 0})}; }, {},
         awMCmdQuadrilateral::kFailure, nullptr, square, {3, 3, 4}},
        {"an empty selection", [] { return ktElemList{}; }, {}, awMCmdQuadrilateral::kFailure,
         nullptr, square, {3, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ktElemList selection = c.select();
        std::vector<Refusal> refusals;
        for (znElem* e : selection) {
            if (e->Type() == ZN_KIND_EDGE) refusals.push_back(awMCmdQuadrilateral::WhyNotMerge(static_cast<znEdge*>(e)));
        }
        EXPECT_EQ(refusals, c.refusals);
        const ModelState before = Now();
        ktElemList kept;
        ASSERT_EQ(Run(selection, &kept), c.status);
        EXPECT_EQ(probe::LoopSizes(c.shell), c.sizes);
        EXPECT_EQ(kept, c.kept ? c.kept() : ktElemList{});
        if (c.status == 0) {
            ExpectOneExactStep(before);
            TakeBack();
        }
        EXPECT_EQ(Now(), before);
    }
}

TEST_F(QuadTest, AnEdgeOfARoundedPairRemakesThePartner) {
    znShell* octa = RoundedCube(remeshkit::Octahedron());
    const ModelState before = Now();
    ASSERT_EQ(Run(ktElemList{Between(octa, {1, 0, 0}, {0, 0, 1})}), 0);
    EXPECT_EQ(probe::LoopSizes(octa), (std::vector<int>{3, 3, 3, 3, 3, 3, 4}));
    EXPECT_EQ(cmdsteps::PairFaults(*Model()), "");
    const std::vector<int> pair = cmdkit::PairOf(octa);
    ASSERT_EQ(pair.size(), 2u);
    const auto partner = [&pair] {
        return static_cast<znShell*>(Model()->ElementTable()->Find(ZN_KIND_SHELL, pair[1]));
    };
    ASSERT_NE(partner(), nullptr);
    EXPECT_EQ(probe::FaceCount(partner()), 7);
    ExpectOneExactStep(before);
    // The partner's own edges are never merged.
    const ModelState now = Now();
    EXPECT_EQ(Run(ktElemList{partner()->EdgeRing()}), awMCmdQuadrilateral::kFailure);
    EXPECT_EQ(Now(), now);
}

// Without a step of its own nothing runs: no current model, or another step open in it.
TEST_F(QuadTest, NothingRunsWithoutAStepOfItsOwn) {
    znShell* square = Build(remeshkit::TriangleGrid(1, 1));
    const ktElemList selection{Between(square, {0, 0, 0}, {1, 1, 0})};
    const ModelState before = Now();
    zn_World->HistoryOps()->Open(Model(), 1);
    EXPECT_EQ(Run(selection), awMCmdQuadrilateral::kFailure);
    EXPECT_EQ(probe::LoopSizes(square), (std::vector<int>{3, 3, 4}));
    zn_World->HistoryOps()->Cancel(Model());
    EXPECT_EQ(Now(), before);

    znModel* model = Model();
    zn_World->SetCurrentModel(nullptr);
    EXPECT_EQ(Run(selection), awMCmdQuadrilateral::kFailure);
    zn_World->SetCurrentModel(model);
    EXPECT_EQ(Now(), before);
}

// A kernel failure after the merges (here the texture repair when the step closes) takes
// the whole run back: no exception leaves the command.
TEST_F(QuadTest, AKernelFailureTakesTheRunBack) {
    znShell* square = Build(remeshkit::TriangleGrid(1, 1));
    const ModelState before = Now();
    const znAtTxtCoordMap::Repair old =
        znAtTxtCoordMap::SetRepair([](znShell*) { throw znErrInvSurface("test", 1); });
    int status = -1;
    EXPECT_NO_THROW(status = Run(ktElemList{Between(square, {0, 0, 0}, {1, 1, 0})}));
    znAtTxtCoordMap::SetRepair(old);
    EXPECT_EQ(status, awMCmdQuadrilateral::kFailure);
    EXPECT_EQ(Now(), before);
}

TEST_F(QuadTest, LoopsAndShellsCountTheirTriangles) {
    znShell* square = Build(remeshkit::TriangleGrid(1, 1));
    znShell* strip = Build(Moved(remeshkit::QuadBesideTriangles(), {10, 0, 0}));
    znShell* octa = Build(Moved(remeshkit::Octahedron(), {30, 0, 0}));
    znShell* grid = Build(Moved(remeshkit::TriangleGrid(3, 3), {40, 0, 0}));
    znFace* hole = probe::FaceThrough(octa, {{31, 0, 0}, {30, 1, 0}, {30, 0, 1}});
    InStep([&] { zn_World->Euler()->DetachSurface(hole); });
    // A lone vertex: its loop has one half-edge, which is its own next and previous.
    const znHalfEdge* lone = nullptr;
    InStep([&] { lone = zn_World->Basic()->Mvfs(Model()); });
    ASSERT_EQ(lone->Next(), lone);

    const struct {
        const char* label;
        const znLoop* loop;
        bool triangle;
    } loops[] = {
        {"a real triangle", probe::FaceThrough(square, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false)->OuterLoop(), true},
        {"a quadrilateral", probe::FaceThrough(strip, {{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10, 1, 0}}, false)->OuterLoop(), false},
        {"a triangular hole", hole->OuterLoop(), true},
        {"a loop of one half-edge", lone->Loop(), false},
        {"no loop", nullptr, false},
    };
    for (const auto& l : loops) {
        SCOPED_TRACE(l.label);
        EXPECT_EQ(awMCmdQuadrilateral::IsTriangleLoop(l.loop), l.triangle);
    }
    EXPECT_EQ(awMCmdQuadrilateral::CountTriangles(square), 2);
    EXPECT_EQ(awMCmdQuadrilateral::CountTriangles(strip), 2);
    // Seven real triangles and the hole.
    EXPECT_EQ(awMCmdQuadrilateral::CountTriangles(octa), 8);
    EXPECT_EQ(awMCmdQuadrilateral::CountTriangles(grid), 18);
    EXPECT_EQ(awMCmdQuadrilateral::CountTriangles(lone->Vertex()->Shell()), 0);
    EXPECT_EQ(awMCmdQuadrilateral::CountTriangles(nullptr), 0);
}

TEST_F(QuadTest, ScoresTheQuadrilateralAnEdgeWouldLeave) {
    znShell* rectangle = Build(remeshkit::SplitRectangle(2, 1));
    znShell* rhombus = Build(Moved(remeshkit::Rhombus(), {10, 0, 0}));
    const znEdge* diagonal = Between(rectangle, {0, 0, 0}, {2, 1, 0});
    const znEdge* shared = Between(rhombus, {10, 0, 0}, {11, 0, 0});
    const struct {
        const char* label;
        const znEdge* edge;
        double s1, s2;
        double right, acute;
        bool ok;
    } cases[] = {
        // Right angles at both apexes, and the diagonal splits the corners at its ends
        // alike.
        {"a rectangle's diagonal", diagonal, 0.0, 0.0, 1.0, 1.0, true},
        {"a rectangle's diagonal, strictest", diagonal, 0.0, 0.0, 0.0, 0.0, true},
        // 60 degrees at each apex; the corners at the ends are halved alike.
        {"a rhombus of two equilateral triangles", shared, 1.0, 0.0, 1.0, 1.0, true},
        {"the rhombus against right angles at 0.99", shared, 1.0, 0.0, 0.99, 1.0, false},
        {"the rhombus against even corners at 0", shared, 1.0, 0.0, 1.0, 0.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const awMCmdQuadrilateral::Shape s = awMCmdQuadrilateral::QuadShape(c.edge);
        EXPECT_EQ(s.s1, c.s1);
        EXPECT_EQ(s.s2, c.s2);
        EXPECT_EQ(awMCmdQuadrilateral::QuadShapeOK(c.edge, c.right, c.acute), c.ok);
    }
    EXPECT_TRUE(awMCmdQuadrilateral::QuadShapeOK(shared));
}

TEST_F(QuadTest, AStepTakesTheLeastLiveEdgeOfTheQueue) {
    znShell* square = Build(remeshkit::TriangleGrid(1, 1));
    znShell* rectangle = Build(Moved(remeshkit::SplitRectangle(2, 1), {10, 0, 0}));
    // A square of one triangle and a triangular hole: its diagonal is well shaped (right
    // angles at both apexes), but cannot go.
    znShell* halfHole = Build(Moved(remeshkit::SplitRectangle(1, 1), {20, 0, 0}));
    znFace* hole = probe::FaceThrough(halfHole, {{20, 0, 0}, {21, 0, 0}, {21, 1, 0}});
    ASSERT_NE(hole, nullptr);
    InStep([&] { zn_World->Euler()->DetachSurface(hole); });
    znShell* rhombus = Build(Moved(remeshkit::Rhombus(), {30, 0, 0}));
    hlEdgeQueue queue;
    queue.edges = {
        // Mergeable, but dropped from the queue.
        Between(square, {0, 0, 0}, {1, 1, 0}),
        Between(rectangle, {10, 0, 0}, {12, 1, 0}),
        Between(halfHole, {20, 0, 0}, {21, 1, 0}),
        Between(rhombus, {30, 0, 0}, {31, 0, 0}),
        // Gone: nothing of it may be read.
        nullptr,
    };
    queue.heap.Build({hlEdgeHeap::kDropped, 0.5, 0.1, 0.2, hlEdgeHeap::kCollapsed});
    const auto step = [&queue] { return awMCmdQuadrilateral::QuadStep(queue, 0.99, 1.0); };

    zn_World->HistoryOps()->Open(Model(), 0);
    // The negative keys go first; then the edge beside the hole fails CanMerge.
    std::string dump = topo::DumpModel(*Model());
    EXPECT_EQ(step(), awMCmdQuadrilateral::kFailure);
    EXPECT_EQ(queue.heap.Count(), 2);
    EXPECT_EQ(topo::DumpModel(*Model()), dump);
    // The rhombus fails the right-angle threshold.
    EXPECT_EQ(queue.heap.Top(), 3);
    EXPECT_EQ(step(), awMCmdQuadrilateral::kFailure);
    EXPECT_EQ(queue.heap.Count(), 1);
    EXPECT_EQ(topo::DumpModel(*Model()), dump);
    // The rectangle's diagonal passes both tests.
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(queue.heap.Count(), 0);
    EXPECT_EQ(probe::LoopSizes(rectangle), (std::vector<int>{4, 4}));
    EXPECT_EQ(probe::LoopSizes(square), (std::vector<int>{3, 3, 4}));
    EXPECT_EQ(probe::LoopSizes(halfHole), (std::vector<int>{3, 3, 4}));
    EXPECT_EQ(probe::LoopSizes(rhombus), (std::vector<int>{3, 3, 4}));
    dump = topo::DumpModel(*Model());
    EXPECT_EQ(step(), awMCmdQuadrilateral::kFailure);
    EXPECT_EQ(topo::DumpModel(*Model()), dump);
    zn_World->HistoryOps()->Close(Model());

    // Only keys of edges that are gone: popped, and none of them read.
    hlEdgeQueue gone;
    gone.edges = {nullptr, nullptr};
    gone.heap.Build({hlEdgeHeap::kDropped, hlEdgeHeap::kCollapsed});
    EXPECT_EQ(awMCmdQuadrilateral::QuadStep(gone, 1.0, 1.0), awMCmdQuadrilateral::kFailure);
    EXPECT_TRUE(gone.heap.Empty());
    hlEdgeQueue empty;
    empty.heap.Build({});
    EXPECT_EQ(awMCmdQuadrilateral::QuadStep(empty, 1.0, 1.0), awMCmdQuadrilateral::kFailure);
}

TEST_F(QuadTest, NamesItselfWithTheScene) {
    awMCmdQuadrilateral c;
    EXPECT_EQ(c.Init(), 0);
    EXPECT_EQ(c.GetStatus(), 5);
    EXPECT_FALSE(c.GetSelection().has_value());
    EXPECT_EQ(std::string(c.DebugString()).rfind("awMCmdQuadrilateral : scene = 0x", 0), 0u);
}

}  // namespace
