// The move, rotate and scale drag tools on real shells, driven as the view drives them
// with synthetic pixel positions on a scene whose camera runs on the CPU.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DragKit.h"
#include "ModelDump.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znPoint.h"
#include "znVertex.h"

namespace {

using cmdkit::PairOf;
using dragkit::DragTest;
using framekit::FaceFacing;
using framekit::Near;
using framekit::NearVector;
using framekit::PositionsOf;

constexpr double kPi = 3.14159265358979323846;

// ---- the vertex list ------------------------------------------------------------------

// A modeling command whose result list the tests read.
struct Collector : ktModelingCommand {
    const std::optional<ktElemList>& Result() const { return result_; }
};

class CollectTest : public DragTest {
  protected:
    static std::vector<znVector> Collected(const ktElemList& selection, int& count) {
        Collector c;
        c.Init();
        c.SetSelection(&selection);
        count = c.CollectVertices();
        std::vector<znVector> out;
        for (znElem* p : c.Result().value_or(ktElemList{}))
            out.push_back(static_cast<znPoint*>(p)->Position());
        return out;
    }
};

TEST_F(CollectTest, EachVertexOnceInTheOrderFirstMet) {
    znShell* cube = Build(roundtest::Cube());
    znFace* top = FaceFacing(cube, znVector(0, 0, 1));
    znFace* side = FaceFacing(cube, znVector(1, 0, 0));
    znEdge* shared = framekit::EdgeJoining(cube, znVector(1, -1, 1), znVector(1, 1, 1));
    znVertex* corner = framekit::VertexAt(cube, znVector(1, 1, 1));
    struct Case {
        const char* name;
        ktElemList selection;
        int count;
    };
    const Case cases[] = {
        {"two faces sharing an edge", {top, side}, 6},
        {"an edge and a face through it", {shared, top}, 4},
        {"a vertex, its edge and its face", {corner, shared, top}, 4},
        {"the shell", {cube}, 8},
        {"the shell and one of its faces", {top, cube}, 8},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int count = -1;
        const std::vector<znVector> points = Collected(c.selection, count);
        EXPECT_EQ(count, c.count);
        ASSERT_EQ(points.size(), static_cast<std::size_t>(c.count));
        for (std::size_t i = 0; i < points.size(); ++i)
            for (std::size_t j = i + 1; j < points.size(); ++j)
                EXPECT_FALSE(Near(points[i], points[j])) << i << " and " << j;
    }
    // The face's corners come first, in the order the face gives them.
    int count = 0;
    const std::vector<znVector> faceFirst = Collected({top, corner}, count);
    ASSERT_EQ(count, 4);
    int topCount = 0;
    const std::vector<znVector> topOnly = Collected({top}, topCount);
    EXPECT_TRUE(dragkit::SamePoints(faceFirst, topOnly));
}

TEST_F(CollectTest, AFaceWithoutSurfaceAddsNothing) {
    znShell* sheet = Build(roundtest::Grid(1, 1));
    znFace* bare = nullptr;
    for (znFace* f : topo::FacesOf(sheet))
        if (f->Surface() == nullptr) bare = f;
    ASSERT_NE(bare, nullptr);
    int count = -1;
    Collected({bare}, count);
    EXPECT_EQ(count, 0);
    // The shell's corners come from its faces with a surface only, and the opening's face
    // has the same corners: four either way.
    Collected({sheet}, count);
    EXPECT_EQ(count, 4);
}

// ---- the refusals -----------------------------------------------------------------------

struct Tool {
    const char* name;
    std::function<std::unique_ptr<ktDragTool>()> make;
    int failure, ready, busy;
    const char* debugAfterInit;
};

const Tool kTools[] = {
    {"move", [] { return std::make_unique<hcMCmdMoveElem>(); }, 53, 54, 55,
     "hcMCmdMoveElem : dragStat = 0, scene = "},
    {"rotate", [] { return std::make_unique<hcMCmdRotateElem>(); }, 56, 57, 58,
     "hcMCmdRotateElem : scene = "},
    {"scale", [] { return std::make_unique<hcMCmdZoomElem>(); }, 59, 60, 61,
     "hcMCmdZoomElem : dragStat = 0, scene = "},
};

TEST_F(DragTest, RefusalsWithoutSelectionOrScene) {
    znShell* cube = Build(roundtest::Cube());
    for (const Tool& t : kTools) {
        SCOPED_TRACE(t.name);
        auto tool = t.make();
        EXPECT_EQ(tool->GetStatus(), t.ready);
        tool->Init();
        EXPECT_EQ(tool->DragState(), 0);
        EXPECT_EQ(std::string(tool->DebugString()).rfind(t.debugAfterInit, 0), 0u) << tool->DebugString();

        // No selection: the press refuses and opens nothing; the steps find no drag.
        const int nodes = cmdkit::NodeCount(Model()->History());
        EXPECT_EQ(Press(*tool, {}, 100, 100), 4);
        EXPECT_EQ(tool->GetStatus(), 5);
        EXPECT_EQ(tool->DragState(), 1);
        EXPECT_EQ(tool->StepId(), -1);
        EXPECT_EQ(tool->Drag(120, 100, 0), 9);
        EXPECT_EQ(tool->Drag(140, 100, 0), 9);
        EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);

        // A drag step whose scene went away.
        ASSERT_EQ(Press(*tool, {cube}, 100, 100), 0);
        EXPECT_EQ(tool->IsDragging(), 1);
        tool->SetScene(nullptr);
        EXPECT_EQ(tool->Drag(120, 100, 0), 13);
        EXPECT_EQ(tool->GetStatus(), t.ready);
        tool->SetScene(&scene);
        EXPECT_EQ(tool->ButtonUp(120, 100, 0), 0);
        EXPECT_EQ(tool->DragState(), 4);
        EXPECT_EQ(tool->Drag(120, 100, 0), 9);

        // A press without a scene has nothing to locate with.
        tool->SetScene(nullptr);
        tool->Init();
        tool->Start();
        const ktElemList selection{cube};
        tool->SetSelection(&selection);
        EXPECT_EQ(tool->ButtonDown(100, 100, 0), 13);
        EXPECT_EQ(tool->StepId(), -1);
        EXPECT_EQ(tool->IsDragging(), 0);
    }
}

