// Prisms: their shape, their place in the temporary frame, and the model and history they
// go into.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "FrameKit.h"
#include "Invariants.h"
#include "ModelDump.h"
#include "ktFrameCommands.h"
#include "ktPrimitiveCommands.h"
#include "znEuler.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

using cmdkit::CommandTest;
using framekit::NearVector;

class PrimitiveTest : public CommandTest {
  protected:
    static int Make(double size, int sides) {
        hcMCmdPrimitive c;
        c.Init();
        c.SetParams(size, sides);
        const int result = c.Execute();
        EXPECT_EQ(c.GetStatus(), result);
        EXPECT_FALSE(c.GetSelection().has_value());
        EXPECT_EQ(c.IsChanged(), result == 0 ? 1 : 0);
        return result;
    }
    // The shell made last: the head of the model's ring.
    static znShell* Newest() { return Model()->FirstShell(); }
};

TEST_F(PrimitiveTest, FourSidesOfTwoMakeABox) {
    ASSERT_EQ(Make(2.0, 4), 0);
    ASSERT_EQ(cmdkit::Shells(Model()).size(), 1u);
    znShell* box = Newest();
    EXPECT_EQ(topo::CheckInvariants(*Model()), "");
    EXPECT_EQ(topo::ShellGenus(*box), 0);
    EXPECT_EQ(box->SurfaceSet()->ShapeKind(), 0);
    const std::vector<znVector> corners = framekit::PositionsOf(box);
    ASSERT_EQ(corners.size(), 8u);
    for (const double x : {-1.0, 1.0})
        for (const double y : {-1.0, 1.0})
            for (const double z : {0.0, 2.0})
                EXPECT_NE(framekit::VertexAt(box, {x, y, z}), nullptr);
    // Closed, every face facing away from the middle.
    int faces = 0;
    for (const znFace* f : topo::FacesOf(box)) {
        ASSERT_NE(f->Surface(), nullptr);
        EXPECT_GT(framekit::NormalOf(f) * (framekit::CentroidOf(f) - znVector(0, 0, 1)), 0.5);
        ++faces;
    }
    EXPECT_EQ(faces, 6);
}

TEST_F(PrimitiveTest, SidesThreeToTwelve) {
    for (int n = 3; n <= 12; ++n) {
        SCOPED_TRACE(n);
        const double s = 1.5;
        ASSERT_EQ(Make(s, n), 0);
        znShell* prism = Newest();
        EXPECT_EQ(topo::FacesOf(prism).size(), static_cast<std::size_t>(n + 2));
        EXPECT_EQ(topo::EdgesOf(prism).size(), static_cast<std::size_t>(3 * n));
        const std::vector<znVector> corners = framekit::PositionsOf(prism);
        EXPECT_EQ(corners.size(), static_cast<std::size_t>(2 * n));
        const double r = std::numbers::sqrt2 * s / 2;
        for (const znVector& p : corners) {
            EXPECT_NEAR(std::hypot(p[0], p[1]), r, 1e-9);
            EXPECT_TRUE(std::fabs(p[2]) < 1e-9 || std::fabs(p[2] - s) < 1e-9);
        }
        // Odd polygons start on +y; even ones half a side round from it.
        const double a0 = n % 2 == 1 ? 0.0 : std::numbers::pi / n;
        EXPECT_NE(framekit::VertexAt(prism, {r * std::sin(a0), r * std::cos(a0), 0}), nullptr);
    }
    EXPECT_EQ(topo::CheckInvariants(*Model()), "");
}

TEST_F(PrimitiveTest, TriangleStartsOnPlusY) {
    ASSERT_EQ(Make(2.0, 3), 0);
    EXPECT_NE(framekit::VertexAt(Newest(), {0, std::numbers::sqrt2, 0}), nullptr);
    EXPECT_NE(framekit::VertexAt(Newest(), {0, std::numbers::sqrt2, 2}), nullptr);
}

