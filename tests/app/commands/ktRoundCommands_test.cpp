// Rounding shells, taking the rounding away and setting rounding levels on vertices,
// edges, faces and shells.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "EulerSteps.h"
#include "FrameKit.h"
#include "ModelDump.h"
#include "ktFileCommands.h"
#include "ktRoundCommands.h"
#include "znAtData.h"
#include "znEuler.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using cmdkit::CommandTest;
using cmdkit::PairOf;
using cmdkit::Shells;
using Factor = std::optional<double>;

class RoundCommandTest : public CommandTest {
  protected:
    template <class Command>
    static int Run(Command& c, std::optional<ktElemList> selection) {
        c.Init();
        if (selection) c.SetSelection(&*selection);
        return c.Execute();
    }
    static int Level(int level, std::optional<ktElemList> selection) {
        ktMCmdRoundEdge c;
        c.Init();
        c.SetLevel(level);
        if (selection) c.SetSelection(&*selection);
        const int result = c.Execute();
        EXPECT_EQ(c.GetStatus(), result);
        return result;
    }
    static Factor FactorOf(const znElem* elem, const char* name) {
        const znAtDataPtr value = elem->GetAttr(name);
        if (!value) return std::nullopt;
        return *static_cast<const double*>(value->Data());
    }
    static std::vector<znEdge*> LoopEdges(const znLoop* loop) {
        std::vector<znEdge*> out;
        for (znHalfEdge* he : topo::HalfEdgesOf(loop))
            out.push_back(he->Edge());
        return out;
    }
    // The shell names a rounded partner that names it back.
    static void ExpectRoundedPartner(const znShell* s) {
        const std::vector<int> pair = PairOf(s);
        ASSERT_EQ(pair.size(), 2u);
        const znShell* partner = pair[0] == 0 ? Model()->FindShell(pair[1]) : nullptr;
        ASSERT_NE(partner, nullptr) << pair[0] << " " << pair[1];
        EXPECT_EQ(PairOf(partner), (std::vector<int>{1, s->Id()}));
        EXPECT_EQ(partner->SurfaceSet()->ShapeKind(), 1);
    }
    // The face whose outer loop lies in the plane z = height.
    static znFace* FaceAtHeight(const znShell* s, double height) {
        for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
            bool inPlane = true;
            for (const znEdge* e : LoopEdges(f->OuterLoop()))
                inPlane = inPlane && e->FirstHalfEdge()->Vertex()->Position().GetZ() == height;
            if (inPlane) return f;
        }
        return nullptr;
    }
};

