// KWF3 face attributes: references, the each-face flag, texture transforms and
// projections and corner texture coordinates read back onto the faces they belong to
// (with what a Faces group gives its members), the two texture elements written from
// the matrices, and components, which the libraries of this level cannot build: refused
// with everything as it was, unless they name what the shell does not have.
#include <gtest/gtest.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <typeinfo>
#include <vector>

#include "ExchangeDump.h"
#include "FileBytes.h"
#include "Kwf3Kit.h"
#include "Kwf3ShellKit.h"
#include "RemeshMeshes.h"
#include "znAtData.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFileKWF3.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {


class KWF3FaceAttributesTest : public kw3kit::Kwf3FileTest {
  protected:
    // The face at x = 0 of the hand cube read with all its faces in one Faces group that
    // refers to the first texture and has the further children.
    const znFace* TexturedFaceWith(const std::string& children);
};

constexpr double kPi = 3.141592653589793;

// Two materials and two textures, named as the documents below refer to them.
const std::string kTables =
    "<Materials><Material Id=\"red\" diffuseColor=\"1 0 0\"/>"
    "<Material Id=\"blue\" diffuseColor=\"0 0 1\"/></Materials>"
    "<Textures><Texture Id=\"wood\" url=\"wood.png\"/>"
    "<Texture Id=\"stone\" url=\"stone.png\"/></Textures>";

// The faces of the hand cube (Kwf3ShellKit.h) as the Face elements of one group: face k
// with the attributes and children of extra[k], when given.
std::string CubeFaces(const std::vector<std::pair<int, std::string>>& extra, int from = 0,
                      int to = 6) {
    const kw3kit::ShellText cube = kw3kit::HandCube();
    std::string out;
    for (int k = from; k < to; ++k) {
        std::string more;
        for (const auto& [face, text] : extra) {
            if (face == k) more = text;
        }
        const std::string ix = kw3kit::IxText(cube.faces[static_cast<std::size_t>(k)]);
        // Children, when the text has any, go inside.
        const std::size_t close = more.find('>');
        if (close == std::string::npos)
            out += "<Face ix=\"" + ix + "\" " + more + "/>";
        else
            out += "<Face ix=\"" + ix + "\" " + more.substr(0, close) + ">" +
                   more.substr(close + 1) + "</Face>";
    }
    return out;
}

// A document of the tables and the hand cube whose Shell holds the children.
std::string CubeDocument(const std::string& children, const std::string& attributes = "") {
    return kw3kit::DocumentText(kTables + "<Shell Type=\"SS_POLYGON\"" +
                                (attributes.empty() ? "" : " " + attributes) + ">" +
                                kw3kit::XyzText(kw3kit::HandCube().points) + children +
                                "</Shell>");
}

// The face of the shell whose corners average to the point.
znFace* FaceAt(const znShell* shell, const znVector& centre) {
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        const znLoop* loop = f->OuterLoop();
        if (loop == nullptr || loop->FirstHalfEdge() == nullptr) continue;
        znVector sum;
        int n = 0;
        const znHalfEdge* h = loop->FirstHalfEdge();
        do {
            sum = sum + h->Vertex()->Position();
            ++n;
            h = h->Next();
        } while (h != loop->FirstHalfEdge());
        if ((sum / n - centre).IsZero(1e-9)) return f;
    }
    return nullptr;
}

// Faces of the hand cube by their index there: 0 is x = 0, 1 is x = 1.
const znVector kFaceCentres[6] = {{0, 0.5, 0.5}, {1, 0.5, 0.5}, {0.5, 0, 0.5},
                                  {0.5, 1, 0.5}, {0.5, 0.5, 0}, {0.5, 0.5, 1}};

std::string Text(const znVector& v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g %.9g", std::round(v[0] * 1e9) / 1e9 + 0.0,
                  std::round(v[1] * 1e9) / 1e9 + 0.0);
    return text;
}

// A face's texture index and flag, where its transform takes (1, 0.5), and its
// projection's kind and translation.
std::string Mapping(const znFace* face) {
    int each = 0;
    const int index = Scene()->GetTextureIndex(face, &each);
    std::string out = "tex " + std::to_string(index) + (each != 0 ? " each" : "");
    if (face->GetAttr("F@TxtTrs")) {
        znMatrix m;
        znVector centre;
        Scene()->GetTextureTransform(m, face, &centre);
        out += " trs " + Text(znVector(1, 0.5, 0) * m);
    }
    if (face->GetAttr("F@TxtPrj")) {
        znMatrix m;
        Scene()->GetTextureProjection(m, face);
        out += " prj " + std::to_string(m.Kind()) + " at " +
               Text(znVector(m.Element(3, 0), m.Element(3, 1), 0));
    }
    return out;
}

