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
    void SetUp() override {
        scenekit::SceneDrawTest::SetUp();
        face_.Init();
    }
    // The model as the user sees it before clicking: one painted frame.
    void Paint() {
        scene_.RequestRedraw(1, -1);
        Frame(kAll);
    }
    // Press and release at one point.
    void Release(ktSelectCommand& c, int x, int y) {
        c.SetScene(&scene_);
        c.Start();
        c.ButtonDown(x, y, 0);
        c.ButtonUp(x, y, 0);
    }
    void Click(ktSelectCommand& c, int x, int y) {
        Release(c, x, y);
        const std::optional<ktElemList> hits = c.Pick(1);
        if (hits && !hits->empty())
            c.Toggle(&*hits);
        else
            c.Clear();
    }

    ktSCmdFace face_;
};

// The centre of the window lies over the front face (z = 1) of a cube about the origin.
constexpr int kCentre = scenekit::SceneDrawTest::kSize / 2;

// The one selected element, as a face; null when the selection is not exactly one.
const znFace* OnlyFace(const ktSelectCommand& c) {
    const std::optional<ktElemList> held = c.GetSelection();
    return held && held->size() == 1 ? static_cast<const znFace*>((*held)[0]) : nullptr;
}

double CentreZ(const znFace* face) { return face->OuterLoop()->Center()[2]; }

TEST_F(SelectClickTest, AFaceClickedTwiceIsSelectedThenDeselected) {
    Build(roundtest::Cube());
    Paint();
    Click(face_, kCentre, kCentre);
    const znFace* once = OnlyFace(face_);
    ASSERT_NE(once, nullptr);
    EXPECT_NEAR(CentreZ(once), 1.0, 1e-9);
    EXPECT_EQ(face_.GetStatus(), 29);  // a pick that runs leaves the ready text
    Click(face_, kCentre, kCentre);
    EXPECT_FALSE(face_.GetSelection().has_value());
    EXPECT_EQ(face_.Count(), 0);
}

TEST_F(SelectClickTest, AClickOnEmptySpaceClearsTheSelection) {
    Build(roundtest::Cube());
    Paint();
    Click(face_, kCentre, kCentre);
    ASSERT_EQ(face_.Count(), 1);
    Click(face_, 3, 3);
    EXPECT_FALSE(face_.GetSelection().has_value());
    face_.SelectAll();
    ASSERT_EQ(face_.Count(), 6);
    Click(face_, 3, 3);
    EXPECT_EQ(face_.Count(), 0);
    EXPECT_EQ(face_.IsAll(), 0);
}

TEST_F(SelectClickTest, TheFaceCommandOverARoundedSurfacePicksTheControlFace) {
    znShell* control = RoundedCube();
    Paint();
    Click(face_, kCentre, kCentre);
    const znFace* face = OnlyFace(face_);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->Shell(), control);
    EXPECT_NEAR(CentreZ(face), 1.0, 1e-9);
}

TEST_F(SelectClickTest, PickKeepsTheNearestAndEachShellOnce) {
    // Two cubes one behind the other: the click lies over two faces of each.
    znShell* front = Build(roundtest::Cube());
    znShell* back = Build(roundtest::Moved(roundtest::Cube(), znVector(0, 0, -4)));
    Paint();
    ktSCmdShell shells;
    Release(shells, kCentre, kCentre);
    EXPECT_EQ(shells.Pick(10), (ktElemList{front, back}));
    EXPECT_EQ(shells.Pick(1), (ktElemList{front}));
    EXPECT_EQ(shells.Pick(0), ktElemList{});

    Release(face_, kCentre, kCentre);
    const std::optional<ktElemList> stack = face_.Pick(10);
    ASSERT_TRUE(stack.has_value());
    ASSERT_EQ(stack->size(), 4u);
    const std::optional<ktElemList> nearest = face_.Pick(1);
    ASSERT_TRUE(nearest.has_value());
    EXPECT_EQ(*nearest, ktElemList{(*stack)[0]});
    EXPECT_NEAR(CentreZ(static_cast<const znFace*>((*nearest)[0])), 1.0, 1e-9);
}

}  // namespace