TEST_F(RoundCommandTest, RoundingTwiceMakesOnePartnerAndKeepsTheShellsSelected) {
    znShell* cube = Build(roundtest::Cube());
    znShell* marked = Build(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
    MarkPair(marked, 0, -1);
    hcMCmdRoundShell c;
    const ktElemList mixed{cube->FaceRing(), cube, cube->EdgeRing(), marked};
    c.Init();
    EXPECT_EQ(c.SetSelection(&mixed), 0);
    EXPECT_EQ(c.SetSelection(nullptr), 0);
    EXPECT_EQ(c.GetSelection(), (std::optional<ktElemList>{{cube, marked}}));
    EXPECT_EQ(c.Execute(), 0);
    EXPECT_EQ(c.GetStatus(), 5);
    EXPECT_EQ(c.IsChanged(), 1);
    EXPECT_EQ(c.GetSelection(), (std::optional<ktElemList>{{cube, marked}}));

    for (znShell* s : {cube, marked})
        ExpectRoundedPartner(s);
    const std::string once = topo::DumpModel(*Model());
    EXPECT_EQ(Run(c, ktElemList{cube, marked}), 0);
    EXPECT_EQ(Shells(Model()).size(), 4u);
    EXPECT_EQ(topo::DumpModel(*Model()), once);
    EXPECT_FALSE(cmdkit::AnyLinked(Model()));
}

TEST_F(RoundCommandTest, UnroundingLeavesAPlainShellThatOpeningDoesNotRound) {
    znShell* cube = RoundedCube();
    const std::string before = topo::DumpModel(*Model());
    hcMCmdUnRoundShell c;
    EXPECT_EQ(Run(c, ktElemList{cube->FaceRing(), cube}), 0);
    EXPECT_EQ(c.IsChanged(), 1);
    EXPECT_EQ(Shells(Model()), (std::vector<znShell*>{cube}));
    EXPECT_TRUE(PairOf(cube).empty());

    cmdkit::TempDir dir;
    const std::string path = dir.File("plain.dmd");
    hmMCmdWriteModel save;
    save.Init();
    save.SetFileName(path.c_str());
    ASSERT_EQ(save.Execute(), 0);
    ktMCmdReadModel open;
    open.Init();
    open.SetFileName(path.c_str());
    ASSERT_EQ(open.Execute(), 0);
    const std::vector<znShell*> shells = Shells(Model());
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_TRUE(PairOf(shells[0]).empty());
    EXPECT_EQ(shells[0]->SurfaceSet()->ShapeKind(), 0);
}

TEST_F(RoundCommandTest, UndoTakesTheUnroundingBack) {
    znShell* cube = RoundedCube();
    const std::string before = topo::DumpModel(*Model());
    hcMCmdUnRoundShell c;
    ASSERT_EQ(Run(c, ktElemList{cube}), 0);
    zn_World->HistoryOps()->Undo(Model());
    EXPECT_EQ(topo::DumpModel(*Model()), before);
}

// A cube whose top face holds a square hole, every edge and vertex with the factor 0.25.
class RoundLevelTest : public RoundCommandTest {
  protected:
    static constexpr double kOld = 0.25;
    void SetUp() override {
        RoundCommandTest::SetUp();
        shell_ = Build(roundtest::Cube());
        top_ = FaceAtHeight(shell_, 1.0);
        ASSERT_NE(top_, nullptr);
        const roundtest::Mesh hole{
            {{-0.5, -0.5, 1}, {0.5, -0.5, 1}, {0.5, 0.5, 1}, {-0.5, 0.5, 1}}, {{0, 3, 2, 1}}};
        znShell* plate = Build(hole);
        znSsOp& ops = *zn_World->SurfaceShapeOps();
        InStep([&] {
            znArray<znSurface*> faces;
            // The plate's other side is a bare face without surface.
            for (znFace* f = plate->FaceRing(); f != nullptr; f = f->Next())
                if (f->Surface() != nullptr) faces.Append(f->Surface());
            ASSERT_EQ(ops.MakeFaceHoles(top_->Surface(), faces), 1);
            for (znEdge* e : topo::EdgesOf(shell_))
                ops.SetEdgeRoundFactor(e->Curve(), kOld);
            for (znVertex* v : topo::VerticesOf(shell_))
                ops.SetVertexRoundFactor(v->Point(), kOld);
        });
        ASSERT_EQ(Shells(Model()).size(), 1u);
        int loops = 0;
        for (const znLoop* l = top_->LoopRing(); l != nullptr; l = l->Next())
            ++loops;
        ASSERT_EQ(loops, 2);
    }
    znShell* shell_ = nullptr;
    znFace* top_ = nullptr;
};

TEST_F(RoundLevelTest, EachKindSetsTheFactorsItOwns) {
    const std::vector<znEdge*> outer = LoopEdges(top_->OuterLoop());
    znVertex* corner = outer[0]->FirstHalfEdge()->Vertex();
    const struct {
        const char* kind;
        znElem* elem;
        std::vector<znEdge*> edges;  // the edges it changes
        std::vector<znVertex*> vertices;
    } kinds[] = {
        {"vertex", corner, {}, {corner}},
        {"edge", outer[0], {outer[0]}, {}},
        {"face", top_, outer, {}},
        {"shell", shell_, topo::EdgesOf(shell_), {}},
    };
    const struct {
        int level;
        Factor factor;
    } levels[] = {{0, 0.0}, {1, 0.5}, {2, std::nullopt}};
    const std::string before = topo::DumpModel(*Model());
    for (const auto& k : kinds) {
        for (const auto& l : levels) {
            SCOPED_TRACE(std::string(k.kind) + " level " + std::to_string(l.level));
            ASSERT_EQ(Level(l.level, ktElemList{k.elem}), 0);
            for (znEdge* e : topo::EdgesOf(shell_)) {
                const bool changed = std::find(k.edges.begin(), k.edges.end(), e) != k.edges.end();
                EXPECT_EQ(FactorOf(e, "E@RndFact"), changed ? l.factor : Factor(kOld));
            }
            for (znVertex* v : topo::VerticesOf(shell_)) {
                const bool changed =
                    std::find(k.vertices.begin(), k.vertices.end(), v) != k.vertices.end();
                EXPECT_EQ(FactorOf(v, "V@RndFact"), changed ? l.factor : Factor(kOld));
            }
            // An unrounded shell keeps the factors for later and gains no partner.
            EXPECT_EQ(Shells(Model()).size(), 1u);
            EXPECT_TRUE(PairOf(shell_).empty());
            zn_World->HistoryOps()->Undo(Model());
            EXPECT_EQ(topo::DumpModel(*Model()), before);
        }
    }
}

TEST_F(RoundCommandTest, LevelTwoOnAnEdgeWithoutFactorLeavesNone) {
    znShell* cube = Build(roundtest::Cube());
    ASSERT_EQ(Level(2, ktElemList{cube->EdgeRing()}), 0);
    EXPECT_EQ(FactorOf(cube->EdgeRing(), "E@RndFact"), std::nullopt);
}

TEST_F(RoundCommandTest, ALevelOnAPairReRoundsThePartner) {
    znShell* cube = RoundedCube();
    znShell* partner = Model()->FindShell(PairOf(cube)[1]);
    ASSERT_NE(partner, nullptr);
    const std::vector<znVector> before = framekit::PositionsOf(partner);
    ASSERT_EQ(Level(0, ktElemList{cube}), 0);
    ASSERT_EQ(Model()->FindShell(PairOf(cube)[1]), partner);
    EXPECT_FALSE(cmdkit::AnyLinked(Model()));

    std::vector<znVector> fresh;
    InStep([&] {
        znSsOp& ops = *zn_World->SurfaceShapeOps();
        znSs* copy = ops.CopyShell(cube->SurfaceSet());
        ops.RoundShell(copy);
        fresh = framekit::PositionsOf(copy->Shell());
        ops.KillShell(copy);
    });
    const std::vector<znVector> kept = framekit::PositionsOf(partner);
    ASSERT_EQ(kept.size(), fresh.size());
    double moved = 0.0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_LT((kept[i] - fresh[i]).Length(), 1e-9) << i;
        moved = std::max(moved, (kept[i] - before[i]).Length());
    }
    EXPECT_GT(moved, 1e-6);
}