const znFace* KWF3FaceAttributesTest::TexturedFaceWith(const std::string& children) {
    znModel* model = ReadText(CubeDocument("<Faces><Texture Ref=\"wood\"/>" + children +
                                           CubeFaces({}) + "</Faces>"));
    return FaceAt(model->FirstShell(), kFaceCentres[0]);
}

// ---- the textured cube --------------------------------------------------------------------

// A cube with two materials and two textures, coordinates at the corners of the faces
// with the first, one face with a transform of its own and each-face, and two faces with
// a projection: written and read back, the same in every respect a file carries, the
// coordinates as they were read once the read's step has closed.
TEST_F(KWF3FaceAttributesTest, ATexturedCubeComesBackTextured) {
    znShell* cube = Build(roundtest::Cube());
    InStep([&] {
        const int red = Scene()->SetMaterial(
            Model(), znMaterial("red", 0.2, nullptr, nullptr, 0.2, nullptr, 0.0), 0);
        const int blue = Scene()->SetMaterial(
            Model(), znMaterial("blue", 0.3, nullptr, nullptr, 0.2, nullptr, 0.0), 0);
        const int wood = Scene()->SetTexture(Model(), znTexture("wood", 0x100, 0, "wood.png", -1, 1.0), 0);
        const int stone =
            Scene()->SetTexture(Model(), znTexture("stone", 0x100, 0, "stone.png", -1, 1.0), 0);
        std::vector<znFace*> faces;
        for (znFace* f = cube->FaceRing(); f != nullptr; f = f->Next())
            faces.push_back(f);
        ASSERT_EQ(faces.size(), 6u);
        for (std::size_t k = 0; k < 3; ++k) {
            Scene()->SetMaterialIndex(faces[k], red);
            Scene()->SetTextureIndex(faces[k], wood, k == 2 ? 1 : 0);
            const double uv[4][2] = {{0, 0}, {0.25, 0}, {0.25, 0.5}, {0, 0.5}};
            znHalfEdge* h = faces[k]->OuterLoop()->FirstHalfEdge();
            for (const auto& c : uv) {
                Scene()->SetTexCoord(h, znVector(c[0] + 0.25 * static_cast<double>(k), c[1], 0));
                h = h->Next();
            }
        }
        znMatrix own;
        own.Translate(znVector(-0.5, -0.5, 0));
        own.Scale3(2, 2, 1);
        own.Rotate(znVector(0, 0, 1), 0.5);
        own.Translate(znVector(0.5, 0.5, 0));
        own.Translate(znVector(0.25, 0, 0));
        const znVector centre(0.5, 0.5, 0);
        Scene()->SetTextureTransform(faces[2], own, &centre);
        znMatrix sphere;
        sphere.Translate(znVector(1, 2, 3));
        sphere.SetKind(2);
        for (std::size_t k = 3; k < 5; ++k) {
            Scene()->SetMaterialIndex(faces[k], blue);
            Scene()->SetTextureIndex(faces[k], stone, 0);
            Scene()->SetTextureProjection(faces[k], sphere);
        }
        Scene()->SetMaterialIndex(faces[5], blue);
    });
    const std::string before = exchange::Dump(*Model(), exchange::SinglePrecision());
    ASSERT_NE(before.find("F@TxtTrs"), std::string::npos) << before;
    ASSERT_NE(before.find("F@TxtPrj"), std::string::npos) << before;
    ASSERT_NE(before.find("H@TxtCrd"), std::string::npos) << before;
    const std::string text = WriteText(Model());
    EXPECT_TRUE(kw3kit::ShellIdsOf(text).has_value()) << text;
    EXPECT_EQ(kw3kit::ElementAttributes(text, u"TextureTransform").size(), 1u) << text;
    EXPECT_EQ(kw3kit::ElementAttributes(text, u"TextureProjection"),
              std::vector<std::string>{"prjType=\"sphere\" translation=\"1 2 3\""});
    znModel* read = ReadText(text);
    EXPECT_EQ(exchange::Dump(*read, exchange::SinglePrecision()), before) << text;
    EXPECT_EQ(topo::CheckStructure(*read), "");
    // Written again and read, still the same.
    EXPECT_EQ(exchange::Dump(*ReadText(WriteText(read)), exchange::SinglePrecision()), before);
}

