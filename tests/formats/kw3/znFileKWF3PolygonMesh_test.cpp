// KWF3 polygon shells in the polygon-mesh mode: read light, one face per Faces group
// holding the filled outlines of its faces, with the group's scene settings and, with a
// crease angle, normals smoothed across the whole shell; read as ordinary shells where
// a Face needs a face of its own, with nothing of the light reading left.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "ExchangeDump.h"
#include "FileBytes.h"
#include "Kwf3Kit.h"
#include "Kwf3ShellKit.h"
#include "RemeshMeshes.h"
#include "znAtData.h"
#include "znFace.h"
#include "znFileKWF3.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znSceneAttrModule.h"
#include "znShell.h"

namespace {


// The world's mode bit of polygon-mesh editing; nothing in the program sets it.
constexpr std::uint32_t kPolygonMeshMode = 0x8000;

class KWF3PolygonMeshTest : public kw3kit::Kwf3FileTest {
  protected:
    void SetUp() override {
        kw3kit::Kwf3FileTest::SetUp();
        zn_World->SetMode(kPolygonMeshMode, 1);
    }
    void TearDown() override {
        zn_World->SetMode(kPolygonMeshMode, 0);
        kw3kit::Kwf3FileTest::TearDown();
    }
};

const std::string kTextures = "<Textures><Texture Id=\"wood\" url=\"wood.png\"/></Textures>";

// The Face elements of the hand cube's faces from to to (not included), each with the
// attributes.
std::string Faces(int from, int to, const std::string& attributes = "") {
    const kw3kit::ShellText cube = kw3kit::HandCube();
    std::string out;
    for (int k = from; k < to; ++k)
        out += "<Face ix=\"" + kw3kit::IxText(cube.faces[static_cast<std::size_t>(k)]) + "\" " +
               attributes + "/>";
    return out;
}

// The hand cube's faces in three groups of two, the groups' first children given.
std::string ThreeGroups(const std::string& first = "", const std::string& second = "",
                        const std::string& third = "") {
    return "<Faces>" + first + Faces(0, 2) + "</Faces><Faces>" + second + Faces(2, 4) +
           "</Faces><Faces>" + third + Faces(4, 6) + "</Faces>";
}

std::string CubeDocument(const std::string& children, const std::string& attributes = "",
                         const std::string& before = "") {
    return kw3kit::DocumentText(kTextures + "<Shell Type=\"SS_POLYGON\"" +
                                (attributes.empty() ? "" : " " + attributes) + ">" + before +
                                kw3kit::XyzText(kw3kit::HandCube().points) + children +
                                "</Shell>");
}

// The faces of a shell that hold a mesh.
std::vector<const znFace*> MeshFaces(const znShell* shell) {
    std::vector<const znFace*> out;
    for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if (f->GetAttr("F@PgmPnt")) out.push_back(f);
    }
    return out;
}

// The values of a face attribute as text, in face order over the mesh faces.
std::string Values(const znShell* shell, const char* name) {
    std::string out;
    for (const znFace* f : MeshFaces(shell)) {
        const znAtDataPtr value = f->GetAttr(name);
        out += "|";
        if (!value) continue;
        const auto* v = static_cast<const znVector*>(value->Data());
        for (int i = 0; i < value->Count(); ++i)
            out += " " + kw3kit::Number(v[i][0]) + " " + kw3kit::Number(v[i][1]) + " " +
                   kw3kit::Number(v[i][2]);
    }
    return out;
}

bool IsMeshShell(const znShell* shell) {
    return static_cast<bool>(shell->GetAttr("S@PgmPlm"));
}

