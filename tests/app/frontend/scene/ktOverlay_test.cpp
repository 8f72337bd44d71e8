// The grid and axes drawables, checked by the pixels they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "SceneDrawKit.h"
#include "znAtValues.h"
#include "znMatrix.h"
#include "znModel.h"

namespace {

using scenekit::Close;
using scenekit::kWhite;
using scenekit::Rgb;

class Overlay : public scenekit::SceneDrawTest {
  public:
    std::vector<Rgb> Pixels() const {
        std::vector<unsigned char> p(static_cast<std::size_t>(kSize) * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        std::vector<Rgb> out;
        for (std::size_t i = 0; i < p.size(); i += 4) out.push_back({p[i], p[i + 1], p[i + 2]});
        return out;
    }
    // Whether the colour lies within a pixel of (x, y): lines on pixel borders may land on
    // either side.
    bool Near(const std::array<int, 2>& p, const Rgb& colour) const {
        return CountNear(p[0] - 1, p[1] - 1, p[0] + 1, p[1] + 1, colour, 2) > 0;
    }
    double AxisLength() const {
        znVector d;
        scene_.ScreenDeltaToModel(znVector(0, 50, 0), d);
        return std::sqrt(d * d);
    }
};

TEST_F(Overlay, GridIsTheInverseOfTheBackground) {
    ktGridDrawable grid(&scene_);
    struct Case {
        std::vector<double> back;
        std::set<int> levels;  // grey levels of the lines
    } cases[] = {{{0, 0, 0}, {178, 229}}, {{1, 1, 1}, {0}}};
    for (const Case& c : cases) {
        SetModelReals("M#BackColor", c.back);
        Frame(0);
        EXPECT_EQ(grid.Draw(), 1);
        const Rgb back = {static_cast<int>(c.back[0] * 255), static_cast<int>(c.back[1] * 255),
                          static_cast<int>(c.back[2] * 255)};
        std::set<int> seen;
        for (const Rgb& p : Pixels()) {
            if (Close(p, back)) continue;
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
            seen.insert(p[0] >= 177 && p[0] <= 180 ? 178 : p[0] >= 228 && p[0] <= 231 ? 229 : p[0]);
        }
        EXPECT_EQ(seen, c.levels);
    }
    ktGridDrawable lone(nullptr);
    EXPECT_EQ(lone.Draw(), 0);
}

TEST_F(Overlay, AxesMeasureFiftyPixelsAtEveryZoom) {
    ktAxesDrawable axes(&scene_);
    for (double zoom : {0.5, 1.0, 4.0}) {
        scene_.SetZoom(zoom);
        Frame(0);
        EXPECT_EQ(axes.Draw(), 1);
        // The Y axis runs straight up the screen from the centre.
        int top = kSize;
        for (int y = 0; y < kSize; ++y)
            if (Close(Pixel(100, y), {0, 255, 0})) top = std::min(top, y);
        EXPECT_NEAR(100 - top, 50, 2) << zoom;
    }
}

TEST_F(Overlay, ArrowsFollowTheTemporaryFrame) {
    ktAxesDrawable axes(&scene_);
    const double L = AxisLength();
    const auto plain = At(znVector(0, L / 2, 0));
    const auto moved = At(znVector(1, L / 2, 0));
    Frame(0);
    axes.Draw();
    EXPECT_TRUE(Near(plain, {0, 255, 0}));
    EXPECT_FALSE(Near(moved, {0, 255, 0}));

    znMatrix frame;
    frame.Element(3, 0) = 1.0;
    znAtDataPtr value(new znAtMatrix("M$Matrix"));
    value->SetValues(&frame, 1);
    InStep([&] { Model()->SetAttr(value.Get(), 0); });
    Frame(0);
    axes.Draw();
    EXPECT_TRUE(Near(plain, {0, 255, 0}));
    EXPECT_TRUE(Near(moved, {0, 255, 0}));
}

TEST(AxesArrow, PointsAlongItsDirection) {
    struct Case {
        znVector dir, tip;
    } cases[] = {
        {{0, 0, 2}, {0, 0, 1}},
        {{0, 0, -3}, {0, 0, -1}},
        {{1, 0, 0}, {1, 0, 0}},
        {{0, -1, 0}, {0, -1, 0}},
        {{1, 1, 1}, {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}},
    };
    const znVector origin(1, 2, 3);
    for (const Case& c : cases) {
        const std::vector<znVector> lines = ktAxesDrawable::Arrow(origin, c.dir, 1.0, 0.25);
        ASSERT_EQ(lines.size(), 10u);
        const znVector base = lines[0] - origin, tip = lines[1] - origin;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(base[k], 0.0, 1e-12);
            EXPECT_NEAR(tip[k], c.tip[k], 1e-12);
        }
        // The head points lie a quarter of the length back, around the shaft.
        for (std::size_t i = 3; i < lines.size(); i += 2) {
            const znVector h = lines[i] - origin;
            EXPECT_NEAR(std::sqrt((h - tip) * (h - tip)), 0.25, 1e-12);
        }
    }
}

class CountingDrawable : public ktSceneDrawable {
  public:
    using ktSceneDrawable::ktSceneDrawable;
    int Draw() override { return ++count, 1; }
    int count = 0;
};

TEST_F(Overlay, DrawablesAreRegisteredOnceAndNotOwned) {
    CountingDrawable a(&scene_), b(&scene_);
    scene_.AddDrawable(&a);
    scene_.AddDrawable(&a);
    scene_.AddDrawable(&b);
    scene_.DrawOverlays();
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 1);
    scene_.RemoveDrawable(&a);
    scene_.DrawOverlays();
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 2);
    scene_.ClearDrawables();
    scene_.DrawOverlays();
    EXPECT_EQ(b.count, 2);
}

}  // namespace
