// Camera commands driven as the view drives them (press, drags, release) on the scene's
// CPU camera, without a GL context.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ktScene.h"
#include "ktViewCommand.h"

namespace {

constexpr int kShift = 0x1, kKeyX = 0x4, kKeyY = 0x8, kKeyZ = 0x10;

struct Angles {
    double x, y, z;
};

// The view's press: scene, Init, Start, ButtonDown.
void Press(ktViewCommand& c, ktScene& scene, int x, int y) {
    c.SetScene(&scene);
    c.Init();
    c.Start();
    c.ButtonDown(x, y, 0);
}

Angles Read(const ktScene& scene) {
    Angles a{};
    double d = 0.0;
    scene.GetViewpoint(a.x, a.y, a.z, d);
    return a;
}

// Exactly the point, not merely near it.
void ExpectGaze(const ktScene& scene, const znVector& expected) {
    znVector gaze;
    scene.GetGazePoint(gaze);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(gaze[k], expected[k]) << "coordinate " << k;
}

std::string Hex(const void* p) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, reinterpret_cast<std::uintptr_t>(p), 16).ptr;
    return std::string(buf, end);
}

class ViewCommandTest : public ::testing::Test {
  protected:
    void SetUp() override { scene.SetViewport(0, 0, 400, 300); }
    // Nothing a camera command does asks for the display lists to be rebuilt.
    void TearDown() override { EXPECT_EQ(scene.GetRedrawPending(), 0); }
    ktScene scene;
};

struct Kind {
    const char* name;
    std::function<std::unique_ptr<ktViewCommand>()> make;
    int ready, busy, statusAfterInit;
};

const Kind kKinds[] = {
    {"hmVCmdZoom", [] { return std::make_unique<hmVCmdZoom>(); }, 67, 68, 67},
    {"hmVCmdMove", [] { return std::make_unique<hmVCmdMove>(); }, 65, 66, 65},
    {"hmVCmdRotate", [] { return std::make_unique<hmVCmdRotate>(); }, 63, 64, 5},
};

TEST_F(ViewCommandTest, StatusesAndDragStatesFollowPressAndRelease) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        auto c = k.make();
        EXPECT_EQ(std::string(c->GetName()), "ktViewCommand");
        EXPECT_EQ(c->GetStatus(), k.ready);
        EXPECT_EQ(c->DragState(), 0);
        EXPECT_EQ(std::string(c->DebugString()), std::string(k.name) + " : dragStat = 0, scene = 0");

        c->ButtonUp(0, 0, 0);  // a release before any press leaves the ready text
        c->SetScene(&scene);
        EXPECT_EQ(c->Init(), 0);
        EXPECT_EQ(c->GetStatus(), k.statusAfterInit);
        EXPECT_EQ(c->DragState(), 1);
        EXPECT_EQ(c->Start(), 0);
        EXPECT_EQ(c->ButtonDown(200, 150, 0), 0);
        EXPECT_EQ(c->GetStatus(), k.busy);
        EXPECT_EQ(c->IsDragging(), 1);
        EXPECT_EQ(c->Drag(200, 150, 0), 0);
        EXPECT_EQ(c->GetStatus(), k.busy);
        EXPECT_EQ(c->ButtonUp(200, 150, 0), 0);
        EXPECT_EQ(c->GetStatus(), k.ready);
        // The drag ends at the view's next move without the button, not at the release.
        EXPECT_EQ(c->DragState(), 3);
        EXPECT_EQ(c->IsDragging(), 1);
        EXPECT_EQ(c->Move(1, 1, 0), 0);
        EXPECT_EQ(c->Cancel(), 0);
        EXPECT_EQ(c->IsDragging(), 0);
        EXPECT_EQ(std::string(c->DebugString()),
                  std::string(k.name) + " : dragStat = 5, scene = " + Hex(&scene));
        EXPECT_EQ(c->Finish(), 0);
        EXPECT_EQ(c->DragState(), 4);
    }
}

TEST_F(ViewCommandTest, DragWithoutASceneChangesNothing) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        auto c = k.make();
        c->Init();
        c->ButtonDown(10, 10, 0);
        c->Cancel();
        const int status = c->GetStatus();
        for (int flags : {0, kShift, kKeyX, kKeyY, kKeyZ}) EXPECT_EQ(c->Drag(50, 80, flags), 13);
        EXPECT_EQ(c->GetStatus(), status);
        EXPECT_EQ(c->DragState(), 5);
    }
}