TEST_F(DragTest, TheSelectionKeepsItsKindsAndSurvivesTheDrag) {
    znShell* cube = Build(roundtest::Cube());
    hcMCmdMoveElem move;
    const ktElemList given{cube->FaceRing(), Model(), cube};
    EXPECT_EQ(move.SetSelection(&given), 0);
    EXPECT_EQ(move.GetSelection(), (ktElemList{cube->FaceRing(), cube}));
    EXPECT_EQ(move.SetSelection(nullptr), 0);
    EXPECT_EQ(move.GetSelection(), (ktElemList{cube->FaceRing(), cube}));
    hcMCmdRotateElem rotate;
    EXPECT_EQ(rotate.SetSelection(nullptr), 4);
    EXPECT_EQ(rotate.SetSelection(&given), 0);
    EXPECT_EQ(rotate.GetSelection(), given);
}

// ---- move ---------------------------------------------------------------------------------

class CubeDragTest : public DragTest {
  protected:
    void SetUp() override {
        DragTest::SetUp();
        cube = Build(roundtest::Cube());
        top = FaceFacing(cube, znVector(0, 0, 1));
        start = PixelOf(znVector(0, 0, 0));
    }
    znShell* cube = nullptr;
    znFace* top = nullptr;
    std::pair<int, int> start;
};

// The displacement of every vertex between two snapshots; the moved ones must agree.
znVector Displacement(const std::vector<znVector>& before, const std::vector<znVector>& after,
                      int& moved) {
    znVector d;
    moved = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const znVector v = after[i] - before[i];
        if (v.Length() < 1e-12) continue;
        if (moved > 0) {
            EXPECT_TRUE(NearVector(v, d)) << i;
        }
        d = v;
        ++moved;
    }
    return d;
}

