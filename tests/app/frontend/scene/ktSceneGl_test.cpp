#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "OsMesaSurface.h"
#include "ktScene.h"

// OSMesa keeps allocations of its own for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa\n"; }

namespace {

TEST(SceneContext, NoSurfaceOrAFailingOneIsReported) {
    ktScene scene;
    EXPECT_EQ(scene.MakeCurrent(nullptr), 74);
    FailingSurface failing;
    EXPECT_EQ(scene.SetupPixelFormat(&failing), 0);
    EXPECT_EQ(scene.MakeCurrent(nullptr), 74);
    EXPECT_EQ(scene.MakeCurrent(&failing), 74);
    EXPECT_EQ(scene.SwapBuffers(), 0);
    EXPECT_EQ(scene.ReleaseContext(), 1);
}

struct Cam {
    double ax, ay, az, d, zoom;
    double gaze[3];
};

const Cam kCams[] = {
    {-30, 0, 0, 10, 1, {0, 0, 0}},
    {45, 30, -60, 8, 0.5, {1, 2, 3}},
    {370, -200, 540, 20, 4, {-2, 0, 1}},
};

class SceneGl : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(surface_.Valid());
        ASSERT_EQ(scene_.SetupPixelFormat(&surface_), 1);
        ASSERT_EQ(scene_.MakeCurrent(nullptr), 0);
        scene_.SetViewport(0, 0, 320, 200);
    }
    void TearDown() override { scene_.ReleaseContext(); }

    void Aim(const Cam& c) {
        scene_.SetViewpoint(c.ax, c.ay, c.az, c.d);
        scene_.SetGazePoint(znVector(c.gaze[0], c.gaze[1], c.gaze[2]));
        scene_.SetZoom(c.zoom);
    }

    static void ExpectClose(const double* got, const double* want) {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-6 * std::max(1.0, std::fabs(want[i]))) << i;
    }

    OsMesaSurface surface_{320, 200};
    ktScene scene_;
};

TEST_F(SceneGl, LoadedMatricesEqualTheOnesGlBuilds) {
    for (const Cam& c : kCams) {
        Aim(c);
        double fovy, aspect, n, f;
        scene_.GetPerspective(fovy, aspect, n, f);
        double got[16], want[16];

        ASSERT_EQ(scene_.SetProjection(), 1);
        glGetDoublev(GL_PROJECTION_MATRIX, got);
        glLoadIdentity();
        const double t = std::tan(fovy / 360.0 * M_PI);
        const double h = 2 * n * t / c.zoom, w = h * 320.0 / 200.0;
        glFrustum(-w / 2, w / 2, -h / 2, h / 2, n, f);
        glGetDoublev(GL_PROJECTION_MATRIX, want);
        ExpectClose(got, want);

        ASSERT_EQ(scene_.SetModelView(), 1);
        glGetDoublev(GL_MODELVIEW_MATRIX, got);
        glLoadIdentity();
        glTranslated(0, 0, -c.d);
        glRotated(c.ax, 1, 0, 0);
        glRotated(c.ay, 0, 1, 0);
        glRotated(c.az, 0, 0, 1);
        glTranslated(-c.gaze[0], -c.gaze[1], -c.gaze[2]);
        glGetDoublev(GL_MODELVIEW_MATRIX, want);
        ExpectClose(got, want);
    }
}