TEST_F(PrimitiveTest, StandsInTheTemporaryFrame) {
    // A frame on a tilted face of a shell moved off the origin.
    znShell* quad = Build({{{4, 1, 2}, {5, 1, 1}, {4, 5, 0}, {3, 5, 1}}, {{0, 1, 2, 3}}});
    const ktElemList selection{framekit::FaceFacing(quad, znVector(2, 1, 2) * (1.0 / 3))};
    ktMCmdFrame frame;
    frame.Init();
    frame.SetSelection(&selection);
    ASSERT_EQ(frame.Execute(), 0);
    znMatrix T, Tinv;
    frame.GetFrameMatrix(T, Tinv);

    ASSERT_EQ(Make(2.0, 4), 0);
    znShell* prism = Newest();
    ASSERT_NE(prism, quad);
    for (const znVector& p : framekit::PositionsOf(prism)) {
        // In the frame's own coordinates the box is the one made in the world's.
        const znVector local = p * Tinv;
        EXPECT_NEAR(std::fabs(local[0]), 1.0, 1e-9);
        EXPECT_NEAR(std::fabs(local[1]), 1.0, 1e-9);
        EXPECT_TRUE(std::fabs(local[2]) < 1e-9 || std::fabs(local[2] - 2.0) < 1e-9);
    }
    EXPECT_EQ(topo::CheckInvariants(*Model()), "");
}

TEST_F(PrimitiveTest, OneUndoTakesItAwayAndNothingIsPaired) {
    znShell* cube = RoundedCube();
    const std::string before = topo::DumpStructure(*Model());
    const int nodes = cmdkit::NodeCount(Model()->History());
    ASSERT_EQ(Make(1.0, 5), 0);
    znShell* prism = Newest();
    EXPECT_TRUE(cmdkit::PairOf(prism).empty());
    EXPECT_EQ(cmdkit::Shells(Model()).size(), 3u);
    EXPECT_FALSE(cmdkit::AnyLinked(Model()));
    EXPECT_EQ(cmdkit::PairOf(cube).size(), 2u);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes + 1);
    zn_World->HistoryOps()->Undo(Model());
    EXPECT_EQ(topo::DumpStructure(*Model()), before);
}

TEST_F(PrimitiveTest, WithoutAModelOneIsMade) {
    znModel* old = Model();
    zn_World->Euler()->SetCurrentModel(nullptr);
    ASSERT_EQ(Make(1.0, 6), 0);
    ASSERT_NE(Model(), nullptr);
    EXPECT_NE(Model(), old);
    ASSERT_NE(Model()->History(), nullptr);
    EXPECT_EQ(cmdkit::Shells(Model()).size(), 1u);
    EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
    zn_World->HistoryOps()->Undo(Model());
    EXPECT_TRUE(cmdkit::Shells(Model()).empty());
}

TEST_F(PrimitiveTest, BadParametersMakeNothing) {
    const std::string before = topo::DumpModel(*Model());
    const int nodes = cmdkit::NodeCount(Model()->History());
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double size;
        int sides;
    } cases[] = {{1, 2},   {1, 0},   {1, -3},
                 {0, 4},   {-1, 4},  {std::numeric_limits<double>::quiet_NaN(), 4},
                 {inf, 4}, {-inf, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(Make(c.size, c.sides), 4) << c.size << " " << c.sides;
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
}

TEST_F(PrimitiveTest, DefaultsAndDebugText) {
    hcMCmdPrimitive c;
    c.Init();
    ASSERT_EQ(c.Execute(), 0);  // three sides of size 1
    EXPECT_EQ(topo::FacesOf(Newest()).size(), 5u);
    EXPECT_NE(framekit::VertexAt(Newest(), {0, std::numbers::sqrt2 / 2, 1}), nullptr);
    EXPECT_EQ(std::string(c.DebugString()),
              "hcMCmdPrimitive : scene = 0x" + std::string(2 * sizeof(void*), '0'));
}

}  // namespace
