// The drawing's shared pieces: the projection and pick ray of the current viewpoint, pick
// names, the resource manager's fonts, quadric and textures, and the texture image loader
// over the shared BMP reader.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <string>

#include "DrawFixture.h"
#include "GlCallLog.h"
#include "VlBindableNodes.h"
#include "VlDraw.h"
#include "VlOGLControl.h"
#include "VlTraversal.h"

namespace vrmltest {
namespace {

class VlDrawStateTest : public DrawFixture {};

TEST_F(VlDrawStateTest, ProjectionOfTheDefaultViewpoint) {
    float fieldOfView = 0, aspect = 0, nearPlane = 0, farPlane = 0;
    EXPECT_EQ(VlGetProjection(&fieldOfView, &aspect, &nearPlane, &farPlane), 0);
    EXPECT_NEAR(fieldOfView, 45.0f, 1e-4f);
    EXPECT_NEAR(aspect, 4.0f / 3.0f, 1e-4f);
    EXPECT_EQ(nearPlane, 0.5f);
    EXPECT_EQ(farPlane, 10000.0f);

    glViewport(0, 0, 800, 0);
    EXPECT_EQ(VlGetProjection(&fieldOfView, &aspect, &nearPlane, &farPlane), 0);
    EXPECT_EQ(aspect, 1.0f) << "a viewport without height divides nothing";
}

TEST_F(VlDrawStateTest, PickRayThroughTheCentreLooksDownMinusZ) {
    VlVec3f eye, direction;
    EXPECT_EQ(VlViewpoint::GetCurrent()->GetPickRay(&eye, &direction, 400, 300), 0);
    EXPECT_TRUE(Near(eye, VlVec3f(0, 0, 10)));
    EXPECT_TRUE(Near(direction, VlVec3f(0, 0, -1)));
}

// The ray through a pixel must pass through the point the perspective of VlGetProjection
// puts at that pixel, corners included, under a turned and moved viewpoint.
TEST_F(VlDrawStateTest, PickRayMeetsWhatTheProjectionShowsThere) {
    VlViewpoint viewpoint;
    viewpoint.position.SetValue(VlVec3f(1, 2, 3));
    viewpoint.orientation.SetValue(VlRotation(0, 1, 0, 0.5f));
    float fieldOfView = 0, aspect = 0, nearPlane = 0, farPlane = 0;
    VlGetProjection(&fieldOfView, &aspect, &nearPlane, &farPlane);
    GLdouble projection[16], modelview[16];
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fieldOfView, aspect, nearPlane, farPlane);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    const GLint viewport[4] = {0, 0, kWidth, kHeight};
    VlMatrix view;
    viewpoint.GetViewMatrix(&view);
    for (const auto& [x, y] : {std::pair{400, 300}, {0, 0}, {800, 600}, {100, 500}, {799, 1}}) {
        // The eye-space point the projection shows at window (x, y), y from the top.
        GLdouble ex, ey, ez;
        ASSERT_TRUE(gluUnProject(x, kHeight - y, 0.5, modelview, projection, viewport, &ex, &ey, &ez));
        const VlVec3f expected = view.TransformPoint(
            VlVec3f(static_cast<float>(ex / -ez), static_cast<float>(ey / -ez), -1.0f), 0.0f);
        VlVec3f eye, direction;
        viewpoint.GetPickRay(&eye, &direction, x, y);
        EXPECT_TRUE(Near(eye, VlVec3f(1, 2, 3)));
        EXPECT_TRUE(Near(direction, expected, 1e-4f)) << x << ", " << y;
    }
}

// Pick mode 1 names by the current sensor, mode 2 by the top of the path; a negative name
// or another mode pushes nothing.
TEST_F(VlDrawStateTest, PickNamesFollowTheMode) {
    struct Case {
        int mode, sensor, path, push;
        std::vector<std::vector<unsigned>> hits;
    };
    const Case cases[] = {
        {0, 4, 7, -2, {{}}},
        {1, 4, 7, 0, {{4}}},
        {1, -1, 7, -1, {{}}},
        {2, 4, 7, 0, {{7}}},
        {2, 4, -1, -1, {{}}},
        {3, 4, 7, 1, {{}}},
    };
    for (const Case& c : cases) {
        VlTraversal::Reset();
        VlTraversal::SetPickMode(c.mode);
        VlTraversal::SetCurrentSensor(c.sensor);
        if (c.path >= 0) VlTraversal::PushPath(c.path);
        int pushed = 99, popped = 99;
        const auto hits = Select([&] {
            pushed = VlPushPickName();
            glBegin(GL_POINTS);
            glVertex3f(0, 0, 0);
            glEnd();
            popped = VlPopPickName();
        });
        EXPECT_EQ(pushed, c.push) << c.mode;
        EXPECT_EQ(popped, c.push) << c.mode;
        EXPECT_EQ(hits, c.hits) << c.mode;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(VlDrawStateTest, BmpNamesInAnyCase) {
    EXPECT_TRUE(VlIsBmpFileName("a.bmp"));
    EXPECT_TRUE(VlIsBmpFileName("dir.x/A.BMP"));
    EXPECT_TRUE(VlIsBmpFileName("a.png.Bmp"));
    EXPECT_FALSE(VlIsBmpFileName("a.bmp.png"));
    EXPECT_FALSE(VlIsBmpFileName("bmp"));
    EXPECT_FALSE(VlIsBmpFileName("a.bmpx"));
    EXPECT_FALSE(VlIsBmpFileName(nullptr));
}

TEST_F(VlDrawStateTest, TextureImagesComeFromBmpFilesOnly) {
    const std::string good = WriteBmp("vl_good.BMP", 4, 2, 2);
    const std::string short_ = WriteBmp("vl_short.bmp", 4, 2, 50);
    const std::string png = WriteBmp("vl_picture.png", 4, 2, 2);
    int components = 0, isBmp = -1;
    const auto image = VlLoadTextureImage(good.c_str(), &components, &isBmp);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(isBmp, 1);
    EXPECT_EQ(components, 3);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->pixels.size(), 24u);

    isBmp = -1;
    EXPECT_FALSE(VlLoadTextureImage(short_.c_str(), &components, &isBmp).has_value())
        << "a header claiming more rows than the file holds";
    EXPECT_EQ(isBmp, 1);

    isBmp = -1;
    EXPECT_FALSE(VlLoadTextureImage(png.c_str(), &components, &isBmp).has_value());
    EXPECT_EQ(isBmp, 0);
    EXPECT_EQ(VlGetTextureImageLoader(), &VlLoadTextureImage);
}

// Components choose the pixel format, the repeat flags the wrapping; a name made twice is
// recorded twice and deleted once for all.
TEST_F(VlDrawStateTest, TexturesUploadByComponentsAndWrapByFlags) {
    VlOGLControl* control = VlOGLControl::GetCurrent();
    ASSERT_NE(control, nullptr);
    const unsigned char pixels[4 * 4 * 4] = {};
    struct Case {
        int components;
        GLenum format;
    };
    for (const Case& c : {Case{1, GL_LUMINANCE}, {2, GL_LUMINANCE_ALPHA}, {3, GL_RGB}, {4, GL_RGBA}}) {
        GlCallLog log;
        unsigned name = 0;
        EXPECT_EQ(control->CreateTexture(4, 4, c.components, pixels, 0, 1, &name), 0);
        EXPECT_NE(name, 0u);
        const auto uploads = log.Calls("gluBuild2DMipmaps");
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].args[0], c.components);
        EXPECT_EQ(uploads[0].args[3], c.format);
        GLint wrapS = 0, wrapT = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        EXPECT_EQ(wrapS, GL_REPEAT);
        EXPECT_EQ(wrapT, GL_CLAMP);
        control->DeleteTexture(name);
    }
    EXPECT_TRUE(control->GetTextureNames().empty());