// Each Faces group becomes one face, whatever number of Face elements it holds; a group
// of faces without a surface makes none; a shell is read as an ordinary one, with
// nothing of the light reading left, when a Face needs a face of its own.
TEST_F(KWF3PolygonMeshTest, EachGroupBecomesAFaceUnlessAFaceNeedsItsOwn) {
    const std::string uv = "<UV>0 0, 1 0, 1 1, 0 1</UV>";
    const std::string tx = "tx=\"0 1 2 3\"";
    struct Case {
        const char* name;
        std::string text;
        int meshFaces;  // -1: an ordinary shell
    };
    const Case cases[] = {
        {"three groups", CubeDocument(ThreeGroups()), 3},
        {"one group", CubeDocument("<Faces>" + Faces(0, 6) + "</Faces>"), 1},
        {"a group of faces without a surface",
         CubeDocument("<Faces>" + Faces(0, 5) + "</Faces><Faces>" + Faces(5, 6, "NG=\"1\"") +
                      "</Faces>"),
         1},
        {"a named face in the last group",
         CubeDocument("<Faces>" + Faces(0, 5) + "</Faces><Faces>" + Faces(5, 6, "Id=\"top\"") +
                      "</Faces>"),
         -1},
        {"a named face without a surface",
         CubeDocument("<Faces>" + Faces(0, 5) + "</Faces><Faces>" +
                      Faces(5, 6, "NG=\"1\" Id=\"top\"") + "</Faces>"),
         1},
        {"a corner without a coordinate in a textured group",
         CubeDocument(uv + "<Faces><Texture Ref=\"wood\"/>" + Faces(0, 5, tx) +
                      Faces(5, 6, "tx=\"0 1 -1 3\"") + "</Faces>"),
         -1},
        {"a face without tx in a textured group",
         CubeDocument(uv + "<Faces><Texture Ref=\"wood\"/>" + Faces(0, 5, tx) + Faces(5, 6) +
                      "</Faces>"),
         -1},
        {"a tx in a group without a texture",
         CubeDocument(uv + "<Faces>" + Faces(0, 5, tx) + Faces(5, 6, "tx=\"0 1 -1 3\"") +
                      "</Faces>"),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znModel* model = ReadText(c.text);
        ASSERT_EQ(cmdkit::Shells(model).size(), 1u);
        const znShell* shell = model->FirstShell();
        EXPECT_EQ(topo::CheckStructure(*model), "");
        if (c.meshFaces < 0) {
            EXPECT_FALSE(IsMeshShell(shell));
            EXPECT_EQ(remeshkit::CountsOf(shell), (remeshkit::Counts{8, 12, 6}));
            continue;
        }
        EXPECT_TRUE(IsMeshShell(shell));
        EXPECT_EQ(static_cast<int>(MeshFaces(shell).size()), c.meshFaces);
    }
}

// A group's material, texture, transform and projection go to its face; texture
// coordinates go along where the coordinates came before the group, and only then.
TEST_F(KWF3PolygonMeshTest, AGroupsSceneSettingsGoToItsFace) {
    const std::string uv = "<UV>0 0, 1 0, 1 1, 0 1</UV>";
    const std::string textured = "<Texture Ref=\"wood\"/><TextureTransform scale=\"2 2\"/>"
                                 "<TextureProjection prjType=\"sphere\"/>";
    struct Case {
        const char* name;
        std::string text;
        bool coordinates;
    };
    const Case cases[] = {
        {"coordinates before",
         CubeDocument("<Faces>" + textured + Faces(0, 6, "tx=\"0 1 2 3\"") + "</Faces>", "", uv),
         true},
        {"coordinates after",
         CubeDocument("<Faces>" + textured + Faces(0, 6, "tx=\"0 1 2 3\"") + "</Faces>" + uv),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znModel* model = ReadText(c.text);
        const znShell* shell = model->FirstShell();
        ASSERT_TRUE(IsMeshShell(shell));
        ASSERT_EQ(MeshFaces(shell).size(), 1u);
        znFace* face = const_cast<znFace*>(MeshFaces(shell)[0]);
        int each = 0;
        EXPECT_EQ(Scene()->GetTextureIndex(face, &each), 1);
        znMatrix transform;
        Scene()->GetTextureTransform(transform, face, nullptr);
        EXPECT_EQ(transform.Element(0, 0), 2.0);
        znMatrix projection;
        Scene()->GetTextureProjection(projection, face);
        EXPECT_EQ(projection.Kind(), 2);
        EXPECT_EQ(static_cast<bool>(face->GetAttr("F@PgmCrd")), c.coordinates);
    }
}

// With a crease angle the normals are shared across the groups where they meet within
// it: 4 acts as pi; a negative angle as none, each face keeping its filled outlines'
// normals.
TEST_F(KWF3PolygonMeshTest, TheCreaseAngleIsClampedToZeroAndPi) {
    const auto normals = [&](const std::string& attributes) {
        return Values(ReadText(CubeDocument(ThreeGroups(), attributes))->FirstShell(),
                      "F@PgmNrm");
    };
    const std::string none = normals("");
    const std::string pi = normals("creaseAngle=\"3.141592653589793\"");
    EXPECT_NE(none, pi);
    EXPECT_EQ(normals("creaseAngle=\"4.0\""), pi);
    EXPECT_EQ(normals("creaseAngle=\"-1\""), none);
    // A small angle shares nothing across the cube's right angles.
    EXPECT_EQ(normals("creaseAngle=\"0.1\""), none);
}

// Indices that name no point or coordinate are a format error, with the target as it
// was.
TEST_F(KWF3PolygonMeshTest, IndicesOutsideTheListsAreRefused) {
    Build(roundtest::Cube());
    const std::string uv = "<UV>0 0, 1 0, 1 1, 0 1</UV>";
    const std::string texture = "<Texture Ref=\"wood\"/>";
    const std::string cases[] = {
        CubeDocument("<Faces><Face ix=\"0 1 3 9\"/></Faces>"),
        CubeDocument(uv + "<Faces>" + texture + Faces(0, 6, "tx=\"0 1 2 4\"") + "</Faces>"),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const std::string path = File("bad.kw3");
        testfiles::Spit(path, text);
        ExpectReadRefused(Model(), path, typeid(znErrInvFormat));
    }
}

}  // namespace
