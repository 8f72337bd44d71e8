#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "ModelFixture.h"
#include "ktScene.h"
#include "znAtValues.h"

namespace {

TEST(SceneZoom, ClampsAndRefusals) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double in;
        int status;
        double stored;
    } cases[] = {
        {0.05, 1, 0.1}, {25.0, 1, 10.0}, {0.1, 0, 0.1}, {10.0, 0, 10.0},
        {0.0, 4, 2.5},  {-1.0, 4, 2.5},  {nan, 4, 2.5},
    };
    for (const Case& c : cases) {
        ktScene scene;
        ASSERT_EQ(scene.SetZoom(2.5), 0);
        EXPECT_EQ(scene.SetZoom(c.in), c.status) << c.in;
        double z = 0.0;
        EXPECT_EQ(scene.GetZoom(z), 0);
        EXPECT_EQ(z, c.stored) << c.in;
    }
}

TEST(SceneViewpoint, AnglesFoldOnReadAndDistanceMustNotBeNegative) {
    ktScene scene;
    double ax, ay, az, d;
    ASSERT_EQ(scene.SetViewpoint(370, -200, 540, 10), 0);
    scene.GetViewpoint(ax, ay, az, d);
    EXPECT_DOUBLE_EQ(ax, 10);
    EXPECT_DOUBLE_EQ(ay, 160);
    EXPECT_DOUBLE_EQ(az, 180);
    EXPECT_DOUBLE_EQ(d, 10);

    ASSERT_EQ(scene.SetViewpoint(180, -180, 0, 0), 0);  // a distance of 0 is accepted
    scene.GetViewpoint(ax, ay, az, d);
    EXPECT_EQ(ax, 180);
    EXPECT_EQ(ay, -180);
    EXPECT_EQ(d, 0);

    EXPECT_EQ(scene.SetViewpoint(1, 2, 3, -1), 4);
    scene.GetViewpoint(ax, ay, az, d);
    EXPECT_EQ(ax, 180);
    EXPECT_EQ(d, 0);
}

TEST(SceneViewport, RefusalsLeaveTheStateAsItWas) {
    ktScene scene;
    ASSERT_EQ(scene.SetViewport(1, 2, 300, 200), 0);
    EXPECT_EQ(scene.SetViewport(0, 0, 0, 300), 4);
    EXPECT_EQ(scene.SetViewport(0, 0, 300, -1), 4);
    std::array<int, 4> v;
    scene.GetViewport(v[0], v[1], v[2], v[3]);
    EXPECT_EQ(v, (std::array<int, 4>{1, 2, 300, 200}));

    ASSERT_EQ(scene.SetPerspective(30, 2, 1, 50), 0);
    const double bad[][4] = {{0, 1, 1, 2}, {30, 0, 1, 2}, {30, 1, 3, 2}};
    for (const auto& b : bad) EXPECT_EQ(scene.SetPerspective(b[0], b[1], b[2], b[3]), 4);
    std::array<double, 4> p;
    scene.GetPerspective(p[0], p[1], p[2], p[3]);
    EXPECT_EQ(p, (std::array<double, 4>{30, 2, 1, 50}));
}

// Model-view applied to a point (w = 1) or a direction (w = 0).
znVector Apply(const ktScene::Matrix& m, const znVector& p, double w) {
    znVector out;
    for (int r = 0; r < 3; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r] * w;
    return out;
}

TEST(SceneCamera, ModelViewTakesEyeToOriginAndUpOntoY) {
    struct Cam {
        double ax, ay, az, d;
        znVector gaze;
    } cams[] = {
        {-30, 0, 0, 10, {0, 0, 0}},     {45, 30, -60, 5, {1, 2, 3}}, {370, -200, 540, 2, {-4, 0, 7}},
        {90, 90, 90, 0, {0.5, 0, 0}},  {0, 0, 0, 100, {0, 0, -1}},
    };
    for (const Cam& c : cams) {
        ktScene scene;
        scene.SetViewpoint(c.ax, c.ay, c.az, c.d);
        scene.SetGazePoint(c.gaze);
        znVector eye, up;
        scene.GetEyePoint(eye);
        scene.GetUpVector(up);
        const ktScene::Matrix mv = scene.ModelViewMatrix();
        const znVector e = Apply(mv, eye, 1.0);
        const znVector u = Apply(mv, up, 0.0);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(e[k], 0.0, 1e-9) << c.ax << " " << k;
        EXPECT_NEAR(u[0], 0.0, 1e-12);
        EXPECT_NEAR(u[1], 1.0, 1e-12);
        EXPECT_NEAR(u[2], 0.0, 1e-12);
    }
}