TEST(ViewCommandBaseTest, BaseStates) {
    struct Bare : ktViewCommand {};
    Bare c;
    EXPECT_EQ(c.GetStatus(), 5);
    c.Init();
    c.ButtonDown(1, 1, 0);
    EXPECT_EQ(c.IsDragging(), 1);
    c.ButtonUp(1, 1, 0);
    EXPECT_EQ(c.DragState(), 4);
    EXPECT_EQ(std::string(c.DebugString()), "ktViewCommand : dragStat = 4");
}

TEST_F(ViewCommandTest, ZoomFollowsHorizontalMotionOnly) {
    const struct {
        double start;
        int x, y, flags;
        double zoom;
    } cases[] = {
        {1.0, 300, 150, 0, 2.0},        // 100 px right doubles
        {1.0, 900, 150, 0, 10.0},       // 700 px right: the upper limit
        {1.0, 100, 150, 0, 0.5},        // 100 px left halves
        {1.0, -5000, 150, 0, 0.1},      // far left: the scene's lower limit
        {1.0, 300, -400, kShift, 2.0},  // vertical motion and keys play no part
        {1.7, 200, 150, 0, 1.7},        // back at the press point: the zoom at the press
        {0.3, 250, 10, kKeyZ, 0.3 * std::exp2(0.5)},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(::testing::Message() << t.start << " -> " << t.x);
        scene.SetZoom(t.start);
        hmVCmdZoom c;
        Press(c, scene, 200, 150);
        EXPECT_EQ(c.Drag(t.x + 37, 0, 0), 0);  // an earlier step changes nothing later
        EXPECT_EQ(c.Drag(t.x, t.y, t.flags), 0);
        double z = 0.0;
        scene.GetZoom(z);
        if (t.x == 200)
            EXPECT_EQ(z, t.zoom);
        else
            EXPECT_DOUBLE_EQ(z, t.zoom);
    }
}

struct Camera {
    double ax, ay, az, distance;
    znVector gaze;
};

const Camera kCameras[] = {
    {-30, 0, 0, 10, {0, 0, 0}},
    {45, 30, -60, 8, {1, 2, 3}},
    {10, 160, 180, 20, {-2, 0, 1}},
};

void Aim(ktScene& scene, const Camera& cam) {
    scene.SetViewpoint(cam.ax, cam.ay, cam.az, cam.distance);
    scene.SetGazePoint(cam.gaze);
}

TEST_F(ViewCommandTest, MoveWithShiftOrYGoesAlongTheLineOfSight) {
    for (const Camera& cam : kCameras)
        for (int flags : {kShift, kKeyY}) {
            Aim(scene, cam);
            znVector eye0;
            scene.GetEyePoint(eye0);
            znVector sight = cam.gaze - eye0;
            sight.Normalize();
            hmVCmdMove c;
            Press(c, scene, 200, 150);
            for (int dy : {50, -20}) {
                SCOPED_TRACE(::testing::Message() << "flags " << flags << ", dy " << dy);
                // Sideways motion plays no part.
                EXPECT_EQ(c.Drag(200 + 33, 150 + dy, flags), 0);
                znVector gaze, eye;
                scene.GetGazePoint(gaze);
                scene.GetEyePoint(eye);
                const znVector moved = gaze - cam.gaze;
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(moved[k], sight[k] * dy / 10.0, 1e-12);
                EXPECT_NEAR((eye - gaze).Length(), cam.distance, 1e-9);
            }
        }
}

TEST_F(ViewCommandTest, MoveWithXOrZAloneDoesNothing) {
    Aim(scene, kCameras[1]);
    hmVCmdMove c;
    Press(c, scene, 200, 150);
    for (int flags : {kKeyX, kKeyZ}) {
        EXPECT_EQ(c.Drag(260, 90, flags), 0);
        ExpectGaze(scene, znVector(1, 2, 3));
    }
}