TEST_F(SceneGl, ProjectAndUnprojectAgreeWithGlu) {
    const double points[][3] = {{0, 0, 0}, {1, 2, 3}, {-1.5, 0.5, 2}};
    const int pixels[][2] = {{160, 100}, {10, 20}, {300, 190}};
    for (const Cam& c : kCams) {
        Aim(c);
        scene_.SetProjection();
        scene_.SetModelView();
        double mv[16], pr[16];
        GLint vp[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        glGetIntegerv(GL_VIEWPORT, vp);
        for (const auto& p : points) {
            double wx, wy, wz;
            ASSERT_EQ(gluProject(p[0], p[1], p[2], mv, pr, vp, &wx, &wy, &wz), GL_TRUE);
            int x, y;
            scene_.Project(znVector(p[0], p[1], p[2]), x, y);
            EXPECT_NEAR(x, wx, 1);
            EXPECT_NEAR(y, 200 - wy, 1);
        }
        for (const auto& px : pixels) {
            double ox, oy, oz;
            ASSERT_EQ(gluUnProject(px[0], 200 - px[1], 0, mv, pr, vp, &ox, &oy, &oz), GL_TRUE);
            znVector q;
            ASSERT_EQ(scene_.Unproject(px[0], px[1], q), 0);
            // Compared on screen: both must land under the same pixel.
            int x1, y1, x2, y2;
            scene_.Project(q, x1, y1);
            scene_.Project(znVector(ox, oy, oz), x2, y2);
            EXPECT_NEAR(x1, x2, 1);
            EXPECT_NEAR(y1, y2, 1);
            EXPECT_NEAR(std::sqrt((q - znVector(ox, oy, oz)) * (q - znVector(ox, oy, oz))), 0.0, 1e-3);
        }
    }
}

// GL holds its matrices as floats: a gaze far from the origin is loaded relative to the
// scene's origin, with translations of the eye's distance, and the origin is added back in
// double by every screen conversion. Near the origin the origin is 0 and the matrix loaded
// is the camera's own.
TEST_F(SceneGl, AFarGazeIsLoadedRelativeToTheOriginAndConvertedBackInDouble) {
    const Cam cams[] = {
        {-30, 0, 0, 10, 1, {1, 2, 3}},
        {-30, 0, 0, 10, 1, {1e6, 0, 0}},
        {45, 30, -60, 8, 0.5, {512345.25, 4012345.5, 85}},
        {370, -200, 540, 3, 4, {-1e6 + 0.3, 2e6 + 0.7, -3e5 + 0.1}},
    };
    for (const Cam& c : cams) {
        SCOPED_TRACE(c.gaze[0]);
        Aim(c);
        const znVector gaze(c.gaze[0], c.gaze[1], c.gaze[2]);
        const znVector origin = scene_.Origin();
        const bool far = gaze.Length() > 1e3;
        EXPECT_EQ(origin.IsZero(0.0) != 0, !far);
        EXPECT_LE((gaze - origin).Length(), 16 * 2 * c.d);

        ASSERT_EQ(scene_.SetModelView(), 1);
        double got[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, got);
        const ktScene::Matrix local = scene_.LocalModelViewMatrix();
        const ktScene::Matrix camera = scene_.ModelViewMatrix();
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(got[i], local[i], 1e-6 * std::max(1.0, std::fabs(local[i]))) << i;
            if (!far) {
                EXPECT_EQ(local[i], camera[i]) << i;
            }
        }
        for (int i = 12; i < 15; ++i) EXPECT_LT(std::fabs(got[i]), 100 * c.d) << i;
        // The local matrix on a point less the origin is the camera's on the point.
        for (const znVector& d : {znVector(0, 0, 0), znVector(0.5, -0.25, 1), znVector(-3, 2, 0.125)}) {
            const znVector p = gaze + d, q = p - origin;
            for (int r = 0; r < 3; ++r) {
                const double want = camera[r] * p[0] + camera[4 + r] * p[1] + camera[8 + r] * p[2] + camera[12 + r];
                const double have = local[r] * q[0] + local[4 + r] * q[1] + local[8 + r] * q[2] + local[12 + r];
                EXPECT_NEAR(have, want, 1e-8 * std::max(1.0, gaze.Length()));
            }
        }
        // A pixel located on a plane through the gaze projects back onto itself, and the point
        // lies on the plane to the precision of a double there, not of a float.
        const znVector normal(0.2, -0.3, 1.0);
        for (const auto& px : {std::array<int, 2>{160, 100}, {10, 20}, {300, 190}, {123, 77}}) {
            znVector p;
            ASSERT_EQ(scene_.LocateOnPlane(gaze, normal, px[0], px[1], p), 0);
            EXPECT_NEAR((p - gaze) * normal, 0.0, 1e-9 * std::max(1.0, gaze.Length()));
            int x = 0, y = 0;
            scene_.Project(p, x, y);
            EXPECT_NEAR(x, px[0], 1);
            EXPECT_NEAR(y, px[1], 1);
            znVector u;
            ASSERT_EQ(scene_.Unproject(px[0], px[1], u), 0);
            scene_.Project(u, x, y);
            EXPECT_NEAR(x, px[0], 1);
            EXPECT_NEAR(y, px[1], 1);
        }
    }
}

}  // namespace
