// Selection clicks on an off-screen view, with the view's release sequence: ButtonUp,
// Pick (1), then Toggle with a hit or Clear without one.
#include <gtest/gtest.h>

#include "SceneDrawKit.h"
#include "ktSelectCommand.h"
#include "znFace.h"
#include "znLoop.h"
#include "znShell.h"

namespace {

class SelectClickTest : public scenekit::SceneDrawTest {
  protected:
    // The model as the user sees it before clicking: one painted frame.
    void Paint() {
        scene_.RequestRedraw(1, -1);
        Frame(kAll);
    }
    void Click(ktSelectCommand& c, int x, int y) {
        c.SetScene(&scene_);
        c.Start();
        c.ButtonDown(x, y, 0);
        c.ButtonUp(x, y, 0);
        const std::optional<ktElemList> hits = c.Pick(1);
        if (hits && !hits->empty())
            c.Toggle(&*hits);
        else
            c.Clear();
    }
};

// The centre of the window lies over the front face (z = 1) of a cube about the origin.
constexpr int kCentre = scenekit::SceneDrawTest::kSize / 2;

TEST_F(SelectClickTest, AFaceClickedTwiceIsSelectedThenDeselected) {
    Build(roundtest::Cube());
    Paint();
    ktSCmdFace c;
    c.Init();
    Click(c, kCentre, kCentre);
    const std::optional<ktElemList> once = c.GetSelection();
    ASSERT_TRUE(once.has_value());
    ASSERT_EQ(once->size(), 1u);
    EXPECT_NEAR(static_cast<znFace*>((*once)[0])->OuterLoop()->Center()[2], 1.0, 1e-9);
    EXPECT_EQ(c.GetStatus(), 29);  // a pick that runs leaves the ready text
    Click(c, kCentre, kCentre);
    EXPECT_FALSE(c.GetSelection().has_value());
    EXPECT_EQ(c.Count(), 0);
}

TEST_F(SelectClickTest, AClickOnEmptySpaceClearsTheSelection) {
    Build(roundtest::Cube());
    Paint();
    ktSCmdFace c;
    c.Init();
    Click(c, kCentre, kCentre);
    ASSERT_EQ(c.Count(), 1);
    Click(c, 3, 3);
    EXPECT_FALSE(c.GetSelection().has_value());
    c.SelectAll();
    ASSERT_EQ(c.Count(), 6);
    Click(c, 3, 3);
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.IsAll(), 0);
}

TEST_F(SelectClickTest, TheFaceCommandOverARoundedSurfacePicksTheControlFace) {
    znShell* control = RoundedCube();
    Paint();
    ktSCmdFace c;
    c.Init();
    Click(c, kCentre, kCentre);
    const std::optional<ktElemList> picked = c.GetSelection();
    ASSERT_TRUE(picked.has_value());
    ASSERT_EQ(picked->size(), 1u);
    const auto* face = static_cast<const znFace*>((*picked)[0]);
    EXPECT_EQ(face->Shell(), control);
    EXPECT_NEAR(face->OuterLoop()->Center()[2], 1.0, 1e-9);
}

TEST_F(SelectClickTest, PickKeepsTheNearestAndEachShellOnce) {
    // Two cubes one behind the other: the click lies over two faces of each.
    znShell* front = Build(roundtest::Cube());
    znShell* back = Build(roundtest::Moved(roundtest::Cube(), znVector(0, 0, -4)));
    Paint();
    ktSCmdShell shells;
    shells.SetScene(&scene_);
    shells.Init();
    shells.ButtonUp(kCentre, kCentre, 0);
    const std::optional<ktElemList> all = shells.Pick(10);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(*all, (ktElemList{front, back}));
    EXPECT_EQ(shells.Pick(1), (ktElemList{front}));
    EXPECT_EQ(shells.Pick(0), ktElemList{});

    ktSCmdFace faces;
    faces.SetScene(&scene_);
    faces.Init();
    faces.ButtonUp(kCentre, kCentre, 0);
    const std::optional<ktElemList> stack = faces.Pick(10);
    ASSERT_TRUE(stack.has_value());
    ASSERT_EQ(stack->size(), 4u);
    const std::optional<ktElemList> nearest = faces.Pick(1);
    ASSERT_TRUE(nearest.has_value());
    EXPECT_EQ(*nearest, ktElemList{(*stack)[0]});
    EXPECT_NEAR(static_cast<znFace*>((*nearest)[0])->OuterLoop()->Center()[2], 1.0, 1e-9);
}

}  // namespace
