// The light glyphs: rays for a directional light, a cone for a spot light, nothing for a
// light that is off, each fading from the light's colour to a quarter of it.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "SceneDrawKit.h"

namespace {

using scenekit::Rgb;

constexpr Rgb kBlack = {0, 0, 0};

// "M#LightN" as the model keeps it: 22 reals.
std::vector<double> LightReals(double enabled, double kind, const znVector& colour, const znVector& position,
                               const znVector& spot = znVector(0, 0, -1), double cutoff = 180) {
    return {enabled, kind,                                   // switch and kind
            0, 0, 0, colour[0], colour[1], colour[2], 1, 1, 1,  // ambient, diffuse, specular
            position[0], position[1], position[2],            // position or direction
            1, 0, 0,                                          // attenuations
            spot[0], spot[1], spot[2], cutoff, 0};
}

class Glyphs : public scenekit::DarkSceneTest {
  public:
    // Whether a pixel within one of the model point shows the colour (lines may land on
    // either side of a pixel border).
    bool Shows(const znVector& p, const Rgb& colour, int tol) const {
        const auto q = At(p);
        return CountNear(q[0] - 1, q[1] - 1, q[0] + 1, q[1] + 1, colour, tol) > 0;
    }
    bool Dark(const znVector& p) const {
        const auto q = At(p);
        return CountNot(q[0], q[1], 1, kBlack) == 0;
    }
    bool AllDark() const { return CountNot(kSize / 2, kSize / 2, kSize / 2, kBlack) == 0; }
};

Rgb Scaled(const znVector& colour, double f) {
    return {static_cast<int>(std::lround(colour[0] * f * 255)), static_cast<int>(std::lround(colour[1] * f * 255)),
            static_cast<int>(std::lround(colour[2] * f * 255))};
}

TEST_F(Glyphs, ADirectionalLightDrawsParallelRaysBrightestOnItsSide) {
    // Zoomed out so that the rays, twice the camera distance long, fit in the view.
    scene_.SetZoom(0.1);
    const znVector colour(1, 0.5, 0);
    struct Case {
        znVector direction;  // towards the light
        znVector across;     // one ray's offset from the origin, seen from +z
    } cases[] = {{{1, 0, 0}, {0, 1, 0}}, {{0, -3, 0}, {1, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction[0]);
        SetModelReals("M#Light2", LightReals(1, 1, colour, c.direction));
        ktLightGlyphDrawable glyphs(&scene_);
        Show(glyphs);
        scenekit::Keep(kSize, kSize, "glyph-rays");
        const znVector along = c.direction * (1 / std::sqrt(c.direction * c.direction));
        // Rays run from 10 units beyond the origin on the light's side (the colour) to 10
        // units on the other (a quarter of it); one unit apart, none through the origin.
        for (double side : {-1.0, 1.0}) {
            const znVector ray = c.across * side;
            EXPECT_TRUE(Shows(ray + along * 9.5, Scaled(colour, 0.25 + 0.75 * 0.975), 6));
            EXPECT_TRUE(Shows(ray, Scaled(colour, 0.625), 6));
            EXPECT_TRUE(Shows(ray - along * 9.5, Scaled(colour, 0.25 + 0.75 * 0.025), 6));
            EXPECT_TRUE(Dark(ray * 0.5));
            EXPECT_TRUE(Dark(ray + along * 12));
            EXPECT_TRUE(Dark(ray - along * 12));
        }
    }
}

TEST_F(Glyphs, ASpotLightDrawsAConeFromItsPosition) {
    scene_.SetZoom(0.2);
    const znVector colour(0, 1, 0);
    const znVector apex(-2, 0, 0);
    // A cutoff of 60 degrees gives a cone of half of it about the spot direction.
    SetModelReals("M#Light1", LightReals(1, 0, colour, apex, znVector(1, 0, 0), 60));
    ktLightGlyphDrawable glyphs(&scene_);
    Show(glyphs);
    scenekit::Keep(kSize, kSize, "glyph-cone");
    const double rad = std::acos(-1.0) / 180;
    for (double side : {-1.0, 1.0}) {
        const auto along = [&](double degrees, double t) {
            return apex + znVector(std::cos(degrees * rad), side * std::sin(degrees * rad), 0) * t;
        };
        // The rim lies 20 units out (twice the camera distance): the colour fades a
        // twentieth of the way from the light's to a quarter of it for each unit.
        EXPECT_TRUE(Shows(along(30, 1), Scaled(colour, 1 - 0.75 / 20), 6));
        EXPECT_TRUE(Shows(along(30, 4), Scaled(colour, 1 - 0.75 * 4 / 20), 6));
        EXPECT_TRUE(Dark(along(55, 3)));
        EXPECT_TRUE(Dark(apex - znVector(1, side, 0)));
    }
}

TEST_F(Glyphs, LightsThatAreOffOrPointNowhereDrawNothing) {
    struct Case {
        const char* what;
        const char* name;
        std::vector<double> reals;
    } cases[] = {
        {"light 3 off", "M#Light3", LightReals(0, 1, znVector(1, 1, 1), znVector(0, 1, 0))},
        {"light 0 is never drawn", "M#Light0", LightReals(1, 0, znVector(1, 1, 1), znVector(0, 0, 0), znVector(1, 0, 0), 90)},
        {"a directional light without a direction", "M#Light4", LightReals(1, 1, znVector(1, 1, 1), znVector(0, 0, 0))},
        {"a spot light without a direction", "M#Light1",
         LightReals(1, 0, znVector(1, 1, 1), znVector(0, 0, 0), znVector(0, 0, 0), 90)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetModelReals(c.name, c.reals);
        ktLightGlyphDrawable glyphs(&scene_);
        Show(glyphs);
        EXPECT_TRUE(AllDark());
        SetModelReals(c.name, LightReals(0, 1, znVector(1, 1, 1), znVector(0, 0, 1)));
    }
    ktLightGlyphDrawable lone(nullptr);
    EXPECT_EQ(lone.Draw(), 0);
}

TEST(LightGlyph, EachLineFadesFromAQuarterOfTheColourToTheColour) {
    ktSceneLight light;
    light.enabled = 1;
    light.diffuse[0] = 0.8;
    light.diffuse[1] = 0.4;
    light.diffuse[2] = 0.2;
    light.position[0] = 0;
    light.position[1] = 0;
    light.position[2] = 2;
    for (int kind : {1, 0}) {
        light.kind = kind;
        const std::vector<ktLightGlyphDrawable::Vertex> lines = ktLightGlyphDrawable::Glyph(light, 6.0);
        ASSERT_EQ(lines.size(), 16u) << kind;
        for (std::size_t i = 0; i < lines.size(); i += 2)
            for (int k = 0; k < 3; ++k) {
                EXPECT_DOUBLE_EQ(lines[i].colour[k], light.diffuse[k] / 4);
                EXPECT_DOUBLE_EQ(lines[i + 1].colour[k], light.diffuse[k]);
            }
        // Rays along -z from z = 3 down to z = -3, ending on the light's side; cone lines
        // end at the light.
        for (std::size_t i = 0; i < lines.size(); i += 2) {
            const znVector& end = lines[i + 1].point;
            if (kind == 1) {
                EXPECT_NEAR(end[2], 3, 1e-12);
                EXPECT_NEAR(lines[i].point[2], -3, 1e-12);
            } else {
                EXPECT_NEAR(std::sqrt((end - znVector(0, 0, 2)) * (end - znVector(0, 0, 2))), 0, 1e-12);
            }
        }
    }
}

// A file may hold any real where the light's switch and kind are kept.
TEST_F(Glyphs, OutOfRangeSwitchAndKindAreHeldAtTheEndsOfTheIntRange) {
    SetModelReals("M#Light1", LightReals(1e300, -1e300, znVector(1, 1, 1), znVector(0, 0, 0), znVector(1, 0, 0), 60));
    ktSceneLight light;
    EXPECT_EQ(scene_.GetLight(1, light), 1);
    EXPECT_EQ(light.enabled, INT_MAX);
    EXPECT_EQ(light.kind, INT_MIN);
    SetModelReals("M#Light1", LightReals(std::nan(""), 2.9, znVector(1, 1, 1), znVector(0, 0, 0)));
    EXPECT_EQ(scene_.GetLight(1, light), 1);
    EXPECT_EQ(light.enabled, 0);
    EXPECT_EQ(light.kind, 2);
    ktLightGlyphDrawable glyphs(&scene_);
    Show(glyphs);
    EXPECT_TRUE(AllDark());
}

}  // namespace