TEST_F(ViewCommandTest, PlainMoveKeepsThePressedPointUnderThePointer) {
    const int press[][2] = {{200, 150}, {37, 260}, {333, 12}};
    const int pointer[][2] = {{250, 170}, {-40, 400}, {399, 0}, {201, 149}};
    for (const Camera& cam : kCameras)
        for (const auto& p : press) {
            SCOPED_TRACE(::testing::Message() << cam.ax << ", press " << p[0] << "," << p[1]);
            Aim(scene, cam);
            znVector eye;
            scene.GetEyePoint(eye);
            // The model point under the press, on the plane through the gaze facing the eye.
            znVector pressed;
            ASSERT_EQ(scene.LocateOnPlane(cam.gaze, eye - cam.gaze, p[0], p[1], pressed), 0);
            hmVCmdMove c;
            Press(c, scene, p[0], p[1]);
            for (const auto& q : pointer) {
                EXPECT_EQ(c.Drag(q[0], q[1], 0), 0);
                int x = 0, y = 0;
                scene.Project(pressed, x, y);
                EXPECT_NEAR(x, q[0], 1);
                EXPECT_NEAR(y, q[1], 1);
            }
            c.Drag(p[0], p[1], 0);
            ExpectGaze(scene, cam.gaze);
        }
}

TEST_F(ViewCommandTest, MoveWithoutALineOfSightStays) {
    // A camera at distance 0 has no line of sight: neither kind of move goes anywhere.
    scene.SetViewpoint(-30, 0, 0, 0);
    scene.SetGazePoint(znVector(1, 2, 3));
    hmVCmdMove c;
    Press(c, scene, 200, 150);
    for (int flags : {0, kShift}) {
        EXPECT_EQ(c.Drag(260, 90, flags), 0);
        ExpectGaze(scene, znVector(1, 2, 3));
    }
}

TEST_F(ViewCommandTest, RotateTurnsADegreeAPixel) {
    const struct {
        const char* what;
        Angles start;
        int dx, dy, flags;
        Angles end;
    } cases[] = {
        {"down and right", {-30, 0, 0}, 20, 30, 0, {0, 0, 20}},
        // Changed angles go back as whole degrees, the others as read.
        {"whole degrees", {-30.6, 10.4, 5.5}, 20, 30, 0, {0, 10.4, 25}},
        {"shift turns Y only", {-30.6, 10.4, 5.5}, 20, 30, kShift, {-30.6, 30, 5.5}},
        {"Y key turns Y only", {12, -170, 1}, -20, 30, kKeyY, {12, 170, 1}},
        {"X key turns X only", {-30, 0.5, 7.5}, 20, 30, kKeyX, {0, 0.5, 7.5}},
        {"Z key turns Z only", {-30, 0.5, 7.5}, 20, 30, kKeyZ, {-30, 0.5, 27}},
        {"X clamped above", {170, 0, 0}, 0, 30, kKeyX, {180, 0, 0}},
        {"X clamped below", {-170, 0, 0}, 5, -400, 0, {-180, 0, 5}},
        {"Z past a turn", {0, 0, 170}, 200, 0, 0, {0, 0, 10}},
        {"Z past a turn backwards", {0, 0, -170}, -200, 0, kKeyZ, {0, 0, -10}},
        {"Y far backwards", {0, -100, 0}, -300, 0, kShift, {0, -40, 0}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        scene.SetViewpoint(t.start.x, t.start.y, t.start.z, 12.5);
        hmVCmdRotate c;
        Press(c, scene, 100, 100);
        EXPECT_EQ(c.Drag(100 + t.dx, 100 + t.dy, t.flags), 0);
        double ax, ay, az, d;
        scene.GetViewpoint(ax, ay, az, d);
        EXPECT_EQ(ax, t.end.x);
        EXPECT_EQ(ay, t.end.y);
        EXPECT_EQ(az, t.end.z);
        EXPECT_EQ(d, 12.5);
    }
}

TEST_F(ViewCommandTest, RotateStepsAddUp) {
    // Each step turns by the motion since the last one, from the camera's own angles.
    scene.SetViewpoint(-30, 0, 0, 10);
    hmVCmdRotate c;
    Press(c, scene, 100, 100);
    c.Drag(110, 115, 0);
    c.Drag(110, 115, kKeyX);
    c.Drag(120, 130, 0);
    Angles a = Read(scene);
    EXPECT_EQ(a.x, 0.0);
    EXPECT_EQ(a.z, 20.0);
    // A key uses only its own coordinate: the other one keeps its last point.
    c.Drag(125, 140, kShift);
    c.Drag(125, 150, kKeyZ);
    a = Read(scene);
    EXPECT_EQ(a.x, 0.0);
    EXPECT_EQ(a.y, 5.0);
    EXPECT_EQ(a.z, 20.0);
    c.Drag(125, 150, 0);
    a = Read(scene);
    EXPECT_EQ(a.x, 20.0);
    EXPECT_EQ(a.z, 20.0);
}

}  // namespace