TEST_F(CubeDragTest, TheFaceFollowsThePointerInTheFramesPlane) {
    hcMCmdMoveElem move;
    ASSERT_EQ(Press(move, {top}, start.first, start.second), 0);
    EXPECT_EQ(move.GetStatus(), 54);
    EXPECT_EQ(move.DragState(), 3);
    EXPECT_NE(move.StepId(), -1);
    const znVector grab = move.PreviousPoint();
    EXPECT_LT(std::fabs(grab[2]), 1e-9);

    const std::vector<znVector> before = PositionsOf(cube);
    EXPECT_EQ(move.Drag(start.first + 40, start.second + 10, 0), 0);
    EXPECT_EQ(move.GetStatus(), 55);
    EXPECT_EQ(move.IsChanged(), 0);
    int moved = 0;
    const znVector d = Displacement(before, PositionsOf(cube), moved);
    EXPECT_EQ(moved, 4);
    EXPECT_GT(d.Length(), 0.1);
    EXPECT_LT(std::fabs(d[2]), 1e-9);
    EXPECT_TRUE(NearVector(move.PreviousPoint() - grab, d));

    // The same pixel again moves nothing and keeps the previous point.
    const znVector previous = move.PreviousPoint();
    const std::vector<znVector> after = PositionsOf(cube);
    EXPECT_EQ(move.Drag(start.first + 40, start.second + 10, 0), 0);
    EXPECT_TRUE(dragkit::SamePoints(PositionsOf(cube), after));
    EXPECT_TRUE(NearVector(move.PreviousPoint(), previous));

    EXPECT_EQ(move.ButtonUp(start.first + 40, start.second + 10, 0), 0);
    EXPECT_EQ(move.GetStatus(), 54);
    EXPECT_EQ(move.DragState(), 4);
    EXPECT_EQ(move.IsChanged(), 1);
    EXPECT_EQ(move.StepId(), -1);
}

TEST_F(CubeDragTest, WithZTheFaceRisesAlongTheFramesZ) {
    hcMCmdMoveElem move;
    ASSERT_EQ(Press(move, {top}, start.first, start.second), 0);
    const std::vector<znVector> before = PositionsOf(cube);
    EXPECT_EQ(move.Drag(start.first + 15, start.second - 30, 0x10), 0);
    int moved = 0;
    const znVector d = Displacement(before, PositionsOf(cube), moved);
    EXPECT_EQ(moved, 4);
    EXPECT_GT(d[2], 0.1);
    EXPECT_LT(std::hypot(d[0], d[1]), 1e-9);
    move.ButtonUp(0, 0, 0);
}