TEST(SceneCamera, ResetKeepsViewportAndPerspective) {
    ktScene scene;
    scene.SetViewport(0, 0, 640, 480);
    scene.SetPerspective(40, 1.5, 0.5, 80);
    scene.SetViewpoint(10, 20, 30, 3);
    scene.SetGazePoint(znVector(1, 1, 1));
    scene.SetZoom(3);
    EXPECT_EQ(scene.ResetCamera(), 0);
    znVector eye, gaze;
    scene.GetEyePoint(eye);
    scene.GetGazePoint(gaze);
    EXPECT_NEAR(std::sqrt(eye * eye), 10.0, 1e-12);
    EXPECT_EQ(gaze[0], 0.0);
    double z, ax, ay, az, d;
    scene.GetZoom(z);
    scene.GetViewpoint(ax, ay, az, d);
    EXPECT_EQ(z, 1.0);
    EXPECT_EQ(ax, -30);
    int x, y, w, h;
    scene.GetViewport(x, y, w, h);
    EXPECT_EQ(w, 640);
    double f, a, n, fa;
    scene.GetPerspective(f, a, n, fa);
    EXPECT_EQ(f, 40);
    EXPECT_EQ(fa, 80);
}

// The depth of a model point under the camera, in GL's normalised range: between -1 and 1
// it lies between the clipping planes.
double Depth(const ktScene& scene, const znVector& p) {
    const ktScene::Matrix m = scene.ProjectionMatrix();
    const znVector e = Apply(scene.ModelViewMatrix(), p, 1.0);
    const double z = m[2] * e[0] + m[6] * e[1] + m[10] * e[2] + m[14];
    const double w = m[3] * e[0] + m[7] * e[1] + m[11] * e[2] + m[15];
    return z / w;
}

// The viewpoint dialog sets any distance up to the model's own: the eye far beyond the far
// plane set, or nearer the gaze than the near one, must still see the gaze and what lies
// half the distance before and behind it.
TEST(SceneCamera, TheGazeAndWhatLiesAboutItStayBetweenTheClippingPlanes) {
    const znVector gaze(3, -2, 5);
    for (const double distance : {0.05, 150.0, 279.39, 1e5}) {
        SCOPED_TRACE(distance);
        ktScene scene;
        scene.SetViewport(0, 0, 400, 300);
        ASSERT_EQ(scene.SetViewpoint(-30, 20, 10, distance), 0);
        scene.SetGazePoint(gaze);
        znVector eye;
        scene.GetEyePoint(eye);
        for (const double along : {-0.5, 0.0, 0.5}) {
            const double z = Depth(scene, gaze + (gaze - eye) * along);
            EXPECT_GT(z, -1.0) << along;
            EXPECT_LT(z, 1.0) << along;
        }
    }
}

TEST(SceneRedraw, ReturnsPreviousFlagAndLaterKindHolds) {
    ktScene scene;
    EXPECT_EQ(scene.RequestRedraw(1, -1), 0);
    EXPECT_EQ(scene.RequestRedraw(1, -2), 1);
    EXPECT_EQ(scene.GetRedrawPending(), 1);
    EXPECT_EQ(scene.GetRedrawKind(), -2);
    EXPECT_EQ(scene.RequestRedraw(0, 1), 1);
    EXPECT_EQ(scene.GetRedrawPending(), 0);
}

TEST(SceneOptions, PlainModeLocksOneFiveAndSix) {
    const int initial[] = {0, 0, 1, 1, 0, 0};
    for (int plain : {0, 1}) {
        for (int type = 1; type <= 6; ++type) {
            ktScene scene;
            scene.SetPlainMode(plain);
            const int want = 1 - initial[type - 1];
            EXPECT_EQ(scene.SetOption(type, want), initial[type - 1]);
            const bool locked = plain == 1 && (type == 1 || type == 5 || type == 6);
            EXPECT_EQ(scene.GetOption(type), locked ? initial[type - 1] : want) << plain << " " << type;
        }
        ktScene scene;
        scene.SetPlainMode(plain);
        EXPECT_EQ(scene.SetOption(7, 1), 0);
        EXPECT_EQ(scene.GetOption(7), 0);
        EXPECT_EQ(scene.SetOption(0, 1), 0);
    }
}

class SceneModel : public ModelFixture {
  protected:
    void SetUp() override {
        ModelFixture::SetUp();
        zn_World->SetCurrentModel(model_);
        scene_.SetViewport(0, 0, 400, 300);
    }
    void TearDown() override {
        zn_World->SetCurrentModel(nullptr);
        ModelFixture::TearDown();
    }
    void SetColor(const char* name, double r, double g, double b) {
        znAtDataPtr value(new znAtReal(name));
        const double v[3] = {r, g, b};
        value->SetValues(v, 3);
        model_->SetAttr(value.Get());
    }
    ktScene scene_;
};