    unsigned name = 0;
    control->CreateTexture(4, 4, 3, pixels, 0, 0, &name);
    const unsigned first = name;
    control->CreateTexture(4, 4, 3, pixels, 0, 0, &name);
    EXPECT_EQ(name, first) << "a name given is refilled";
    EXPECT_EQ(control->GetTextureNames(), (std::vector<unsigned>{first, first}));
    control->DeleteTexture(first);
    EXPECT_TRUE(control->GetTextureNames().empty());
    EXPECT_EQ(glIsTexture(first), GL_FALSE);

    unsigned none = 0;
    EXPECT_EQ(control->CreateTexture(0, 0, 3, pixels, 0, 0, &none), 1);
    EXPECT_EQ(control->CreateTexture(4, 4, 3, nullptr, 0, 0, &none), 1);
    EXPECT_EQ(none, 0u);
    EXPECT_TRUE(control->GetTextureNames().empty());
}

TEST_F(VlDrawStateTest, FontsAreBuiltOncePerContextAndEverythingGoesAtShutdown) {
    VlOGLControl control;
    EXPECT_STREQ(control.GetClassName(), "VlOGLControl");
    EXPECT_EQ(control.GetFontListBase(), 1000);
    GlCallLog log;
    EXPECT_TRUE(control.NeedsFonts());
    EXPECT_EQ(control.BuildFonts(), 0);
    EXPECT_FALSE(control.NeedsFonts());
    EXPECT_EQ(control.BuildFonts(), 0);
    const auto lists = log.Calls("glNewList");
    ASSERT_EQ(lists.size(), 256u);
    EXPECT_EQ(lists.front().args[0], 1000);
    EXPECT_EQ(lists.back().args[0], 1255);
    EXPECT_EQ(glIsList(1000 + 'A'), GL_TRUE);

    int token = 0;
    VlOGLControl::SetContextToken(&token);
    EXPECT_TRUE(control.NeedsFonts()) << "another context has no lists yet";
    VlOGLControl::SetContextToken(nullptr);

    EXPECT_TRUE(control.NeedsQuadric());
    EXPECT_EQ(control.CreateQuadric(), 0);
    GLUquadric* quadric = control.GetQuadric();
    EXPECT_EQ(control.CreateQuadric(), 0);
    EXPECT_EQ(control.GetQuadric(), quadric);
    const unsigned char pixels[12] = {};
    unsigned a = 0, b = 0;
    control.CreateTexture(2, 2, 3, pixels, 0, 0, &a);
    control.CreateTexture(2, 2, 3, pixels, 0, 0, &b);

    log.Clear();
    control.Shutdown();
    EXPECT_EQ(log.Count("glDeleteLists"), 1);
    EXPECT_EQ(log.Calls("glDeleteLists")[0].args, (std::vector<double>{1000, 256}));
    EXPECT_EQ(log.Count("gluDeleteQuadric"), 1);
    EXPECT_EQ(log.Count("glDeleteTextures"), 2);
    EXPECT_EQ(glIsList(1000 + 'A'), GL_FALSE);
    EXPECT_EQ(glIsTexture(a), GL_FALSE);
    EXPECT_EQ(glIsTexture(b), GL_FALSE);
    EXPECT_TRUE(control.NeedsFonts());
    EXPECT_TRUE(control.NeedsQuadric());
}