TEST_F(CubeDragTest, AKeyKeepsOnlyTheMotionAlongAFrameAxis) {
    struct Case {
        const char* name;
        double turn;  // degrees about z
        int flags;
        int axis;  // 0 the frame's x, 1 its y
    };
    const Case cases[] = {
        {"X, world frame", 0.0, 0x4, 0},
        {"Y, world frame", 0.0, 0x8, 1},
        {"Shift, world frame", 0.0, 0x1, 1},
        {"X, turned frame", 30.0, 0x4, 0},
        {"Y, turned frame", 30.0, 0x8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const znMatrix frame = TurnedFrame(c.turn, znVector(0.5, -0.25, 0.0));
        InStep([&] { StoreFrame(frame); });
        znVector ax, ay, az, origin;
        frame.GetFrame(ax, ay, az, origin);
        const znVector along = c.axis == 0 ? ax : ay;
        const znVector across = c.axis == 0 ? ay : ax;

        hcMCmdMoveElem move;
        ASSERT_EQ(Press(move, {top}, start.first, start.second), 0);
        const std::vector<znVector> before = PositionsOf(cube);
        EXPECT_EQ(move.Drag(start.first + 35, start.second + 25, c.flags), 0);
        int moved = 0;
        const znVector d = Displacement(before, PositionsOf(cube), moved);
        EXPECT_EQ(moved, 4);
        EXPECT_GT(std::fabs(d * along), 0.05);
        EXPECT_LT(std::fabs(d * across), 1e-9);
        EXPECT_LT(std::fabs(d * az), 1e-9);
        move.ButtonUp(0, 0, 0);
    }
}

TEST_F(CubeDragTest, CancelKeepsTheDragAndOneUndoTakesItBack) {
    const std::string before = topo::DumpModel(*Model());
    hcMCmdMoveElem move;
    ASSERT_EQ(Press(move, {top, cube->VertexRing()}, start.first, start.second), 0);
    move.Drag(start.first + 20, start.second, 0);
    move.Drag(start.first + 40, start.second + 20, 0);
    const std::vector<znVector> dragged = PositionsOf(cube);
    EXPECT_EQ(move.Cancel(), 0);
    EXPECT_EQ(move.DragState(), 5);
    EXPECT_EQ(move.GetStatus(), 55);
    EXPECT_EQ(move.IsChanged(), 1);
    EXPECT_TRUE(dragkit::SamePoints(PositionsOf(cube), dragged));
    EXPECT_NE(topo::DumpModel(*Model()), before);
    zn_World->HistoryOps()->Undo(Model());
    EXPECT_EQ(topo::DumpModel(*Model()), before);
}

// ---- rotate -------------------------------------------------------------------------------

TEST_F(CubeDragTest, RotationIsHalfADegreeAPixelOfHorizontalMotion) {
    hcMCmdRotateElem rotate;
    ASSERT_EQ(Press(rotate, {top}, 200, 150), 0);
    EXPECT_EQ(rotate.GetStatus(), 57);
    const std::vector<znVector> before = PositionsOf(cube);

    EXPECT_EQ(rotate.Drag(200, 90, 0), 0);  // vertical only
    EXPECT_EQ(rotate.GetStatus(), 58);
    EXPECT_TRUE(dragkit::SamePoints(PositionsOf(cube), before));

    EXPECT_EQ(rotate.Drag(210, 60, 0), 0);
    EXPECT_NEAR(rotate.LastAngle(), 5.0 * kPi / 180.0, 1e-12);
    const double a = 5.0 * kPi / 180.0;
    const znVector turned(std::cos(a) - std::sin(a), std::sin(a) + std::cos(a), 1.0);
    EXPECT_NE(framekit::VertexAt(cube, turned), nullptr);
    EXPECT_EQ(rotate.IsChanged(), 0);

    // With X the turn is about the frame's x axis, back to the left.
    EXPECT_EQ(rotate.Drag(200, 60, 0x4), 0);
    EXPECT_NEAR(rotate.LastAngle(), -a, 1e-12);
    rotate.ButtonUp(200, 60, 0);
    EXPECT_EQ(rotate.GetStatus(), 57);
    EXPECT_EQ(rotate.IsChanged(), 1);
}

// ---- scale --------------------------------------------------------------------------------

TEST_F(CubeDragTest, AStepWithoutMotionScalesByOneAndReRounds) {
    znShell* rounded = RoundedCube(roundtest::Moved(roundtest::Cube(), znVector(5, 0, 0)));
    hcMCmdZoomElem zoom;
    ASSERT_EQ(Press(zoom, {top, rounded->FaceRing()}, 200, 150), 0);
    EXPECT_EQ(zoom.GetStatus(), 60);
    const std::vector<znVector> before = PositionsOf(cube);
    EXPECT_EQ(zoom.Drag(200, 170, 0), 0);
    EXPECT_EQ(zoom.GetStatus(), 61);
    EXPECT_EQ(zoom.IsChanged(), 1);
    const std::vector<znVector> after = PositionsOf(cube);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_TRUE(NearVector(after[i], before[i]));
    EXPECT_TRUE(dragkit::PartnerIsFresh(rounded));
    zoom.ButtonUp(200, 170, 0);
}

TEST_F(CubeDragTest, ScalingFollowsTheFrameAndNeverMirrors) {
    struct Case {
        const char* name;
        double turn;
        int flags;
        int dx;
        double factor;  // along the kept axis, or everywhere without a key
        int axis;       // -1 none, 0 x, 1 y, 2 z
    };
    const Case cases[] = {
        {"uniform", 0.0, 0, 50, 1.5, -1},
        {"X, world frame", 0.0, 0x4, 50, 1.5, 0},
        {"X, turned frame", 40.0, 0x4, 50, 1.5, 0},
        {"Shift, turned frame", 40.0, 0x1, -20, 0.8, 1},
        {"Z", 0.0, 0x10, 100, 2.0, 2},
        {"a fast move to the left", 0.0, 0, -400, 0.01, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const znMatrix frame = TurnedFrame(c.turn, znVector(0.25, 0.5, 0.0));
        InStep([&] { StoreFrame(frame); });
        znVector axes[3], origin;
        frame.GetFrame(axes[0], axes[1], axes[2], origin);

        const std::vector<znVector> before = PositionsOf(cube);
        hcMCmdZoomElem zoom;
        ASSERT_EQ(Press(zoom, {cube}, 200, 150), 0);
        EXPECT_EQ(zoom.Drag(200 + c.dx, 150, c.flags), 0);
        const std::vector<znVector> after = PositionsOf(cube);
        for (std::size_t i = 0; i < before.size(); ++i) {
            const znVector p = before[i] - origin;
            znVector want = p * c.factor;
            if (c.axis >= 0) {
                const znVector& a = axes[c.axis];
                want = p + a * ((c.factor - 1.0) * (p * a));
            }
            EXPECT_TRUE(NearVector(after[i] - origin, want)) << i;
        }
        zoom.ButtonUp(0, 0, 0);
        zn_World->HistoryOps()->Undo(Model());
    }
}

// ---- rounded pairs ------------------------------------------------------------------------

// Makers of the move, rotate and scale tools.
std::vector<std::function<std::unique_ptr<ktDragTool>()>> TransformTools() {
    return {
        [] { return std::make_unique<hcMCmdMoveElem>(); },
        [] { return std::make_unique<hcMCmdRotateElem>(); },
        [] { return std::make_unique<hcMCmdZoomElem>(); },
    };
}

TEST_F(DragTest, EveryStepLeavesTheTouchedPartnersFreshAndNoOther) {
    znShell* moved = RoundedCube();
    znShell* still = RoundedCube(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
    // Leave the untouched pair's partner out of date: re-rounding it would show.
    InStep([&] {
        zn_World->SurfaceShapeOps()->MoveVertex(still->VertexRing()->Point(), znVector(0, 0, 0.5), 0);
    });
    ASSERT_FALSE(dragkit::PartnerIsFresh(still));
    const std::pair<int, int> at = PixelOf(znVector(0, 0, 0));
    const auto tools = TransformTools();
    for (std::size_t k = 0; k < tools.size(); ++k) {
        SCOPED_TRACE(k);
        auto tool = tools[k]();
        ASSERT_EQ(Press(*tool, {FaceFacing(moved, znVector(0, 0, 1))}, at.first, at.second), 0);
        for (int step = 1; step <= 2; ++step) {
            EXPECT_EQ(tool->Drag(at.first + 12 * step, at.second + 5 * step, 0), 0);
            EXPECT_TRUE(dragkit::PartnerIsFresh(moved)) << "step " << step;
            EXPECT_FALSE(dragkit::PartnerIsFresh(still)) << "step " << step;
        }
        EXPECT_EQ(tool->ButtonUp(0, 0, 0), 0);
        EXPECT_FALSE(cmdkit::AnyLinked(Model()));
    }
}

// A rounded partner follows its polygon shell: its own elements are left out of a drag, so
// that the two never part and the pair can always be linked and saved.
TEST_F(DragTest, ThePartnersElementsAreLeftOutOfTheDrag) {
    znShell* cube = RoundedCube();
    znShell* partner = Model()->FindShell(cmdkit::PairOf(cube)[1]);
    const std::string before = topo::DumpModel(*Model());
    const std::pair<int, int> at = PixelOf(znVector(0, 0, 0));
    const auto tools = TransformTools();
    for (std::size_t k = 0; k < tools.size(); ++k) {
        SCOPED_TRACE(k);
        auto tool = tools[k]();
        EXPECT_EQ(Press(*tool, {partner->VertexRing(), partner->FaceRing(), partner}, at.first,
                        at.second),
                  4);
        EXPECT_FALSE(tool->GetSelection().has_value());
        EXPECT_EQ(topo::DumpModel(*Model()), before);
    }
    hcMCmdMoveElem move;
    ASSERT_EQ(Press(move, {partner->VertexRing(), cube->VertexRing()}, at.first, at.second), 0);
    EXPECT_EQ(move.GetSelection(), (std::optional<ktElemList>{{cube->VertexRing()}}));
    EXPECT_EQ(move.Drag(at.first + 12, at.second + 5, 0), 0);
    EXPECT_TRUE(dragkit::PartnerIsFresh(cube));
    EXPECT_EQ(move.ButtonUp(0, 0, 0), 0);
}

// ---- the firewall -------------------------------------------------------------------------

znMatrix Singular() {
    znMatrix m;
    m.SetFlags(0, 0);
    m.Element(1, 1) = 0.0;
    return m;
}

TEST_F(DragTest, AKernelFailureTakesTheDragBackAndEndsIt) {
    znShell* cube = RoundedCube();
    znFace* top = FaceFacing(cube, znVector(0, 0, 1));
    const std::pair<int, int> at = PixelOf(znVector(0, 0, 0));
    const std::string before = topo::DumpModel(*Model());
    const int nodes = cmdkit::NodeCount(Model()->History());

    // Move reads the frame at every step: a singular one stored during the drag fails
    // the next step, after two steps that moved the face.
    hcMCmdMoveElem move;
    ASSERT_EQ(Press(move, {top}, at.first, at.second), 0);
    move.Drag(at.first + 20, at.second, 0);
    StoreFrame(Singular());
    EXPECT_EQ(move.Drag(at.first + 40, at.second, 0), 53);
    EXPECT_EQ(move.GetStatus(), 53);
    EXPECT_EQ(move.IsDragging(), 0);
    EXPECT_EQ(move.StepId(), -1);
    EXPECT_EQ(move.Drag(at.first + 60, at.second, 0), 9);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
    EXPECT_FALSE(cmdkit::AnyLinked(Model()));

    // Rotate and scale read it at the press.
    InStep([] { StoreFrame(Singular()); });
    const std::string framed = topo::DumpModel(*Model());
    const int framedNodes = cmdkit::NodeCount(Model()->History());
    hcMCmdRotateElem rotate;
    hcMCmdZoomElem zoom;
    const std::pair<ktDragTool*, int> pressed[] = {{&rotate, 56}, {&zoom, 59}};
    for (const auto& [tool, failure] : pressed) {
        EXPECT_EQ(Press(*tool, {top}, at.first, at.second), failure);
        EXPECT_EQ(tool->GetStatus(), failure);
        EXPECT_EQ(tool->IsDragging(), 0);
        EXPECT_EQ(tool->StepId(), -1);
        EXPECT_EQ(tool->Drag(at.first + 10, at.second, 0), 9);
        EXPECT_EQ(topo::DumpModel(*Model()), framed);
        EXPECT_EQ(cmdkit::NodeCount(Model()->History()), framedNodes);
        EXPECT_FALSE(cmdkit::AnyLinked(Model()));
    }
}

}  // namespace
