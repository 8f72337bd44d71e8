// Element frames, the temporary frame command and the alignment of a shell onto the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "FrameKit.h"
#include "Invariants.h"
#include "ModelDump.h"
#include "ktFrameCommands.h"
#include "znAtValues.h"
#include "znBox.h"
#include "znError.h"
#include "znGroup.h"
#include "znGrpOp.h"
#include "znEuler.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znWorld.h"

namespace {

using cmdkit::CommandTest;
using framekit::NearVector;

const double kR2 = 1.0 / std::sqrt(2.0);
const double kR3 = 1.0 / std::sqrt(3.0);

// A quad in the plane through the origin with normal (2, 1, 2) / 3, its corners the
// origin, u = (1, 0, -1), u + v and v = (-1, 4, -1).
const znVector kTiltedNormal = znVector(2, 1, 2) * (1.0 / 3);
roundtest::Mesh TiltedQuad() {
    return {{{0, 0, 0}, {1, 0, -1}, {0, 4, -2}, {-1, 4, -1}}, {{0, 1, 2, 3}}};
}

class FrameCommandTest : public CommandTest {
  protected:
    static void Undo() { zn_World->HistoryOps()->Undo(Model()); }
    static int Nodes() { return cmdkit::NodeCount(Model()->History()); }
    static znMatrix StoredFrame() {
        const znAtDataPtr value = Model()->GetAttr(ktModelingCommand::kFrameMatrix);
        EXPECT_TRUE(value);
        return value ? *static_cast<const znMatrix*>(value->Data()) : znMatrix();
    }
    static znMatrix FrameOf(const znElem* elem) {
        znMatrix frame, inverse;
        ktModelingCommand::ElementFrame(elem, frame, inverse);
        return frame;
    }
    static int RunFrame(int mode, const ktElemList* selection) {
        ktMCmdFrame c;
        c.Init();
        c.SetMode(mode);
        if (selection != nullptr) c.SetSelection(selection);
        const int result = c.Execute();
        EXPECT_EQ(c.GetStatus(), result);
        return result;
    }
    // A closed polyline of three corners: a shell without surfaces.
    static znShell* Wire() {
        znShell* shell = nullptr;
        InStep([&] {
            znEuler& euler = *zn_World->Euler();
            znPoint p;
            p.SetPosition(znVector(0, 0, 5), 0.0);
            znHalfEdge* first = euler.MakeCs(0, &p);
            znHalfEdge* last = first;
            for (const znVector& at : {znVector(1, 0, 5), znVector(0, 1, 5)}) {
                p.SetPosition(at, 0.0);
                euler.Mev(last, &p, nullptr);
                last = last->Prev();
            }
            euler.Mef(first, last, nullptr);
            shell = first->Vertex()->Shell();
        });
        return shell;
    }
};

TEST_F(FrameCommandTest, ElementFrames) {
    znShell* cube = Build(roundtest::Cube());
    znShell* moved = Build(roundtest::Moved(roundtest::Cube(), znVector(3, -2, 1)));
    znShell* tilted = Build(TiltedQuad());
    const struct {
        const char* what;
        std::function<const znElem*()> elem;
        znVector origin, x, y, z;
    } cases[] = {
        {"face +y",
         [&] {
             return framekit::FaceFacing(cube, {0, 1, 0});
         },
         {0, 1, 0},
         {1, 0, 0},
         {0, 0, -1},
         {0, 1, 0}},
        {"face -y",
         [&] {
             return framekit::FaceFacing(cube, {0, -1, 0});
         },
         {0, -1, 0},
         {1, 0, 0},
         {0, 0, 1},
         {0, -1, 0}},
        {"tilted face",
         [&] { return framekit::FaceFacing(tilted, kTiltedNormal); },
         {0, 2, -1},
         znVector(1, 0, -1) * kR2,
         znVector(-1, 4, -1) * (kR2 / 3),
         znVector(2, 1, 2) * (1.0 / 3)},
        {"shell", [&] { return moved; }, {3, -2, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"edge along x",
         [&] {
             return framekit::EdgeJoining(cube, {-1, 1, 1}, {1, 1, 1});
         },
         {0, 1, 1},
         {1, 0, 0},
         znVector(0, 1, -1) * kR2,
         znVector(0, 1, 1) * kR2},
        {"edge along y",
         [&] {
             return framekit::EdgeJoining(cube, {1, 1, 1}, {1, -1, 1});
         },
         {1, 0, 1},
         znVector(1, 0, -1) * kR2,
         {0, 1, 0},
         znVector(1, 0, 1) * kR2},
        {"cube corner",
         [&] {
             return framekit::VertexAt(cube, {1, 1, 1});
         },
         {1, 1, 1},
         znVector(1, 0, -1) * kR2,
         znVector(-1, 2, -1) * (kR2 * kR3),
         znVector(1, 1, 1) * kR3},
        {"model", [&] { return Model(); }, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"none", [] { return nullptr; }, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        znMatrix frame, inverse;
        EXPECT_EQ(ktModelingCommand::ElementFrame(c.elem(), frame, inverse), 0);
        const framekit::Rows r = framekit::RowsOf(frame);
        EXPECT_TRUE(NearVector(r.origin, c.origin));
        EXPECT_TRUE(NearVector(r.x, c.x));
        EXPECT_TRUE(NearVector(r.y, c.y));
        EXPECT_TRUE(NearVector(r.z, c.z));
        // Right-handed and orthonormal, and the inverse takes the frame back.
        EXPECT_TRUE(NearVector(znVector::Cross(r.x, r.y), r.z));
        EXPECT_TRUE((inverse * frame).IsIdentity(1e-9));
    }
}

TEST_F(FrameCommandTest, APlacedElementStandsWhereItsGroupsPutIt) {
    // A cube in a group that turns it about z, doubles it and moves it, and its twin built
    // where the group shows it: their elements have the same frames.
    znMatrix place;
    place.Rotate(znVector(0, 0, 1), 0.5);
    place.Scale(2.0);
    place.Translate(znVector(5, 1, -1));
    znShell* cube = Build(roundtest::Cube());
    roundtest::Mesh seen = roundtest::Cube();
    for (znVector& p : seen.points) p = p * place;
    znShell* twin = Build(seen);
    InStep([&] {
        znGroup* group = zn_World->GroupOps()->CreateGroup();
        zn_World->GroupOps()->TransformGroup(group, place);
        zn_World->GroupOps()->AddShell(group, cube);
    });
    const auto placed = [&](const znVector& p) { return p * place; };
    const znVector up = placed(znVector(0, 1, 0)) - placed(znVector(0, 0, 0));
    const struct {
        const char* what;
        const znElem* elem;
        const znElem* twin;
    } cases[] = {
        {"shell", cube, twin},
        {"face", framekit::FaceFacing(cube, {0, 1, 0}), framekit::FaceFacing(twin, up * (1.0 / up.Length()))},
        {"edge", framekit::EdgeJoining(cube, {-1, 1, 1}, {1, 1, 1}),
         framekit::EdgeJoining(twin, placed({-1, 1, 1}), placed({1, 1, 1}))},
        {"vertex", framekit::VertexAt(cube, {1, 1, 1}), framekit::VertexAt(twin, placed({1, 1, 1}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.elem, nullptr);
        ASSERT_NE(c.twin, nullptr);
        const framekit::Rows got = framekit::RowsOf(FrameOf(c.elem));
        const framekit::Rows want = framekit::RowsOf(FrameOf(c.twin));
        EXPECT_TRUE(NearVector(got.origin, want.origin));
        EXPECT_TRUE(NearVector(got.x, want.x));
        EXPECT_TRUE(NearVector(got.y, want.y));
        EXPECT_TRUE(NearVector(got.z, want.z));
    }

    // Aligned from the frame of its placed top face onto the model's axes (no temporary
    // frame), the cube is seen as its twin is.
    for (znShell* s : {cube, twin}) {
        hcMCmdAlignShell align;
        align.Init();
        const ktElemList selection{framekit::FaceFacing(s, s == cube ? znVector(0, 1, 0) : up * (1.0 / up.Length()))};
        ASSERT_EQ(align.SetSelection(&selection), 0);
        ASSERT_EQ(align.Execute(), 0);
    }
    std::vector<znVector> cubeSeen;
    for (const znVector& p : framekit::PositionsOf(cube)) cubeSeen.push_back(p * place);
    const std::vector<znVector> twinSeen = framekit::PositionsOf(twin);
    ASSERT_EQ(cubeSeen.size(), twinSeen.size());
    for (const znVector& p : twinSeen)
        EXPECT_TRUE(std::any_of(cubeSeen.begin(), cubeSeen.end(), [&](const znVector& q) { return framekit::Near(p, q, 1e-7); }));
}

TEST_F(FrameCommandTest, OpenSheetBorderEdgeFacesItsSurface) {
    // The opening's bare face on the other side would cancel the sheet's normal.
    znShell* sheet = Build(roundtest::Grid(2, 1));
    const framekit::Rows r =
        framekit::RowsOf(FrameOf(framekit::EdgeJoining(sheet, {0, 0, 0}, {1, 0, 0})));
    EXPECT_TRUE(NearVector(r.z, {0, 0, 1}));
    EXPECT_TRUE(NearVector(r.x, {1, 0, 0}));
    EXPECT_TRUE(NearVector(r.origin, {0.5, 0, 0}));
}

TEST_F(FrameCommandTest, ElementWithoutNormalsHasNoFrame) {
    znShell* wire = Wire();
    znMatrix frame, inverse;
    EXPECT_THROW(ktModelingCommand::ElementFrame(wire->VertexRing(), frame, inverse),
                 znErrInvMatrix);
    EXPECT_THROW(ktModelingCommand::ElementFrame(wire->EdgeRing(), frame, inverse), znErrInvMatrix);

    // The commands refuse it and leave the model as it was.
    const std::string before = topo::DumpModel(*Model());
    const int nodes = Nodes();
    const ktElemList selection{wire->VertexRing()};
    EXPECT_EQ(RunFrame(0, &selection), 21);
    hcMCmdAlignShell align;
    align.Init();
    ASSERT_EQ(align.SetSelection(&selection), 0);
    EXPECT_EQ(align.Execute(), 45);
    EXPECT_EQ(align.GetStatus(), 45);
    EXPECT_EQ(align.IsChanged(), 0);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(Nodes(), nodes);
    EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
}

TEST_F(FrameCommandTest, RefusalsChangeNothing) {
    znShell* cube = Build(roundtest::Cube());
    const std::string before = topo::DumpModel(*Model());
    const int nodes = Nodes();
    EXPECT_EQ(RunFrame(0, nullptr), 4);
    const ktElemList empty;
    EXPECT_EQ(RunFrame(0, &empty), 4);
    EXPECT_EQ(RunFrame(7, nullptr), 0);  // an unknown mode does nothing
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(Nodes(), nodes);

    znModel* model = Model();
    zn_World->Euler()->SetCurrentModel(nullptr);
    const ktElemList selection{cube};
    EXPECT_EQ(RunFrame(0, &selection), 11);
    EXPECT_EQ(RunFrame(1, nullptr), 11);
    EXPECT_FALSE(ktMCmdFrame::HasFrame());
    zn_World->Euler()->SetCurrentModel(model);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
}

TEST_F(FrameCommandTest, CreateReplaceAndDeleteAreSteps) {
    znShell* cube = Build(roundtest::Cube());
    znShell* other = Build(roundtest::Moved(roundtest::Cube(), znVector(5, 0, 0)));
    const int nodes = Nodes();
    EXPECT_FALSE(ktMCmdFrame::HasFrame());

    znFace* top = framekit::FaceFacing(cube, {0, 0, 1});
    // Only the first element counts.
    const ktElemList first{top, other};
    EXPECT_EQ(RunFrame(0, &first), 0);
    EXPECT_TRUE(ktMCmdFrame::HasFrame());
    EXPECT_TRUE(StoredFrame().IsEqual(FrameOf(top)));
    const ktElemList second{other};
    EXPECT_EQ(RunFrame(0, &second), 0);
    EXPECT_TRUE(StoredFrame().IsEqual(FrameOf(other)));
    EXPECT_EQ(Model()->GetAttrList().Size(), 1);
    EXPECT_EQ(RunFrame(1, nullptr), 0);
    EXPECT_FALSE(ktMCmdFrame::HasFrame());
    EXPECT_EQ(Nodes(), nodes + 3);

    Undo();
    EXPECT_TRUE(StoredFrame().IsEqual(FrameOf(other)));
    Undo();
    EXPECT_TRUE(StoredFrame().IsEqual(FrameOf(top)));
    Undo();
    EXPECT_FALSE(ktMCmdFrame::HasFrame());
}

TEST_F(FrameCommandTest, FrameLeavesPairShellsAlone) {
    znShell* cube = RoundedCube();
    const std::vector<int> pair = cmdkit::PairOf(cube);
    znShell* partner = Model()->FindShell(pair[1]);
    const std::vector<znVector> rounded = framekit::PositionsOf(partner);
    const ktElemList selection{cube->VertexRing()};
    EXPECT_EQ(RunFrame(0, &selection), 0);
    EXPECT_EQ(cmdkit::PairOf(cube), pair);
    EXPECT_EQ(Model()->FindShell(pair[1]), partner);
    EXPECT_EQ(framekit::PositionsOf(partner).size(), rounded.size());
    EXPECT_FALSE(cmdkit::AnyLinked(Model()));
    EXPECT_EQ(cmdkit::Shells(Model()).size(), 2u);
}

TEST_F(FrameCommandTest, DebugText) {
    ktMCmdFrame c;
    EXPECT_EQ(std::string(c.DebugString()), "ktMCmdFrame");
    hcMCmdAlignShell a;
    EXPECT_EQ(std::string(a.DebugString()),
              "hcMCmdAlignShell : scene = 0x" + std::string(2 * sizeof(void*), '0'));
}

// ---- alignment ----------------------------------------------------------------------

class AlignTest : public FrameCommandTest {
  protected:
    static int Align(const ktElemList& selection) {
        hcMCmdAlignShell c;
        c.Init();
        EXPECT_EQ(c.SetSelection(&selection), 0);
        return c.Execute();
    }
    // Sets the temporary frame on the tilted quad's face, away from the world's.
    static znMatrix TiltedFrame() {
        znShell* quad = Build(roundtest::Moved(TiltedQuad(), znVector(10, 3, -2)));
        const ktElemList selection{framekit::FaceFacing(quad, kTiltedNormal)};
        EXPECT_EQ(RunFrame(0, &selection), 0);
        return StoredFrame();
    }
};

TEST_F(AlignTest, SelectionOfOneElementOnly) {
    znShell* cube = Build(roundtest::Cube());
    znShell* other = Build(roundtest::Moved(roundtest::Cube(), znVector(5, 0, 0)));
    const std::string before = topo::DumpModel(*Model());
    const int nodes = Nodes();

    hcMCmdAlignShell c;
    c.Init();
    EXPECT_EQ(c.Kind(), hcMCmdAlignShell::kNone);
    const ktElemList face{cube->FaceRing()};
    EXPECT_EQ(c.SetSelection(&face), 0);
    EXPECT_EQ(c.Kind(), hcMCmdAlignShell::kFace);
    EXPECT_EQ(c.ShellToMove(), cube);
    EXPECT_EQ(c.SetSelection(nullptr), 0);  // keeps what it had
    EXPECT_EQ(c.Kind(), hcMCmdAlignShell::kFace);

    // A second selection of two elements drops the first: the command must not go on to
    // align the face's shell.
    const ktElemList two{other->VertexRing(), other->EdgeRing()};
    EXPECT_EQ(c.SetSelection(&two), 2);
    EXPECT_EQ(c.Kind(), hcMCmdAlignShell::kNone);
    EXPECT_EQ(c.ShellToMove(), nullptr);
    EXPECT_FALSE(c.GetSelection().has_value());
    EXPECT_EQ(c.Execute(), 45);
    EXPECT_EQ(c.GetStatus(), 45);

    // Init keeps the kind but not the element it came from.
    const ktElemList edge{other->EdgeRing()};
    EXPECT_EQ(c.SetSelection(&edge), 0);
    c.Init();
    EXPECT_EQ(c.Kind(), hcMCmdAlignShell::kEdge);
    EXPECT_EQ(c.Execute(), 45);

    const ktElemList model{Model()};
    EXPECT_EQ(c.SetSelection(&model), 0);
    EXPECT_EQ(c.Kind(), hcMCmdAlignShell::kNone);
    EXPECT_EQ(c.Execute(), 45);

    const struct {
        znElem* elem;
        int kind;
    } kinds[] = {{other, hcMCmdAlignShell::kShell},
                 {other->FaceRing(), hcMCmdAlignShell::kFace},
                 {other->EdgeRing(), hcMCmdAlignShell::kEdge},
                 {other->VertexRing(), hcMCmdAlignShell::kVertex}};
    for (const auto& k : kinds) {
        const ktElemList one{k.elem};
        EXPECT_EQ(c.SetSelection(&one), 0);
        EXPECT_EQ(c.Kind(), k.kind);
        EXPECT_EQ(c.ShellToMove(), other);
        EXPECT_EQ(c.GetSelection(), one);
    }
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(Nodes(), nodes);
}

TEST_F(AlignTest, FaceLiesOnTheWorldFacingDown) {
    znShell* cube = Build(roundtest::Moved(roundtest::Cube(), znVector(3, 2, 1)));
    znFace* face = framekit::FaceFacing(cube, {0, 1, 0});
    EXPECT_EQ(Align({face}), 0);
    EXPECT_TRUE(NearVector(framekit::NormalOf(face), {0, 0, -1}));
    EXPECT_TRUE(NearVector(framekit::CentroidOf(face), {0, 0, 0}));
    for (const znVertex* v : topo::VerticesOf(cube)) {
        EXPECT_GT(v->Position()[2], -1e-9);
    }
    EXPECT_EQ(topo::CheckInvariants(*Model()), "");
}

TEST_F(AlignTest, ShellCentreGoesToTheOrigin) {
    znShell* cube = Build(roundtest::Moved(roundtest::Cube(), znVector(3, 2, 1)));
    EXPECT_EQ(Align({cube}), 0);
    EXPECT_TRUE(framekit::VertexAt(cube, {1, 1, 1}) != nullptr);
    EXPECT_TRUE(framekit::VertexAt(cube, {-1, -1, -1}) != nullptr);
}

TEST_F(AlignTest, EdgeAndVertexFramesLandOnTheTemporaryFrame) {
    const roundtest::Mesh cube = roundtest::Moved(roundtest::Cube(), znVector(-3, 1, 2));
    const struct {
        const char* what;
        std::function<znElem*(znShell*)> pick;
    } cases[] = {
        {"edge",
         [](znShell* s) {
             return framekit::EdgeJoining(s, {-4, 2, 3}, {-2, 2, 3});
         }},
        {"vertex",
         [](znShell* s) {
             return framekit::VertexAt(s, {-2, 2, 3});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        znShell* shell = Build(cube);
        const znMatrix target = TiltedFrame();
        znElem* elem = c.pick(shell);
        znMatrix frame, inverse;
        ktModelingCommand::ElementFrame(elem, frame, inverse);
        const znMatrix map = inverse * target;
        std::vector<znVector> expected;
        for (const znVector& p : framekit::PositionsOf(shell))
            expected.push_back(p * map);

        EXPECT_EQ(Align({elem}), 0);
        const std::vector<znVector> got = framekit::PositionsOf(shell);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(NearVector(got[i], expected[i])) << i;
        // The element's origin and normal now are the frame's.
        const framekit::Rows want = framekit::RowsOf(target);
        const framekit::Rows now = framekit::RowsOf(FrameOf(elem));
        EXPECT_TRUE(NearVector(now.origin, want.origin));
        EXPECT_TRUE(NearVector(now.z, want.z));
        InStep([&] { zn_World->SurfaceShapeOps()->KillShell(shell->SurfaceSet()); });
    }
}

TEST_F(AlignTest, PartnerFollowsAndOneUndoTakesItBack) {
    znShell* cube = RoundedCube();
    znShell* partner = Model()->FindShell(cmdkit::PairOf(cube)[1]);
    ASSERT_NE(partner, nullptr);
    const std::string before = topo::DumpModel(*Model());
    const int nodes = Nodes();

    EXPECT_EQ(Align({framekit::FaceFacing(cube, {0, 1, 0})}), 0);
    EXPECT_EQ(Nodes(), nodes + 1);
    EXPECT_FALSE(cmdkit::AnyLinked(Model()));
    // The cube's centre went to (0, 0, 1); the rounded cube's with it.
    znBox box;
    partner->GetBox(box, 0);
    EXPECT_TRUE(NearVector(box.Center(), {0, 0, 1}));
    EXPECT_EQ(cmdkit::PairOf(partner), (std::vector<int>{1, cube->Id()}));

    Undo();
    EXPECT_EQ(topo::DumpModel(*Model()), before);
}

}  // namespace