// ---- what a group gives its faces ---------------------------------------------------------

// A Face takes its group's references and texture settings where it has none of its own;
// a transform or projection goes only to a face with a texture; each-face only marks a
// texture.
TEST_F(KWF3FaceAttributesTest, AFaceInheritsFromItsGroupWhatItDoesNotSay) {
    const std::string groupTransform = "<TextureTransform scale=\"2 2\"/>";
    const std::string groupProjection = "<TextureProjection prjType=\"plane\" translation=\"1 0 0\"/>";
    struct Case {
        const char* name;
        std::string group;  // children of the Faces element
        std::string face;   // attributes and children of the face at x = 0
        std::string expected;
    };
    const Case cases[] = {
        {"no texture: neither transform nor projection", groupTransform + groupProjection, "",
         "tex 0"},
        {"the group's texture brings its transform and projection",
         "<Texture Ref=\"wood\"/>" + groupTransform + groupProjection, "",
         "tex 1 trs 2 1 prj 1 at 1 0"},
        {"the face's texture brings the group's transform",
         groupTransform, "><Texture Ref=\"stone\"/>", "tex 2 trs 2 1"},
        {"a face's own transform wins over its group's",
         "<Texture Ref=\"wood\"/>" + groupTransform,
         "><TextureTransform translation=\"0.5 0\"/>", "tex 1 trs 1.5 0.5"},
        {"an identity transform of its own is none", "<Texture Ref=\"wood\"/>" + groupTransform,
         "><TextureTransform/>", "tex 1 trs 2 1"},
        {"a face's own projection wins", "<Texture Ref=\"wood\"/>" + groupProjection,
         "><TextureProjection prjType=\"cylinder\"/>", "tex 1 prj 3 at 0 0"},
        {"eachFace 1 with a texture", "<Texture Ref=\"wood\"/>", "eachFace=\"1\"", "tex 1 each"},
        {"eachFace 1 without a texture", "", "eachFace=\"1\"", "tex 0"},
        {"eachFace 0", "<Texture Ref=\"wood\"/>", "eachFace=\"0\"", "tex 1"},
        {"the face's own texture over the group's", "<Texture Ref=\"wood\"/>",
         "><Texture Ref=\"stone\"/>", "tex 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znModel* model =
            ReadText(CubeDocument("<Faces>" + c.group + CubeFaces({{0, c.face}}) + "</Faces>"));
        const znFace* face = FaceAt(model->FirstShell(), kFaceCentres[0]);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(Mapping(face), c.expected);
    }
}

// Materials and links of a group reach its faces; a face's own wins.
TEST_F(KWF3FaceAttributesTest, FacesTakeTheirGroupsMaterial) {
    znModel* model = ReadText(CubeDocument(
        "<Faces><Material Ref=\"red\"/>" + CubeFaces({{0, "><Material Ref=\"blue\"/>"}}) +
        "</Faces>"));
    const znShell* shell = model->FirstShell();
    EXPECT_EQ(Scene()->GetMaterialIndex(FaceAt(shell, kFaceCentres[0])), 2);
    EXPECT_EQ(Scene()->GetMaterialIndex(FaceAt(shell, kFaceCentres[1])), 1);
}

// ---- corners ------------------------------------------------------------------------------

// The coordinate value of the corner of the face at the vertex at the position; null for
// none.
const znAtData* CornerValue(const znFace* face, const znVector& at) {
    const znHalfEdge* first = face->OuterLoop()->FirstHalfEdge();
    const znHalfEdge* h = first;
    do {
        if ((h->Vertex()->Position() - at).IsZero(1e-9)) return h->GetAttr("H@TxtCrd").Get();
        h = h->Next();
    } while (h != first);
    return nullptr;
}

// The coordinate as the file gave it; "-" for a corner without one from the file (the
// repair may have fitted one).
std::string CornerText(const znAtData* value) {
    if (value == nullptr) return "-";
    const auto* v = static_cast<const znVector*>(value->Data());
    return (*v)[2] == 0.0 ? Text(*v) : "-";
}

// Corners take the UV entries their tx names: corners naming one entry share one value,
// -1 leaves a corner without one, positions past the shorter of ix and tx count for
// nothing.
TEST_F(KWF3FaceAttributesTest, CornersTakeTheirUVEntries) {
    const std::string uv = "<UV>0 0, 1 0, 1 1, 0 1</UV>";
    // The face at x = 0 runs through the corners 0 1 3 2: (0,0,0) (0,0,1) (0,1,1) (0,1,0).
    const znVector corners[4] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}};
    struct Case {
        const char* name;
        std::string tx;
        std::vector<std::string> expected;  // by corner
        bool firstTwoShare = false;
    };
    const Case cases[] = {
        {"one entry each", "tx=\"0 1 2 3\"", {"0 0", "1 0", "1 1", "0 1"}},
        {"two corners, one entry", "tx=\"0 0 2 3\"", {"0 0", "0 0", "1 1", "0 1"}, true},
        {"a corner without", "tx=\"0 -1 2 3\"", {"0 0", "-", "1 1", "0 1"}},
        {"tx longer than ix", "tx=\"0 1 2 3 3 3\"", {"0 0", "1 0", "1 1", "0 1"}},
        {"tx shorter than ix", "tx=\"3 2\"", {"0 1", "1 1", "-", "-"}},
        {"no tx", "", {"-", "-", "-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The face alone has the texture: the repair at the step's close leaves the
        // corners the file gives as they are, and fills only the others.
        znModel* model = ReadText(CubeDocument(uv + "<Faces><Texture Ref=\"wood\"/>" +
                                               CubeFaces({{0, c.tx}}, 0, 1) + "</Faces><Faces>" +
                                               CubeFaces({}, 1, 6) + "</Faces>"));
        const znFace* face = FaceAt(model->FirstShell(), kFaceCentres[0]);
        ASSERT_NE(face, nullptr);
        std::vector<std::string> read;
        for (const znVector& at : corners)
            read.push_back(CornerText(CornerValue(face, at)));
        EXPECT_EQ(read, c.expected);
        if (c.firstTwoShare) {
            EXPECT_EQ(CornerValue(face, corners[0]), CornerValue(face, corners[1]));
        }
        // The corners of the neighbours at those vertices are the neighbours' own.
        EXPECT_EQ(CornerValue(FaceAt(model->FirstShell(), kFaceCentres[2]), corners[0]),
                  nullptr);
    }
}

// A face with a hole has tx entries for the corners of both loops, -1 between them as
// in ix: every corner of both loops takes its entry, and the face comes back the same
// once written and read again.
TEST_F(KWF3FaceAttributesTest, TheCornersOfAHoleTakeTheirEntries) {
    const kw3kit::ShellText frame = kw3kit::HandFrame();
    // The top, 8 9 10 11 around 12 15 14 13, textured alone.
    std::string faces = "<Faces><Texture Ref=\"wood\"/><Face ix=\"" +
                        kw3kit::IxText(frame.faces[0]) + "\" tx=\"0 1 2 3 -1 4 5 6 7\"/></Faces><Faces>";
    for (std::size_t k = 1; k < frame.faces.size(); ++k)
        faces += "<Face ix=\"" + kw3kit::IxText(frame.faces[k]) + "\"/>";
    faces += "</Faces>";
    const std::string text = kw3kit::DocumentText(
        kTables + "<Shell Type=\"SS_POLYGON\">" + kw3kit::XyzText(frame.points) +
        "<UV>0 0, 3 0, 3 3, 0 3, 1 1, 1 2, 2 2, 2 1</UV>" + faces + "</Shell>");
    znModel* model = ReadText(text);
    std::vector<std::string> corners;
    for (const znFace* f = model->FirstShell()->FaceRing(); f != nullptr; f = f->Next()) {
        if (Scene()->GetTextureIndex(f, nullptr) == 0) continue;
        for (const znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
            const znHalfEdge* h = l->FirstHalfEdge();
            do {
                // The top lies at z = 1; its coordinates repeat its x and y.
                const std::string at = Text(h->Vertex()->Position());
                const std::string got = CornerText(h->GetAttr("H@TxtCrd").Get());
                corners.push_back(got == at ? at : at + " got " + got);
                h = h->Next();
            } while (h != l->FirstHalfEdge());
        }
    }
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::vector<std::string>{"0 0", "0 3", "1 1", "1 2", "2 1", "2 2", "3 0",
                                                 "3 3"}));
    const std::string before = exchange::Dump(*model, exchange::SinglePrecision());
    EXPECT_EQ(exchange::Dump(*ReadText(WriteText(model)), exchange::SinglePrecision()), before);
}

