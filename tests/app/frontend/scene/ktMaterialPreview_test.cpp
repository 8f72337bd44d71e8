// The material preview: its block of spheres, its lights, its texture and a transparent
// material, checked by the pixels it leaves on a black (or blue) background.
#include <gtest/gtest.h>

#include <cmath>

#include "SceneDrawKit.h"

namespace {

using scenekit::Close;
using scenekit::Rgb;

constexpr Rgb kBlack = {0, 0, 0};
constexpr double kStep = 0.9;  // between sphere centres

class Preview : public scenekit::DarkSceneTest {
  public:
    // The pixel over a model point; z 0.4 lies on the front of a sphere centred there.
    Rgb Under(double x, double y, double z = 0.4) const {
        const auto p = At(znVector(x, y, z));
        return Pixel(p[0], p[1]);
    }
    bool Gap(double x, double y) const { return Close(Under(x, y, 0.0), kBlack); }
    // The sphere centres as the viewer sees them: the nearest point of each.
    static std::vector<std::array<double, 2>> Centres() {
        std::vector<std::array<double, 2>> out;
        for (int row = -1; row <= 1; ++row)
            for (int column = -1; column <= 1; ++column) out.push_back({column * kStep, row * kStep});
        return out;
    }
    std::string Bmp(const char* name, int width, int height, const scenekit::Picture& picture) const {
        const std::string file = dir_.File(name);
        scenekit::WriteFile(file, scenekit::Bmp(width, height, false, picture));
        return file;
    }
    // An image whose left half is red and right half blue.
    std::string Halves(const char* name, int width, int height) const {
        return Bmp(name, width, height, [width](int x, int) {
            return x < width / 2 ? std::array<unsigned char, 3>{255, 0, 0} : std::array<unsigned char, 3>{0, 0, 255};
        });
    }
    bool Reddish(const Rgb& p) const { return p[0] > 100 && p[1] < 20 && p[2] < 20; }
    bool Bluish(const Rgb& p) const { return p[2] > 100 && p[0] < 20 && p[1] < 20; }
    bool Grey(const Rgb& p) const { return p[0] > 150 && std::abs(p[0] - p[1]) <= 2 && std::abs(p[0] - p[2]) <= 2; }

