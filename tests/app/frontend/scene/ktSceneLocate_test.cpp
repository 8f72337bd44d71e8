#include <gtest/gtest.h>

#include <cmath>

#include "ktScene.h"

namespace {

struct Cam {
    double ax, ay, az, d, zoom;
    znVector gaze;
};

const Cam kCams[] = {
    {-30, 0, 0, 10, 1, {0, 0, 0}},
    {45, 30, -60, 8, 0.5, {1, 2, 3}},
    {10, 160, 180, 20, 4, {-2, 0, 1}},
};

void Aim(ktScene& scene, const Cam& c) {
    scene.SetViewport(0, 0, 400, 300);
    scene.SetViewpoint(c.ax, c.ay, c.az, c.d);
    scene.SetGazePoint(c.gaze);
    scene.SetZoom(c.zoom);
}

double Length(const znVector& v) { return std::sqrt(v * v); }

TEST(SceneLocate, ProjectOfGazeIsTheViewportCentre) {
    for (const Cam& c : kCams) {
        ktScene scene;
        Aim(scene, c);
        int x, y;
        EXPECT_EQ(scene.Project(c.gaze, x, y), 0);
        EXPECT_NEAR(x, 200, 1);
        EXPECT_NEAR(y, 150, 1);
    }
}

TEST(SceneLocate, LocateOnPlaneThenProjectGivesThePixelBack) {
    const znVector planes[][2] = {
        {{0, 0, 0}, {0, 0, 1}}, {{1, 1, 1}, {1, 2, 3}}, {{0, -2, 0}, {0, 5, 0}}};
    const int pixels[][2] = {{200, 150}, {10, 20}, {390, 290}, {123, 77}};
    int located = 0;
    for (const Cam& c : kCams) {
        ktScene scene;
        Aim(scene, c);
        for (const auto& pl : planes)
            for (const auto& px : pixels) {
                znVector p;
                if (scene.LocateOnPlane(pl[0], pl[1], px[0], px[1], p) != 0) continue;
                ++located;
                EXPECT_NEAR((p - pl[0]) * pl[1], 0.0, 1e-6);
                int x, y;
                scene.Project(p, x, y);
                EXPECT_NEAR(x, px[0], 1);
                EXPECT_NEAR(y, px[1], 1);
            }
    }
    // Only a plane seen edge-on may refuse; none of these is.
    EXPECT_EQ(located, 3 * 3 * 4);
}

TEST(SceneLocate, EdgeOnPlaneFailsWithThePlanePoint) {
    for (const Cam& c : kCams) {
        ktScene scene;
        Aim(scene, c);
        znVector eye, up;
        scene.GetEyePoint(eye);
        scene.GetUpVector(up);
        // The plane holding the eye's line of sight is seen edge-on at the centre pixel.
        const znVector P = c.gaze + up * 0.5;
        znVector out;
        EXPECT_EQ(scene.LocateOnPlane(P, znVector::Cross(c.gaze - eye, up), 200, 150, out), 75);
        EXPECT_EQ(out[0], P[0]);
        EXPECT_EQ(out[1], P[1]);
        EXPECT_EQ(out[2], P[2]);
    }
}

TEST(SceneLocate, LocateOnLineUsesOnlyTheRow) {
    for (const Cam& c : kCams) {
        ktScene scene;
        Aim(scene, c);
        znVector up;
        scene.GetUpVector(up);
        const znVector P = c.gaze;
        znVector p1, p2;
        ASSERT_EQ(scene.LocateOnLine(P, up, 10, 100, p1), 0);
        ASSERT_EQ(scene.LocateOnLine(P, up, 350, 100, p2), 0);
        EXPECT_NEAR(Length(p1 - p2), 0.0, 1e-9);
        int x, y;
        scene.Project(p1, x, y);
        EXPECT_NEAR(y, 100, 1);
    }
}

TEST(SceneLocate, LineInTheEyeRowPlaneFails) {
    ktScene scene;
    Aim(scene, kCams[1]);
    znVector a, b;
    scene.Unproject(0, 120, a);
    scene.Unproject(400, 120, b);
    znVector out;
    const znVector P(9, 9, 9);
    EXPECT_EQ(scene.LocateOnLine(P, b - a, 50, 120, out), 75);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(out[2], 9);
}

TEST(SceneLocate, ScreenDeltaMeasuresFiftyPixels) {
    for (double zoom : {0.5, 1.0, 4.0}) {
        ktScene scene;
        Aim(scene, {20, -40, 10, 12, zoom, {1, -1, 2}});
        znVector d;
        EXPECT_EQ(scene.ScreenDeltaToModel(znVector(0, 50, 0), d), 0);
        znVector g;
        scene.GetGazePoint(g);
        int x0, y0, x1, y1;
        scene.Project(g, x0, y0);
        scene.Project(g + d, x1, y1);
        EXPECT_NEAR(x1 - x0, 0, 1) << zoom;
        EXPECT_NEAR(y1 - y0, 50, 1) << zoom;
    }
}

TEST(SceneLocate, UnprojectLandsOnTheNearPlane) {
    for (const Cam& c : kCams) {
        ktScene scene;
        Aim(scene, c);
        znVector eye, p;
        scene.GetEyePoint(eye);
        ASSERT_EQ(scene.Unproject(200, 150, p), 0);
        EXPECT_NEAR(Length(p - eye), 0.1, 1e-6);  // the default near distance
        ASSERT_EQ(scene.Unproject(20, 30, p), 0);
        const znVector view = (c.gaze - eye) / Length(c.gaze - eye);
        EXPECT_NEAR((p - eye) * view, 0.1, 1e-6);
    }
}

}  // namespace