TEST_F(VlDrawStateTest, TheCurrentManagerIsTheProcessOneUnlessSet) {
    EXPECT_EQ(VlOGLControl::GetCurrent(), VlOGLControl::GetProcessInstance());
    VlOGLControl other;
    EXPECT_EQ(VlOGLControl::SetCurrent(&other), VlOGLControl::GetProcessInstance());
    EXPECT_EQ(VlOGLControl::GetCurrent(), &other);
    EXPECT_EQ(VlOGLControl::SetCurrent(nullptr), &other);
    EXPECT_EQ(VlOGLControl::GetCurrent(), nullptr);
    VlResetDrawingState();
    EXPECT_EQ(VlOGLControl::GetCurrent(), VlOGLControl::GetProcessInstance());
}

TEST_F(VlDrawStateTest, EmissiveColourIsRememberedWithAlphaZero) {
    const float* emissive = VlGetEmissiveColor();
    EXPECT_EQ(std::vector<float>(emissive, emissive + 4), (std::vector<float>{0, 0, 0, 0}));
    VlSetEmissiveColor(0.25f, 0.5f, 1.0f);
    emissive = VlGetEmissiveColor();
    EXPECT_EQ(std::vector<float>(emissive, emissive + 4), (std::vector<float>{0.25f, 0.5f, 1.0f, 0}));
    VlResetDrawingState();
    EXPECT_EQ(VlGetEmissiveColor()[0], 0.0f);
}

}  // namespace
}  // namespace vrmltest