// A Face with NG is passed over by the attribute pass: its Id names nothing, its
// references reach no face.
TEST_F(KWF3FaceAttributesTest, AFaceWithoutASurfaceTakesNothing) {
    znModel* model = ReadText(CubeDocument(
        "<Faces>" + CubeFaces({{5, "NG=\"1\" Id=\"top\"><Material Ref=\"red\"/>"}}) +
        "</Faces>"));
    for (const znFace* f = model->FirstShell()->FaceRing(); f != nullptr; f = f->Next()) {
        EXPECT_EQ(Scene()->GetUserID(f), nullptr);
        EXPECT_EQ(Scene()->GetMaterialIndex(f), 0);
    }
}

// ---- TextureTransform and TextureProjection -----------------------------------------------

// TextureTransform scales and turns about its centre, then moves; written back it
// says the same in the fewest attributes, a turn as a signed angle.
TEST_F(KWF3FaceAttributesTest, TextureTransformsReadAndWriteBack) {
    struct Case {
        const char* name;
        std::string element;
        std::string mapping;
        std::vector<std::string> written;
        // A single-precision file keeps six digits of an angle that is no round number.
        double backTolerance = 1e-9;
    };
    char rounded[32];
    znKWF3::FormatDouble(rounded, 4.0 - 2 * kPi, false);
    const Case cases[] = {
        {"scaled about a centre", "<TextureTransform center=\"0.5 0.5\" scale=\"2 2\"/>",
         "tex 1 trs 1.5 0.5", {"center=\"0.5 0.5\" scale=\"2 2\""}},
        {"a negative turn", "<TextureTransform rotation=\"-0.5\"/>",
         "tex 1 trs " + Text(znVector(std::cos(-0.5) - 0.5 * std::sin(-0.5),
                                     std::sin(-0.5) + 0.5 * std::cos(-0.5), 0)),
         {"rotation=\"-0.5\""}},
        {"a turn past pi", "<TextureTransform rotation=\"4\"/>",
         "tex 1 trs " + Text(znVector(std::cos(4.0) - 0.5 * std::sin(4.0),
                                     std::sin(4.0) + 0.5 * std::cos(4.0), 0)),
         {"rotation=\"" + std::string(rounded) + "\""},
         1e-5},
        {"moved", "<TextureTransform translation=\"0.25 -1\"/>", "tex 1 trs 1.25 -0.5",
         {"translation=\"0.25 -1\""}},
        {"the identity about no centre", "<TextureTransform scale=\"1 1\" center=\"0 0\"/>",
         "tex 1", {}},
        {"the identity about a centre", "<TextureTransform center=\"0.5 0\"/>",
         "tex 1 trs 1 0.5", {"center=\"0.5 0\""}},
        {"a scale too small to split", "<TextureTransform scale=\"0.0005 0.0005\"/>",
         "tex 1 trs 0.0005 0.00025", {"scale=\"0.0005 0.0005\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const znFace* face = TexturedFaceWith(c.element);
        ASSERT_NE(face, nullptr);
        znModel* model = face->Shell()->Model();
        EXPECT_EQ(Mapping(face), c.mapping);
        const std::string text = WriteText(model);
        EXPECT_EQ(kw3kit::ElementAttributes(text, u"TextureTransform"), c.written);
        // Read back, the same transform as far as the text keeps it.
        znModel* again = ReadText(text);
        znMatrix first;
        znMatrix second;
        Scene()->GetTextureTransform(first, face, nullptr);
        Scene()->GetTextureTransform(second, FaceAt(again->FirstShell(), kFaceCentres[0]),
                                    nullptr);
        EXPECT_TRUE(first.IsEqual(second, c.backTolerance)) << text;
    }
}

// A TextureProjection's prjType names the kind, case by case; written back, an identity
// projection says its kind alone, and a kind without a name says none.
TEST_F(KWF3FaceAttributesTest, TextureProjectionsReadAndWriteBack) {
    struct Case {
        const char* name;
        std::string element;
        std::string mapping;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"a sphere at the origin", "<TextureProjection prjType=\"sphere\"/>",
         "tex 1 prj 2 at 0 0", {"prjType=\"sphere\""}},
        {"a plane in another case", "<TextureProjection prjType=\"Plane\"/>", "tex 1", {}},
        {"a moved sphere", "<TextureProjection prjType=\"sphere\" translation=\"0 2 0\"/>",
         "tex 1 prj 2 at 0 2", {"prjType=\"sphere\" translation=\"0 2 0\""}},
        {"a cylinder", "<TextureProjection prjType=\"cylinder\"/>", "tex 1 prj 3 at 0 0",
         {"prjType=\"cylinder\""}},
        {"a matrix keeps the kind",
         "<TextureProjection prjType=\"plane\" matrix=\"1 0 0, 0 1 0, 0 0 1, 4 0 0\"/>",
         "tex 1 prj 1 at 4 0", {"prjType=\"plane\" translation=\"4 0 0\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const znFace* face = TexturedFaceWith(c.element);
        ASSERT_NE(face, nullptr);
        znModel* model = face->Shell()->Model();
        EXPECT_EQ(Mapping(face), c.mapping);
        EXPECT_EQ(kw3kit::ElementAttributes(WriteText(model), u"TextureProjection"), c.written);
    }
}

// A projection of a kind no name stands for is written with its matrix and no prjType.
TEST_F(KWF3FaceAttributesTest, AProjectionOfAnUnnamedKindIsWrittenWithoutAType) {
    znShell* cube = Build(roundtest::Cube());
    InStep([&] {
        const int wood =
            Scene()->SetTexture(Model(), znTexture("wood", 0x100, 0, "wood.png", -1, 1.0), 0);
        Scene()->SetTextureIndex(cube->FaceRing(), wood, 0);
        znMatrix m;
        m.Translate(znVector(0, 0, 5));
        m.SetKind(7);
        Scene()->SetTextureProjection(cube->FaceRing(), m);
    });
    EXPECT_EQ(kw3kit::ElementAttributes(WriteText(Model()), u"TextureProjection"),
              std::vector<std::string>{"translation=\"0 0 5\""});
}

// ---- components ---------------------------------------------------------------------------

// A component the libraries of this level cannot build ends the read with everything as
// it was; one that names what the shell does not have is a format error whatever the
// library; one without points on a face whose surface is the kernel's own adds nothing.
// The rest of the bad input reads as the format settles it, never outside a list.
TEST_F(KWF3FaceAttributesTest, ComponentsAndBadFaceDataAreRefusedOrReadAsSettled) {
    Build(roundtest::Cube());
    // The cube with two extra points, 8 and 9.
    const std::string xyz = kw3kit::XyzText(
        [] {
            std::vector<znVector> p = kw3kit::HandCube().points;
            p.emplace_back(0.5, 0.5, 2);
            p.emplace_back(0, 0, 1);
            return p;
        }());
    const auto document = [&](const std::string& faces, const std::string& more = "") {
        return kw3kit::DocumentText(kTables + "<Shell Type=\"SS_GREGORY\">" + xyz +
                                    "<UV>0 0, 1 1</UV><Faces><Texture Ref=\"wood\"/>" + faces +
                                    "</Faces>" + more + "</Shell>");
    };
    const auto withFace0 = [&](const std::string& face) {
        return document(CubeFaces({{0, face}}));
    };
    struct Case {
        const char* name;
        std::string text;
        const std::type_info* error;  // null: read
    };
    const Case cases[] = {
        {"an SfCmp with points", withFace0("><SfCmp P=\"0 1 3 2\"/>"), &typeid(znErrNoModule)},
        {"an SfCmp of one point and its derivatives",
         withFace0("><SfCmp P=\"0\" dPdu=\"8\" dPdv=\"9\"/>"), &typeid(znErrNoModule)},
        {"an SfCmp without points", withFace0("><SfCmp u=\"0.5\"/>"), nullptr},
        {"an SfCmp of one point without dPdu", withFace0("><SfCmp P=\"0\" dPdv=\"9\"/>"),
         &typeid(znErrInvFormat)},
        {"an SfCmp point beyond XYZ", withFace0("><SfCmp P=\"0 1 3 10\"/>"),
         &typeid(znErrInvFormat)},
        {"an SfCmp derivative naming a vertex", withFace0("><SfCmp P=\"0 1\" dPdu=\"1 2\"/>"),
         &typeid(znErrInvFormat)},
        {"a tx beyond UV", withFace0("tx=\"0 1 2 1\""), &typeid(znErrInvFormat)},
        {"a tx below -1", withFace0("tx=\"0 -2 1 1\""), &typeid(znErrInvFormat)},
        {"a rotation that is no number", withFace0("><TextureTransform rotation=\"nan\"/>"),
         &typeid(znErrInvFormat)},
        {"a scale of 0", withFace0("><TextureTransform scale=\"0 1\"/>"),
         &typeid(znErrInvFormat)},
        {"a Face whose loop is no face", document(CubeFaces({}) + "<Face ix=\"0 7\" tx=\"5\"/>"),
         nullptr},
    };
    for (znModel* target : {Model(), static_cast<znModel*>(nullptr)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (target == nullptr ? " (no target)" : ""));
            const std::string path = File("bad.kw3");
            testfiles::Spit(path, c.text);
            if (c.error != nullptr) {
                ExpectReadRefused(target, path, *c.error);
                continue;
            }
            if (target != nullptr) continue;
            znModel* model = ReadText(c.text);
            ASSERT_NE(model->FirstShell(), nullptr);
            EXPECT_EQ(topo::CheckStructure(*model), "");
        }
    }
}

// Curve components: one naming extra points reaches the library and is refused with
// znErrNoModule; one naming a vertex point or nothing there is a format error.
TEST_F(KWF3FaceAttributesTest, CurveComponentsAreRefused) {
    Build(roundtest::Cube());
    const std::string xyz = kw3kit::XyzText([] {
        std::vector<znVector> p = kw3kit::HandCube().points;
        p.emplace_back(0.5, 0, 0.2);
        p.emplace_back(1, 0, 0);
        return p;
    }());
    const auto document = [&](const std::string& component) {
        return kw3kit::DocumentText("<Shell Type=\"SS_GREGORY\">" + xyz + "<Faces>" +
                                    CubeFaces({}) + "</Faces><Edges><Edge ix=\"0 4\">" +
                                    component + "</Edge></Edges></Shell>");
    };
    struct Case {
        const char* name;
        std::string component;
        const std::type_info& error;
    };
    const Case cases[] = {
        {"through an extra point", "<CvCmp P=\"8\" t=\"0.5\" dPdt=\"9 9 9\"/>",
         typeid(znErrNoModule)},
        {"through no point", "<CvCmp/>", typeid(znErrNoModule)},
        {"through a vertex point", "<CvCmp P=\"3\" t=\"0.5\"/>", typeid(znErrInvFormat)},
        {"through a point beyond XYZ", "<CvCmp P=\"10\" t=\"0.5\"/>", typeid(znErrInvFormat)},
        {"a tangent naming a vertex", "<CvCmp P=\"8\" dPdt=\"1\"/>", typeid(znErrInvFormat)},
    };
    for (znModel* target : {Model(), static_cast<znModel*>(nullptr)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (target == nullptr ? " (no target)" : ""));
            const std::string path = File("curve.kw3");
            testfiles::Spit(path, document(c.component));
            ExpectReadRefused(target, path, c.error);
        }
    }
}

// A face whose surface is not the kernel's own cannot be written at this level: the
// write fails with znErrNoModule, the old file and the model as they were. (This level
// ties no such surface to a face; the face's own surface without its owned flag stands
// for one.)
TEST_F(KWF3FaceAttributesTest, AFaceWithASurfaceOfItsOwnIsNotWritten) {
    znShell* cube = Build(roundtest::Cube());
    const std::string path = File("old.kw3");
    znFileKWF3::Write(Model()->GetShells(), path.c_str(), 1, 0);
    const std::string old = testfiles::Slurp(path);
    znSurface* surface = cube->FaceRing()->Surface();
    surface->ClearFlags(znSurface::kOwned);
    const std::string before = State();
    EXPECT_THROW(znFileKWF3::Write(Model()->GetShells(), path.c_str(), 1, 0), znErrNoModule);
    EXPECT_EQ(testfiles::Slurp(path), old);
    EXPECT_EQ(State(), before);
    surface->OrFlags(znSurface::kOwned);
}

}  // namespace