TEST_F(RoundCommandTest, WithoutModelOrSelectionNothingChanges) {
    znShell* cube = Build(roundtest::Cube());
    const std::string before = topo::DumpModel(*Model());
    const int nodes = cmdkit::NodeCount(Model()->History());
    hcMCmdRoundShell round;
    hcMCmdUnRoundShell unround;
    const struct {
        const char* name;
        std::optional<ktElemList> selection;
    } selections[] = {{"none", std::nullopt}, {"empty", ktElemList{}}};
    for (const auto& s : selections) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(Level(1, s.selection), 4);
        EXPECT_EQ(Run(round, s.selection), 4);
        EXPECT_EQ(Run(unround, s.selection), 4);
    }
    // Faces alone leave the shell commands without shells.
    EXPECT_EQ(Run(round, ktElemList{cube->FaceRing()}), 4);
    EXPECT_EQ(Run(unround, ktElemList{cube->FaceRing()}), 4);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);

    znModel* model = Model();
    zn_World->Euler()->SetCurrentModel(nullptr);
    EXPECT_EQ(Level(1, std::nullopt), 11);
    EXPECT_EQ(Level(1, ktElemList{cube}), 11);
    EXPECT_EQ(Run(round, ktElemList{cube}), 11);
    EXPECT_EQ(Run(unround, ktElemList{cube}), 11);
    zn_World->Euler()->SetCurrentModel(model);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
}

TEST_F(RoundCommandTest, AShellTheKernelRefusesIsReportedAndChangesNothing) {
    // A rounded shell that is no partner of anything: rounding it again is refused.
    znShell* gregory = nullptr;
    znShell* polygon = Build(roundtest::Cube());
    InStep([&] {
        znSsOp& ops = *zn_World->SurfaceShapeOps();
        znSs* copy = ops.CopyShell(polygon->SurfaceSet());
        ops.RoundShell(copy);
        gregory = copy->Shell();
    });
    const std::string before = topo::DumpModel(*Model());
    const int nodes = cmdkit::NodeCount(Model()->History());
    hcMCmdRoundShell round;
    EXPECT_EQ(Run(round, ktElemList{gregory}), 46);
    EXPECT_EQ(round.GetStatus(), 46);
    EXPECT_EQ(round.IsChanged(), 0);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
    EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);

    // The lone vertex of a wire takes no rounding factor.
    znVertex* lone = nullptr;
    InStep([&] {
        znPoint at(new znPtData(znVector(5, 5, 5)), 1e-6);
        lone = zn_World->Euler()->MakeCs(0, &at)->Vertex();
    });
    const std::string wired = topo::DumpModel(*Model());
    // The shell's edges set before the refusal go back with the step.
    EXPECT_EQ(Level(1, ktElemList{polygon, lone}), 22);
    EXPECT_EQ(topo::DumpModel(*Model()), wired);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes + 1);
}

TEST(RoundCommandTextTest, DebugStrings) {
    const std::string scene = "0x" + std::string(2 * sizeof(void*), '0');
    ktMCmdRoundEdge level;
    EXPECT_EQ(level.Level(), 2);
    level.SetLevel(0);
    level.Init();
    EXPECT_EQ(level.Level(), 2);
    EXPECT_EQ(std::string(level.DebugString()), "ktMCmdRoundEdge");
    hcMCmdRoundShell round;
    EXPECT_EQ(std::string(round.DebugString()),
              "hcMCmdRoundShell : dragStat = 0, scene = " + scene);
    hcMCmdUnRoundShell unround;
    unround.Init();
    EXPECT_EQ(std::string(unround.DebugString()),
              "hcMCmdUnRoundShell : dragStat = 1, scene = " + scene);
}

}  // namespace