    cmdkit::TempDir dir_;
};

TEST_F(Preview, NineLitSpheresWithTheBackgroundBetweenThem) {
    ktMaterialPreviewDrawable preview(&scene_);
    Show(preview);
    scenekit::Keep(kSize, kSize, "preview-plain");
    for (const auto& c : Centres()) EXPECT_TRUE(Grey(Under(c[0], c[1]))) << c[0] << ", " << c[1];
    // The gaps: 0.1 between neighbours, wider on the diagonals, and the frame outside.
    const double half = kStep / 2;
    for (double a : {-half, half}) {
        for (double b : {-kStep, 0.0, kStep}) {
            EXPECT_TRUE(Gap(a, b)) << a << ", " << b;
            EXPECT_TRUE(Gap(b, a)) << b << ", " << a;
        }
        for (double b : {-half, half}) EXPECT_TRUE(Gap(a, b)) << a << ", " << b;
    }
    for (double a : {-1.4, 1.4}) {
        EXPECT_TRUE(Gap(a, 0));
        EXPECT_TRUE(Gap(0, a));
    }
    // The centre sphere faces the headlight: its diffuse 0.8 plus a little ambient.
    EXPECT_NEAR(Under(0, 0)[0], 214, 4);

    ktMaterialPreviewDrawable lone(nullptr);
    Frame(0);
    EXPECT_EQ(lone.Draw(), 0);
    EXPECT_TRUE(Gap(0, 0));
}

TEST_F(Preview, ItsOwnLightsLightTheSpheres) {
    ktSceneLight off;
    ktSceneLight red;
    red.enabled = 1;
    red.kind = 1;
    red.diffuse[1] = red.diffuse[2] = 0.0;
    red.specular[0] = red.specular[1] = red.specular[2] = 0.0;
    red.position[0] = 1.0;  // from +x
    red.position[2] = 0.0;
    struct Case {
        const char* what;
        int index;  // the light set, or -1 for none
        ktSceneLight light;
        bool headlight;
        bool redRight;  // the centre sphere's right side red, its left side dark
    } cases[] = {
        {"the headlight alone", -1, {}, true, false},
        {"the headlight off", 0, off, false, false},
        {"a red light from the right", 1, red, true, true},
        {"light 4 too", 4, red, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ktMaterialPreviewDrawable preview(&scene_);
        if (c.index >= 0) {
            EXPECT_EQ(preview.SetLight(c.index, c.light), 1);
        }
        if (c.redRight) {
            EXPECT_EQ(preview.SetLight(0, off), 1);
        }
        Show(preview);
        const Rgb centre = Under(0, 0), right = Under(0.3, 0), left = Under(-0.3, 0);
        if (c.redRight) {
            EXPECT_TRUE(Reddish(right)) << right[0] << " " << right[1] << " " << right[2];
            EXPECT_LT(left[0], 20);
        } else if (c.headlight) {
            EXPECT_TRUE(Grey(centre));
        } else {
            // The material's ambient under GL's global ambient light alone.
            EXPECT_TRUE(Close(centre, {10, 10, 10}, 3)) << centre[0];
        }
    }
}

TEST_F(Preview, LightsOutsideZeroToFourAndTheHeadlightsParametersAreRefused) {
    ktMaterialPreviewDrawable preview(&scene_);
    ktSceneLight light;
    light.enabled = 1;
    light.kind = 2;
    light.diffuse[0] = 0.25;
    for (int index : {-1, 5, 1000}) EXPECT_EQ(preview.SetLight(index, light), 0) << index;
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(preview.Light(i).enabled, 0);
    // Light 0 is GL's headlight: only its switch is taken.
    light.enabled = 0;
    EXPECT_EQ(preview.SetLight(0, light), 1);
    EXPECT_EQ(preview.Light(0).enabled, 0);
    EXPECT_EQ(preview.Light(0).kind, 1);
    EXPECT_EQ(preview.Light(0).diffuse[0], 1.0);
    light.enabled = 1;
    EXPECT_EQ(preview.SetLight(3, light), 1);
    EXPECT_EQ(preview.Light(3).kind, 2);
    EXPECT_EQ(preview.Light(3).diffuse[0], 0.25);
}

TEST_F(Preview, ATextureColoursTheSpheresAndGoesWithTheDrawable) {
    // The texture repeats every 3.5 model units per 128 texels of its larger side, from the
    // model's origin: its left half lies right of x = 0, its right half left of it. A
    // two-texel-wide image has rows of 6 bytes, which GL must not read on 4-byte rows.
    struct Case {
        int width, height;
    } cases[] = {{128, 128}, {2, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        unsigned name = 0;
        {
            ktMaterialPreviewDrawable preview(&scene_);
            ASSERT_EQ(preview.SetTexture(Halves("halves.bmp", c.width, c.height).c_str()), 1);
            name = preview.TextureName();
            ASSERT_NE(name, 0u);
            EXPECT_FLOAT_EQ(preview.TextureScale(), static_cast<float>(1 / 3.5));
            Show(preview);
            if (c.width == 128) scenekit::Keep(kSize, kSize, "preview-textured");
            for (double y : {-kStep, 0.0, kStep}) {
                EXPECT_TRUE(Bluish(Under(-kStep, y))) << y;
                EXPECT_TRUE(Reddish(Under(kStep, y))) << y;
            }
            EXPECT_TRUE(Gap(kStep / 2, 0));
            // Nothing of the texture stays behind for the next drawing.
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
            GLint bound = -1;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ(bound, 0);
            EXPECT_TRUE(glIsTexture(name));

            // Taken off again: grey spheres, the GL texture gone.
            EXPECT_EQ(preview.SetTexture(nullptr), 1);
            EXPECT_EQ(preview.TextureName(), 0u);
            EXPECT_FALSE(glIsTexture(name));
            Show(preview);
            EXPECT_TRUE(Grey(Under(-kStep, 0)));
            ASSERT_EQ(preview.SetTexture(Halves("again.bmp", c.width, c.height).c_str()), 1);
            name = preview.TextureName();
        }
        EXPECT_FALSE(glIsTexture(name));
    }
}

TEST_F(Preview, TheTextureScaleFollowsTheCroppedSize) {
    struct Case {
        int width, height;
        double texels;  // the larger side after cropping
    } cases[] = {{128, 128, 128}, {130, 70, 128}, {64, 64, 64}, {5, 3, 4}, {1, 1, 1}};
    for (const Case& c : cases) {
        ktMaterialPreviewDrawable preview(&scene_);
        ASSERT_EQ(preview.SetTexture(Halves("any.bmp", c.width, c.height).c_str()), 1) << c.width;
        EXPECT_FLOAT_EQ(preview.TextureScale(), static_cast<float>(128 / c.texels / 3.5)) << c.width;
    }
}

TEST_F(Preview, AFileWithoutAnImageGLCanHoldChangesNothing) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    const std::string good = Halves("good.bmp", 128, 128);
    std::vector<unsigned char> truncated = scenekit::Bmp(8, 8, false, [](int, int) {
        return std::array<unsigned char, 3>{1, 2, 3};
    });
    truncated.resize(truncated.size() / 2);
    scenekit::WriteFile(dir_.File("truncated.bmp"), truncated);
    const std::string bad[] = {
        dir_.File("missing.bmp"),
        dir_.File("truncated.bmp"),
        Bmp("wide.bmp", 2 * largest, 1, [](int, int) { return std::array<unsigned char, 3>{0, 255, 0}; }),
    };
    ktMaterialPreviewDrawable bare(&scene_);
    for (const std::string& file : bad) {
        EXPECT_EQ(bare.SetTexture(file.c_str()), 0) << file;
        EXPECT_EQ(bare.TextureName(), 0u);
    }
    ktMaterialPreviewDrawable preview(&scene_);
    ASSERT_EQ(preview.SetTexture(good.c_str()), 1);
    const unsigned name = preview.TextureName();
    Show(preview);
    const Rgb before = Under(-kStep, 0);
    for (const std::string& file : bad) {
        EXPECT_EQ(preview.SetTexture(file.c_str()), 0) << file;
        EXPECT_EQ(preview.TextureName(), name);
        EXPECT_FLOAT_EQ(preview.TextureScale(), static_cast<float>(1 / 3.5));
        Show(preview);
        EXPECT_EQ(Under(-kStep, 0), before) << file;
    }
}

TEST_F(Preview, ATransparentMaterialBlendsWithTheBackground) {
    scene_.SetBackColor(0, 0, 1, 0);
    ktMaterialPreviewDrawable preview(&scene_);
    ktSceneMaterial m;
    m.diffuse[0] = 0.8;
    m.diffuse[1] = 0.6;
    m.diffuse[2] = 0.0;
    m.further[0] = 7;
    m.further[1] = 9;
    EXPECT_EQ(preview.SetMaterial(m), 1);
    Show(preview);
    const Rgb opaque = Under(0, 0);
    EXPECT_LT(Depth(100, 100), 1.0f);

    m.transparency[0] = m.transparency[1] = m.transparency[2] = 0.5;
    EXPECT_EQ(preview.SetMaterial(m), 1);
    EXPECT_EQ(preview.Material().further[0], 7);
    EXPECT_EQ(preview.Material().further[1], 1);
    Show(preview);
    scenekit::Keep(kSize, kSize, "preview-transparent");
    const Rgb blended = Under(0, 0);
    const Rgb want = {(opaque[0] + 0) / 2, (opaque[1] + 0) / 2, (opaque[2] + 255) / 2};
    EXPECT_TRUE(Close(blended, want, 3)) << blended[0] << " " << blended[1] << " " << blended[2];
    // No depth is written, and blending and depth writes are back as they were.
    EXPECT_EQ(Depth(100, 100), 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(writes, GL_TRUE);
}

}  // namespace