TEST_F(SceneModel, ColoursComeFromTheModelOrTheDefaults) {
    double r, g, b, a;
    EXPECT_EQ(scene_.GetBackColor(r, g, b, a), 0);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(scene_.GetLineColor(r, g, b), 0);
    EXPECT_EQ(r, 0.5);
    EXPECT_EQ(b, 1);

    SetColor("M#BackColor", 0.1, 0.2, 0.3);
    scene_.SetBackColor(0.9, 0.9, 0.9, 0.7);
    EXPECT_EQ(scene_.GetBackColor(r, g, b, a), 1);
    EXPECT_EQ(g, 0.2);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(scene_.GetLineColor(r, g, b), 0);
    SetColor("M#LineColor", 0.4, 0.5, 0.6);
    EXPECT_EQ(scene_.GetLineColor(r, g, b), 1);
    EXPECT_EQ(b, 0.6);

    zn_World->SetCurrentModel(nullptr);
    EXPECT_EQ(scene_.GetBackColor(r, g, b, a), 0);
    EXPECT_EQ(r, 0.9);
    EXPECT_EQ(a, 0.7);
    EXPECT_EQ(scene_.GetLineColor(r, g, b), 0);
    EXPECT_EQ(r, 0.5);
}

TEST_F(SceneModel, FitViewWithoutModelOrVertices) {
    scene_.SetZoom(3);
    zn_World->SetCurrentModel(nullptr);
    EXPECT_EQ(scene_.FitView(), 0);
    double z;
    scene_.GetZoom(z);
    EXPECT_EQ(z, 3);

    zn_World->SetCurrentModel(model_);
    EXPECT_EQ(scene_.FitView(), 0);
    scene_.GetZoom(z);
    EXPECT_EQ(z, 1);  // reset
}

TEST_F(SceneModel, FitViewOnOneVertexCentresAtLargestZoom) {
    build_->Vertex(build_->Shell(), znVector(3, -2, 5));
    EXPECT_EQ(scene_.FitView(), 0);
    znVector g;
    scene_.GetGazePoint(g);
    EXPECT_EQ(g[0], 3);
    EXPECT_EQ(g[1], -2);
    EXPECT_EQ(g[2], 5);
    double z;
    scene_.GetZoom(z);
    EXPECT_EQ(z, 10);
}

TEST_F(SceneModel, FitViewPutsTheFarthestCubeVertexAtNineTenths) {
    znShell* s = build_->Shell();
    for (int i = 0; i < 8; ++i)
        build_->Vertex(s, znVector(i & 1 ? 1 : -1, i & 2 ? 3 : 1, i & 4 ? 1 : -1));
    scene_.SetViewpoint(-30, 20, 0, 10);
    ASSERT_EQ(scene_.FitView(), 0);
    int minX = 1 << 30, maxX = -minX, minY = minX, maxY = -minX;
    for (znVertex* v = s->VertexRing(); v != nullptr; v = v->Next()) {
        int x, y;
        scene_.Project(v->Position(), x, y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const int rx = std::max(std::abs(minX - 200), std::abs(maxX - 200));
    const int ry = std::max(std::abs(minY - 150), std::abs(maxY - 150));
    // Whichever axis is tighter decides: its extent is 0.9 of the half viewport.
    const double r = std::max(rx / 200.0, ry / 150.0);
    EXPECT_NEAR(r, 0.9, 1.0 / 150.0);
}

// Fit on a model it has fitted gives back the camera it gave, to the last bit: the zoom it
// finds owes nothing to the zoom in force. Nine tenths of either half of the viewport is
// no whole pixel, as in most windows.
struct FitCase {
    const char* what;
    znVector lo, hi;     // the model's box, its corners the model's vertices
    double angles[3];
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.what; }

class SceneFitAgain : public SceneModel, public ::testing::WithParamInterface<FitCase> {};

TEST_P(SceneFitAgain, FitsAfterTheFirstChangeNothing) {
    const FitCase& c = GetParam();
    scene_.SetViewport(0, 0, 641, 479);
    znShell* s = build_->Shell();
    for (int i = 0; i < 8; ++i)
        build_->Vertex(s, znVector(i & 1 ? c.hi[0] : c.lo[0], i & 2 ? c.hi[1] : c.lo[1], i & 4 ? c.hi[2] : c.lo[2]));
    scene_.SetViewpoint(c.angles[0], c.angles[1], c.angles[2], 10);
    ASSERT_EQ(scene_.FitView(), 0);
    const auto state = [&] {
        std::array<double, 8> v{};
        scene_.GetViewpoint(v[0], v[1], v[2], v[3]);
        scene_.GetZoom(v[4]);
        znVector g;
        scene_.GetGazePoint(g);
        v[5] = g[0];
        v[6] = g[1];
        v[7] = g[2];
        return v;
    };
    const std::array<double, 8> first = state();
    for (int again = 1; again < 5; ++again) {
        ASSERT_EQ(scene_.FitView(), 0);
        EXPECT_EQ(state(), first) << again;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, SceneFitAgain,
    ::testing::Values(FitCase{"framed from the default distance", {-1, 1, -1}, {1, 3, 1}, {-30, 20, 0}},
                      FitCase{"larger than the default distance", {-40, -4, -10}, {11, 35, 19}, {-30, 0, 0}},
                      FitCase{"a million along x, turned", {1e6, 0, 0}, {1e6 + 2, 1, 0.5}, {-75, 10, 130}},
                      FitCase{"a thousandth across", {0, 0, 0}, {1e-3, 2e-3, 5e-4}, {-30, 0, 45}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::to_string(info.index); });

}  // namespace
