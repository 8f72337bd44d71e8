// Scale optimisation: where the vertices of the selected shells end up (centred on their
// mean, the largest side of their common box 1), one exact undo step, selections that
// change nothing, and shells too small to size, which are refused with every coordinate
// left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "CommandSteps.h"
#include "EulerSteps.h"
#include "FakeRoles.h"
#include "Invariants.h"
#include "ModelDump.h"
#include "RemeshMeshes.h"
#include "hlMCmdScaleOptimizer.h"
#include "znEdge.h"
#include "znEps.h"
#include "znFace.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

roundtest::Mesh Scaled(roundtest::Mesh m, double factor) {
    for (znVector& p : m.points)
        p *= factor;
    return m;
}

std::vector<znVector> Positions(const znShell* shell) {
    std::vector<znVector> out;
    for (const znVertex* v : topo::VerticesOf(shell))
        out.push_back(v->Position());
    return out;
}

class ScaleTest : public cmdkit::CommandTest {
  protected:
    int Optimize(const std::optional<ktElemList>& selection) {
        hlMCmdScaleOptimizer c(messages_);
        c.Init();
        if (selection) c.SetSelection(&*selection);
        const int status = c.Execute();
        EXPECT_EQ(c.GetStatus(), status);
        EXPECT_FALSE(cmdkit::AnyLinked(Model()));
        EXPECT_TRUE(messages_.shown.empty());
        // The shells stay selected.
        if (selection && !selection->empty()) {
            EXPECT_EQ(c.GetSelection(), selection);
        }
        return status;
    }
    static std::string Dump() { return topo::DumpModel(*Model()); }
    // Every vertex of the shells went from p to (p - centre) * factor, in one step that one
    // undo takes back exactly and one redo brings again.
    void ExpectMapped(const std::vector<znShell*>& shells,
                      const std::optional<ktElemList>& selection, const znVector& centre,
                      double factor) {
        std::vector<std::vector<znVector>> before;
        for (const znShell* s : shells)
            before.push_back(Positions(s));
        const std::string dump = Dump();
        const int current = cmdkit::CurrentIndex(Model()->History());
        ASSERT_EQ(Optimize(selection), 0);
        EXPECT_EQ(cmdkit::CurrentIndex(Model()->History()), current + 1);
        EXPECT_EQ(topo::CheckInvariants(*Model()), "");
        for (std::size_t i = 0; i < shells.size(); ++i) {
            const std::vector<znVector> after = Positions(shells[i]);
            ASSERT_EQ(after.size(), before[i].size());
            for (std::size_t k = 0; k < after.size(); ++k)
                EXPECT_TRUE(after[k].IsEqual((before[i][k] - centre) * factor, 1e-12))
                    << i << " " << k;
        }
        const std::string done = Dump();
        zn_World->HistoryOps()->Undo(Model());
        EXPECT_EQ(Dump(), dump);
        zn_World->HistoryOps()->Redo(Model());
        EXPECT_EQ(Dump(), done);
    }

    void Fresh() {
        TearDown();
        SetUp();
    }

    fakeroles::Messages messages_;
};

TEST_F(ScaleTest, ACubeOfSideTenBecomesAUnitCubeAtTheOrigin) {
    znShell* cube = Build(roundtest::Moved(Scaled(roundtest::Cube(), 5.0), {5, 5, 5}));
    ExpectMapped({cube}, ktElemList{cube}, {5, 5, 5}, 0.1);
    znVector sum;
    for (const znVector& p : Positions(cube)) {
        sum += p;
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(std::fabs(p[i]), 0.5);
    }
    EXPECT_TRUE(sum.IsZero(1e-12));
}

TEST_F(ScaleTest, TwoShellsMoveAndScaleTogether) {
    znShell* a = Build(roundtest::Cube());
    znShell* b = Build(roundtest::Moved(roundtest::Cube(), {10, 0, 0}));
    // The mean of all sixteen corners is (5, 0, 0); the common box is 12 wide.
    ExpectMapped({a, b}, ktElemList{a, b, a}, {5, 0, 0}, 1.0 / 12.0);
}

TEST_F(ScaleTest, AFlatPatchIsScaledByItsLargerSide) {
    znShell* patch = Build(roundtest::Grid(4, 4));
    ExpectMapped({patch}, ktElemList{patch}, {2, 2, 0}, 0.25);
}

TEST_F(ScaleTest, ARoundedPairGetsItsPartnerRemade) {
    znShell* cube = RoundedCube();
    ExpectMapped({cube}, ktElemList{cube}, {0, 0, 0}, 0.5);
    EXPECT_EQ(cmdsteps::PairFaults(*Model()), "");
}

TEST_F(ScaleTest, SelectionsWithoutShellsChangeNothing) {
    znShell* cube = Build(roundtest::Moved(roundtest::Cube(), {3, 0, 0}));
    const struct {
        const char* label;
        std::optional<ktElemList> selection;
    } cases[] = {
        {"faces only", ktElemList{cube->FaceRing(), topo::FacesOf(cube).back()}},
        {"an edge", ktElemList{cube->EdgeRing()}},
        {"an empty selection", ktElemList{}},
        {"no selection", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string dump = Dump();
        const int nodes = cmdkit::NodeCount(Model()->History());
        const int current = cmdkit::CurrentIndex(Model()->History());
        EXPECT_EQ(Optimize(c.selection), 0);
        EXPECT_EQ(Dump(), dump);
        EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
        EXPECT_EQ(cmdkit::CurrentIndex(Model()->History()), current);
    }
}

// Vertices within the distance tolerance of one another have no size to bring to 1: a
// factor of 1 / 0, or one that blows a speck up to unit size, is refused.
TEST_F(ScaleTest, ShellsWithoutExtentAreRefused) {
    const double tol = znEps::Current().DistTol();
    const struct {
        const char* label;
        znVector centre;
        double spread;
    } cases[] = {
        {"all corners at one point", {7, 7, 7}, 0.0},
        {"all corners within the tolerance", {7, 7, 7}, tol / 2.0},
        // About the origin, where the box is exactly that wide.
        {"a box as wide as the tolerance", {0, 0, 0}, tol},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Fresh();
        znShell* cube = Build(roundtest::Cube());
        // Pressed together without a record: a shape no edit would have made.
        for (znVertex* v : topo::VerticesOf(cube)) {
            const znVector p = v->Position();
            v->SetPosition(c.centre + p * (c.spread / 2.0));
        }
        const std::string dump = Dump();
        const int nodes = cmdkit::NodeCount(Model()->History());
        EXPECT_EQ(Optimize(ktElemList{cube}), hlMCmdScaleOptimizer::kFailure);
        EXPECT_EQ(Dump(), dump);
        EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
        for (const znVertex* v : topo::VerticesOf(cube)) {
            const znVector& p = v->Position();
            EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
        }
    }
}

TEST_F(ScaleTest, NamesItselfWithTheScene) {
    hlMCmdScaleOptimizer c(messages_);
    EXPECT_EQ(c.Init(), 0);
    EXPECT_EQ(c.GetStatus(), 5);
    EXPECT_EQ(std::string(c.DebugString()).rfind("hlMCmdScaleOptimizer : scene = 0x", 0), 0u);
}

}  // namespace
