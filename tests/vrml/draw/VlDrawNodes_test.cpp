// The drawing traversal: groups, transforms, switches and levels, shapes and their
// appearance (materials, textures, texture transforms) and the directional light.
#include <GL/gl.h>

#include <cmath>
#include <limits>

#include "DrawFixture.h"
#include "DrawScene.h"
#include "GlCallLog.h"
#include "VlAppearanceNodes.h"
#include "VlDraw.h"
#include "VlGroupNodes.h"
#include "VlOGLControl.h"
#include "VlPropertyNodes.h"
#include "VlTraversal.h"
#include "VrmlTestSupport.h"

namespace vrmltest {
namespace {

class VlDrawNodesTest : public DrawFixture {};

// Holds the probes for the life of a test.
struct Probes {
    VlNodeRef first{new ProbeNode(0)};
    VlNodeRef failing{new ProbeNode(1)};
    VlNodeRef last{new ProbeNode(0)};
    ProbeNode& First() { return static_cast<ProbeNode&>(*first.Get()); }
    ProbeNode& Failing() { return static_cast<ProbeNode&>(*failing.Get()); }
    ProbeNode& Last() { return static_cast<ProbeNode&>(*last.Get()); }
    void Fill(VlGroup& group) {
        group.children.AddValue(first.Get());
        group.children.AddValue(failing.Get());
        group.children.AddValue(last.Get());
        group.children.EndEdit();
    }
};

TEST_F(VlDrawNodesTest, AGroupStopsAtAFailingChildAndATransformSwallowsTheFailure) {
    Probes probes;
    VlNodeRef inner(new VlGroup);
    probes.Fill(static_cast<VlGroup&>(*inner.Get()));
    EXPECT_EQ(inner->ExecTraverse(VlMatrix()), 1);
    EXPECT_EQ(probes.First().draws, 1);
    EXPECT_EQ(probes.Failing().draws, 1);
    EXPECT_EQ(probes.Last().draws, 0);

    struct Case {
        VlGroup* outer;
        int result;
    };
    const Case cases[] = {{new VlTransform, 0}, {new VlGroup, 1}, {new VlAnchor, 0},
                          {new VlCollision, 0}, {new VlInline, 1}};
    for (const Case& c : cases) {
        VlNodeRef hold(c.outer);
        c.outer->children.AddValue(inner.Get());
        c.outer->children.EndEdit();
        EXPECT_EQ(c.outer->ExecTraverse(VlMatrix()), c.result) << c.outer->GetClassName();
    }
    EXPECT_EQ(probes.Last().draws, 0);
}

TEST_F(VlDrawNodesTest, ATransformIssuesItsPartsAndHandsOnTheCombinedMatrix) {
    VlNodeRef probe(new ProbeNode);
    VlNodeRef hold(new VlTransform);
    auto& transform = static_cast<VlTransform&>(*hold.Get());
    transform.translation.SetValue(VlVec3f(1, 2, 3));
    transform.rotation.SetValue(VlRotation(0, 1, 0, 1.5707964f));
    transform.children.AddValue(probe.Get());
    transform.children.EndEdit();
    VlMatrix outer;
    outer.Translate(10, 0, 0);
    GlCallLog log;
    EXPECT_EQ(transform.ExecTraverse(outer), 0);
    const auto rotations = log.Calls("glRotatef");
    ASSERT_FALSE(rotations.empty());
    EXPECT_NEAR(rotations[0].args[0], 90.0, 1e-4);
    EXPECT_EQ(rotations[0].args[2], 1.0);
    EXPECT_EQ(log.Calls("glTranslatef")[0].args, (std::vector<double>{1, 2, 3}));
    const ProbeNode& drawn = static_cast<ProbeNode&>(*probe.Get());
    EXPECT_TRUE(Near(drawn.last.Origin(), VlVec3f(11, 2, 3)));
    EXPECT_TRUE(Near(drawn.last.TransformPoint(VlVec3f(0, 0, 1), 0), VlVec3f(1, 0, 0)));
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1) << "the modelview matrix is popped";
}

// The base drawing of a class without one warns five times in a process, then never.
TEST_F(VlDrawNodesTest, TheBaseWarningPrintsFiveTimes) {
    VlNodeRef coordinate(new VlCoordinate);
    CapturedDiagnostics diagnostics;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(coordinate->ExecTraverse(VlMatrix()), 0);
    std::string expected;
    for (int i = 0; i < 5; ++i)
        expected += "Warning!!  VlNode::ExecTraverse is called.\n   Owner = VlCoordinate\n";
    EXPECT_EQ(diagnostics.Error(), expected);
}

TEST_F(VlDrawNodesTest, SwitchAndLevelDrawTheirChoice) {
    DrawScene scene(
        "Switch { whichChoice -1 choice [ Shape { geometry Box {} } ] }\n"
        "Switch { whichChoice 0 choice [ Shape { geometry Box {} } ] }\n"
        "LOD { range [ 100 ] level [ Shape { geometry Box {} } Shape { geometry Sphere {} } ] }\n");
    ASSERT_EQ(scene.read, 0);
    for (const auto& choice : {std::pair{0, 0}, {1, 12}}) {  // two triangles a face
        VlNode* root = scene.Root(choice.first);
        const auto drawn = Polygons(Feedback([&] { root->ExecTraverse(VlMatrix()); }));
        EXPECT_EQ(static_cast<int>(drawn.size()), choice.second) << choice.first;
    }
    GlCallLog log;
    EXPECT_EQ(scene.Root(2)->ExecTraverse(VlMatrix()), 0);
    EXPECT_EQ(log.Count("gluSphere"), 0) << "the viewpoint at 10 is within the first range";
}

// A group that holds itself, which only code can build, ends at the depth cap with one
// report.
TEST_F(VlDrawNodesTest, AGroupHoldingItselfStopsAtTheDepthCap) {
    VlNodeRef hold(new VlGroup);
    auto& group = static_cast<VlGroup&>(*hold.Get());
    group.children.AddValue(&group);
    group.children.EndEdit();
    CapturedDiagnostics diagnostics;
    EXPECT_EQ(group.ExecTraverse(VlMatrix()), 1);
    EXPECT_EQ(diagnostics.Error(),
              "VlGroup::ExecTraverse\n  Nodes nested deeper than 1000 are not drawn.\n");
    group.children.SetValues(0, nullptr);  // the self reference would never be released
}

// The first pointing sensor of a group is registered with the group and the matrix and
// names the children's drawing in pick mode 1; the name before comes back afterwards.
TEST_F(VlDrawNodesTest, APointingSensorNamesItsGroup) {
    VlNodeRef sensor(new ProbeNode(0, true));
    VlNodeRef second(new ProbeNode(0, true));
    VlNodeRef hold(new VlTransform);
    auto& transform = static_cast<VlTransform&>(*hold.Get());
    transform.translation.SetValue(VlVec3f(0, 5, 0));
    DrawScene shapes("Shape { geometry Box {} }");
    transform.children.AddValue(sensor.Get());
    transform.children.AddValue(second.Get());
    transform.children.AddValue(shapes.Root(0));
    transform.children.EndEdit();
    VlTraversal::SetPickMode(1);
    VlTraversal::SetCurrentSensor(-1);
    const auto hits = Select([&] { transform.ExecTraverse(VlMatrix()); });
    ASSERT_EQ(VlTraversal::GetSensorCount(), 1);
    const VlSensorDescriptor* entry = VlTraversal::GetSensor(0);
    EXPECT_EQ(entry->sensor, sensor.Get());
    EXPECT_EQ(entry->group, &transform);
    EXPECT_TRUE(Near(entry->matrix.Origin(), VlVec3f(0, 5, 0)));
    EXPECT_EQ(VlTraversal::GetCurrentSensor(), -1);
    ASSERT_FALSE(hits.empty());
    // The transform is named before its children register the sensor; the box after.
    for (const auto& stack : hits) EXPECT_EQ(stack, (std::vector<unsigned>{0}));
}

TEST_F(VlDrawNodesTest, MaterialBlendsByTransparencyAndTruncatesShininess) {
    DrawScene scene(
        "Material { transparency 0.25 shininess 0.2 emissiveColor 0.1 0.2 0.3 diffuseColor 1 0.5 0 "
        "ambientIntensity 0.5 }\n"
        "Material { }\n");
    ASSERT_EQ(scene.read, 0);
    GlCallLog log;
    EXPECT_EQ(scene.Root(0)->ExecTraverse(VlMatrix()), 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    ASSERT_EQ(log.Count("glBlendFunc"), 1);
    EXPECT_EQ(log.Calls("glBlendFunc")[0].args, (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    const auto colours = log.Calls("glMaterialfv");
    ASSERT_EQ(colours.size(), 4u);
    for (const GlCall& call : colours) {
        EXPECT_EQ(call.args[0], GL_FRONT_AND_BACK);
        EXPECT_EQ(call.args[5], 0.75);
    }
    EXPECT_EQ(colours[3].args[1], GL_AMBIENT);
    EXPECT_NEAR(colours[3].args[3], 0.25, 1e-6);
    EXPECT_EQ(log.Calls("glMateriali")[0].args[2], 25);
    EXPECT_NEAR(VlGetEmissiveColor()[1], 0.2, 1e-6);
    EXPECT_EQ(VlGetEmissiveColor()[3], 0.0f);

    scene.Root(1)->ExecTraverse(VlMatrix());
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// Shininess that is not a number, or beyond 1, must neither reach an undefined conversion
// nor be refused by GL.
TEST_F(VlDrawNodesTest, ShininessOutsideItsRangeIsClamped) {
    struct Case {
        float shininess;
        int exponent;
    };
    for (const Case& c : {Case{std::numeric_limits<float>::quiet_NaN(), 0}, {1e38f, 128}, {-3, 0}, {1, 128}}) {
        VlNodeRef material(new VlMaterial);
        static_cast<VlMaterial&>(*material.Get()).shininess.SetValue(c.shininess);
        GlCallLog log;
        material->ExecTraverse(VlMatrix());
        EXPECT_EQ(log.Calls("glMateriali")[0].args[2], c.exponent) << c.shininess;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.shininess;
    }
}

std::string TextureScene(const std::string& url, const char* more = "") {
    return "Shape { appearance Appearance { texture DEF T ImageTexture { url \"" + url + "\" " + more +
           " } } geometry Box {} }\n";
}

TEST_F(VlDrawNodesTest, ImageTexturesTakeBmpFilesAndReportUnreadableOnes) {
    const std::string good = WriteBmp("vl_tex.BMP", 4, 4, 4);
    const std::string bad = WriteBmp("vl_bad.bmp", 4, 4, 400);
    const std::string png = WriteBmp("vl_tex.png", 4, 4, 4);
    struct Case {
        std::string url;
        int result;
        bool textured;
        std::string report;
    };
    const Case cases[] = {
        {good, 0, true, ""},
        {png, 0, false, ""},
        {bad, 1, false, "Texture Read Error.\n"},
        {"/nowhere/missing.bmp", 1, false, "Texture Read Error.\n"},
    };
    for (const Case& c : cases) {
        DrawScene scene(TextureScene(c.url));
        ASSERT_EQ(scene.read, 0);
        VlNode* appearance = static_cast<VlShape*>(scene.Root(0))->appearance.GetValue();
        CapturedDiagnostics diagnostics;
        glDisable(GL_TEXTURE_2D);
        EXPECT_EQ(appearance->ExecTraverse(VlMatrix()), c.result) << c.url;
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, c.textured) << c.url;
        EXPECT_EQ(diagnostics.Error(), c.report) << c.url;
        // The shape still draws its geometry, untextured, and passes the failure on.
        CapturedDiagnostics again;
        int result = -1;
        const auto drawn = Polygons(Feedback([&] { result = scene.Draw(); }));
        EXPECT_EQ(drawn.size(), 12u) << c.url;
        EXPECT_EQ(result, c.result) << c.url;
    }
}

TEST_F(VlDrawNodesTest, ATextureIsMadeOnceAndAgainAfterAFieldChange) {
    const std::string file = WriteBmp("vl_once.bmp", 4, 4, 4);
    DrawScene scene(TextureScene(file, "repeatS TRUE repeatT FALSE"));
    ASSERT_EQ(scene.read, 0);
    GlCallLog log;
    scene.Draw();
    scene.Draw();
    EXPECT_EQ(log.Count("gluBuild2DMipmaps"), 1);
    GLint wrapS = 0, wrapT = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(wrapS, GL_REPEAT);
    EXPECT_EQ(wrapT, GL_CLAMP);
    auto* texture = static_cast<VlImageTexture*>(scene.partition.LookUpLabel("T"));
    ASSERT_NE(texture, nullptr);
    const unsigned first = texture->textureName;
    texture->repeatT.SetValue(kVlTrue);
    log.Clear();
    scene.Draw();
    EXPECT_EQ(log.Count("gluBuild2DMipmaps"), 1);
    EXPECT_EQ(log.Calls("glDeleteTextures")[0].args[0], first);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(wrapT, GL_REPEAT);
    EXPECT_EQ(VlOGLControl::GetCurrent()->GetTextureNames().size(), 1u);
}

TEST_F(VlDrawNodesTest, TexturesOfDestroyedNodesGoAtShutdown) {
    const std::string file = WriteBmp("vl_shut.bmp", 2, 2, 2);
    unsigned name = 0;
    {
        DrawScene scene(TextureScene(file));
        scene.Draw();
        name = static_cast<VlImageTexture*>(scene.partition.LookUpLabel("T"))->textureName;
    }
    EXPECT_EQ(glIsTexture(name), GL_TRUE);
    VlOGLControl::GetCurrent()->Shutdown();
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
}

TEST_F(VlDrawNodesTest, PixelTexturesUploadTheirOwnComponentsOrNothing) {
    struct Case {
        const char* image;
        int uploads;
        GLenum format;
    };
    const Case cases[] = {
        {"1 1 1 0x80", 1, GL_LUMINANCE},
        {"1 1 2 0x80FF", 1, GL_LUMINANCE_ALPHA},
        {"2 1 3 0xFF0000 0x00FF00", 1, GL_RGB},
        {"0 0 0", 0, 0},
        {"2 2 3 0xFF0000", 0, 0},  // fewer pixels than its size: read as empty
    };
    for (const Case& c : cases) {
        CapturedDiagnostics diagnostics;
        DrawScene scene(std::string("PixelTexture { image ") + c.image + " }");
        GlCallLog log;
        glDisable(GL_TEXTURE_2D);
        EXPECT_EQ(scene.Root(0)->ExecTraverse(VlMatrix()), 0);
        ASSERT_EQ(log.Count("gluBuild2DMipmaps"), c.uploads) << c.image;
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, c.uploads == 1) << c.image;
        if (c.uploads == 1) {
            EXPECT_EQ(log.Calls("gluBuild2DMipmaps")[0].args[3], c.format);
        }
    }
}

TEST_F(VlDrawNodesTest, TextureTransformSetsTheTextureMatrixAndTheShapeResetsIt) {
    DrawScene scene(
        "Shape { appearance Appearance { textureTransform TextureTransform { translation 0.5 0 "
        "scale 2 2 } } geometry Box {} }");
    ASSERT_EQ(scene.read, 0);
    VlNode* appearance = static_cast<VlShape*>(scene.Root(0))->appearance.GetValue();
    appearance->ExecTraverse(VlMatrix());
    GLfloat texture[16];
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    EXPECT_EQ(texture[0], 2.0f);
    EXPECT_EQ(texture[12], 1.0f) << "scaled, then translated";
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    scene.Draw();
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    EXPECT_EQ(texture[0], 1.0f);
    EXPECT_EQ(texture[12], 0.0f);
}

TEST_F(VlDrawNodesTest, DirectionalLightUsesLightOneAndNormalisesItsDirection) {
    DrawScene scene(
        "DirectionalLight { direction 0 0 -2 color 1 0.5 0 ambientIntensity 0.25 }\n"
        "DirectionalLight { on FALSE }\n");
    ASSERT_EQ(scene.read, 0);
    CapturedDiagnostics diagnostics;
    GlCallLog log;
    EXPECT_EQ(scene.Root(0)->ExecTraverse(VlMatrix()), 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    GLfloat ambient[4], diffuse[4], position[4];
    glGetLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glGetLightfv(GL_LIGHT1, GL_POSITION, position);
    EXPECT_EQ(std::vector<float>(ambient, ambient + 4), (std::vector<float>{0.25f, 0.25f, 0.25f, 1}));
    EXPECT_EQ(std::vector<float>(diffuse, diffuse + 4), (std::vector<float>{1, 0.5f, 0, 1}));
    EXPECT_EQ(std::vector<float>(position, position + 4), (std::vector<float>{0, 0, 1, 0}));
    EXPECT_EQ(diagnostics.Error(),
              "VlDirectionalLight::Traverse()\n  Unnormalized Direction Detected.\n"
              "  Automatically Normalizing.\n");
    const std::size_t reported = diagnostics.Error().size();
    scene.Root(0)->ExecTraverse(VlMatrix());
    EXPECT_EQ(diagnostics.Error().size(), reported) << "reported once: the direction was mended";

    scene.Root(1)->ExecTraverse(VlMatrix());
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
}

}  // namespace
}  // namespace vrmltest
