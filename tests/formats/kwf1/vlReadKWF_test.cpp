// KWF version 1 reading: which groups are shell groups, the older marker form, materials
// found and made, the read modes, names of Shift_JIS files, round trips through the entry
// points, and bad files refused with every model as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "FileBytes.h"
#include "GzipKit.h"
#include "KwfKit.h"
#include "RoundFixture.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
#include "znFileBytes.h"
#include "znFileKWF.h"
#include "znGroup.h"
#include "znMatrix.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znReadReport.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znSsOp.h"
#include "znVertex.h"

namespace {

using ::Scene;
using kwfkit::KwfTest;

// The cube of the writer: corners numbered by x, then y, then z.
constexpr char kCubePoints[] =
    "-1 -1 -1, -1 -1 1, -1 1 -1, -1 1 1, 1 -1 -1, 1 -1 1, 1 1 -1, 1 1 1";
const char* const kCubeFaces[] = {"4 6 7 5", "0 2 6 4", "1 5 7 3", "0 4 5 1", "6 2 3 7", "0 1 3 2"};

std::string KindText(const std::string& strings) {
    return "Shape { geometry Text { string [ " + strings + " ] } }\n";
}

// A shell group of the cube: its faces (each with the appearance given), its Coordinate
// with extra points after the corners, and the marker choices.
std::string CubeGroup(const std::string& markers, const std::string& extra = "",
                      const std::string& firstAppearance = "",
                      const std::string& otherAppearance = "") {
    std::string faces;
    for (int i = 0; i < 6; ++i) {
        faces += "Shape { " + (i == 0 ? firstAppearance : otherAppearance) + " geometry IndexedFaceSet { coord " +
                 (i == 0 ? std::string("DEF C Coordinate { point [ ") + kCubePoints + extra + " ] }"
                         : std::string("USE C")) +
                 " coordIndex [ " + kCubeFaces[i] + " -1 ] } }\n";
    }
    return "Group { children [\n Group { children [\n" + faces + "] }\n Switch { choice [\n" +
           markers + "] }\n] }\n";
}

std::string Scene(const std::string& body) {
    return "#VRML V2.0 utf8\n" + body;
}

std::string LineMarker(const std::string& index, const std::string& appearance = "") {
    return "Shape { " + appearance + " geometry IndexedLineSet { coord USE C coordIndex [ " +
           index + " ] } }\n";
}

const std::string kPolygon = KindText("\"KWF_VERSION_1\" \"KWF_POLYGON\"");

int GroupCount(const znModel* model) {
    int n = 0;
    for (znGroup* g = model->FirstGroup(); g != nullptr; g = g->Next())
        ++n;
    return n;
}

TEST_F(KwfTest, WhichGroupsAreShellGroups) {
    struct Case {
        const char* name;
        std::string text;
        int shells;
        int kind = 0;
        int zentrac = 0;  // 1: a shell factor of 0 is set
    };
    const Case cases[] = {
        {"kind in the version Text", Scene(CubeGroup(kPolygon)), 1},
        {"version 7", Scene(CubeGroup(KindText("\"KWF_VERSION_7\" \"KWF_POLYGON\""))), 1},
        {"version -1", Scene(CubeGroup(KindText("\"KWF_VERSION_-1\" \"KWF_POLYGON\""))), 0},
        {"a version too large for an int",
         Scene(CubeGroup(KindText("\"KWF_VERSION_99999999999\" \"KWF_POLYGON\""))), 0},
        {"kind in choice 1",
         Scene(CubeGroup(KindText("\"KWF_VERSION_1\"") + KindText("\"KWF_POLYGON\""))), 1},
        {"Zentrac", Scene(CubeGroup(KindText("\"KWF_VERSION_1\" \"KWF_ZENTRAC\""))), 1, 0, 1},
        {"Gregory", Scene(CubeGroup(KindText("\"KWF_VERSION_1\" \"KWF_GREGORY\""))), 1, 1},
        {"an unknown kind", Scene(CubeGroup(KindText("\"KWF_VERSION_1\" \"KWF_POLYGONS\""))), 0},
        {"a Text without strings", Scene(CubeGroup(KindText(""))), 0},
        {"the older form, Zentrac",
         Scene(CubeGroup(KindText("\"VUR_INFORMATION_VER_0.1\"") + KindText("\"VUR_ZENTRAC\""))),
         1, 0, 1},
        {"the older form, polygon",
         Scene(CubeGroup(KindText("\"VUR_INFORMATION_VER_0.1\"") + KindText("\"VUR_EDGE\""))), 1},
        {"the older form without its second choice",
         Scene(CubeGroup(KindText("\"VUR_INFORMATION_VER_0.1\""))), 0},
        {"below a Transform", Scene("Transform { children [ " + CubeGroup(kPolygon) + " ] }"), 1},
        {"below a Switch", Scene("Switch { choice [ " + CubeGroup(kPolygon) + " ] }"), 0},
        {"no shell group at all", Scene("Shape { geometry Box {} }"), 0},
        {"one group used twice",
         Scene("Group { children [ DEF S " + CubeGroup(kPolygon) + " USE S ] }"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znModel* model = Read(c.text);
        ASSERT_NE(model, nullptr);
        const std::vector<znShell*> shells = cmdkit::Shells(model);
        ASSERT_EQ(static_cast<int>(shells.size()), c.shells);
        EXPECT_EQ(GroupCount(model), c.shells > 0 ? 1 : 0);
        EXPECT_NE(model->History(), nullptr);
        if (c.shells == 0) continue;
        znSs* ss = shells[0]->SurfaceSet();
        EXPECT_EQ(ss->ShapeKind(), c.kind);
        int present = 0;
        const double factor = ShapeOps().ReadShellRoundFactor(ss, &present, nullptr);
        EXPECT_EQ(present, c.zentrac);
        EXPECT_EQ(factor, 0.0);
        EXPECT_EQ(topo::CheckStructure(*model), "");
    }
}

TEST_F(KwfTest, MaterialsAreFoundOrMadeOnce) {
    // Entries 1 to 3 are there before the read.
    const znVector grey(0.5, 0.5, 0.5);
    const znVector black(0, 0, 0);
    InStep([&] {
        for (const char* name : {"One", "Two", "Three"})
            Scene()->SetMaterial(Model(), znMaterial(name, 0.2, &grey, &black, 0.2, &black, 0), 0);
    });
    struct Case {
        const char* name;
        std::string first;   // the first face's appearance
        std::string others;  // the other faces'
        std::vector<std::string> added;
        int index;  // every face's
    };
    const Case cases[] = {
        {"one Material used by every face",
         "appearance Appearance { material DEF Red Material { diffuseColor 1 0 0 } }",
         "appearance Appearance { material USE Red }", {"Red"}, 4},
        {"a name of the table", "appearance Appearance { material DEF Two Material {} }",
         "appearance Appearance { material USE Two }", {}, 2},
        {"the name a reader gives", "appearance Appearance { material DEF _Mtl00003 Material {} }",
         "appearance Appearance { material USE _Mtl00003 }", {}, 3},
        {"the Appearance's name", "appearance DEF One Appearance { material Material {} }",
         "appearance USE One", {}, 1},
        {"no name", "appearance Appearance { material Material { shininess 0.5 } }", "", {"4"}, 4},
        {"a numeric name", "appearance Appearance { material DEF 12 Material {} }", "", {"4"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InStep([&] {
            for (znShell* s : cmdkit::Shells(Model()))
                zn_World->Euler()->KillShell(s);
            while (Scene()->GetMaterialCount(Model(), nullptr) > 3)
                Scene()->RemoveMaterial(Model(), Scene()->GetMaterialCount(Model(), nullptr));
        });
        Read(Scene(CubeGroup(kPolygon, "", c.first, c.others)), Model());
        std::vector<std::string> added;
        for (int i = 4; i <= Scene()->GetMaterialCount(Model(), nullptr); ++i) {
            if (Scene()->GetMaterial(Model(), i).FreeNext() == 0)
                added.push_back(Scene()->GetMaterial(Model(), i).Name());
        }
        EXPECT_EQ(added, c.added);
        const std::vector<znShell*> shells = cmdkit::Shells(Model());
        ASSERT_EQ(shells.size(), 1u);
        std::vector<int> indices;
        for (znFace* f = shells[0]->FaceRing(); f != nullptr; f = f->Next())
            indices.push_back(Scene()->GetMaterialIndex(f));
        std::sort(indices.begin(), indices.end());
        EXPECT_EQ(indices.back(), c.index);
        EXPECT_EQ(indices.front(), c.others.empty() ? 0 : c.index);
    }
}


TEST_F(KwfTest, ReadModesRoundZentracShells) {
    const std::string text = Scene(CubeGroup(KindText("\"KWF_VERSION_1\" \"KWF_ZENTRAC\"")));
    {
        SCOPED_TRACE("mode 1: rounded in place");
        znModel* model = Read(text, nullptr, 1);
        const std::vector<znShell*> shells = cmdkit::Shells(model);
        ASSERT_EQ(shells.size(), 1u);
        EXPECT_EQ(shells[0]->SurfaceSet()->ShapeKind(), 1);
        EXPECT_NE(model->History(), nullptr);
    }
    {
        SCOPED_TRACE("mode 2: a rounded copy beside the hidden control mesh");
        znModel* model = Read(text, nullptr, 2);
        std::vector<int> kinds;
        for (znShell* s : cmdkit::Shells(model)) {
            kinds.push_back(s->SurfaceSet()->ShapeKind());
            EXPECT_EQ(Scene()->GetVisibilityOff(s), kinds.back() == 0 ? 1 : 0);
        }
        std::sort(kinds.begin(), kinds.end());
        EXPECT_EQ(kinds, (std::vector<int>{0, 1}));
        EXPECT_EQ(model->History(), nullptr);
        EXPECT_EQ(GroupCount(model), 1);
    }
    {
        SCOPED_TRACE("mode 2 into a model with a history");
        const std::string before = State();
        EXPECT_THROW(Read(text, Model(), 2), znErrInvModel);
        EXPECT_EQ(State(), before);
    }
}

TEST_F(KwfTest, NamesOfAShiftJisFileReadAsUtf8) {
    // "赤" in Shift_JIS as a DEF name.
    const std::string text = Scene(CubeGroup(
        kPolygon, "", "appearance Appearance { material DEF \x90\xD4 Material {} }"));
    znModel* model = Read(text);
    ASSERT_EQ(Scene()->GetMaterialCount(model, nullptr), 1);
    EXPECT_STREQ(Scene()->GetMaterial(model, 1).Name(), "\xE8\xB5\xA4");
}

TEST_F(KwfTest, BadFilesAreRefusedWithEveryModelAsItWas) {
    const std::string tangent = ", 1 0 0";
    struct Case {
        const char* name;
        std::string text;
        const std::type_info& error;
    };
    std::string beyond = CubeGroup(kPolygon);
    beyond.replace(beyond.find("4 6 7 5"), 7, "4 6 99 5");
    std::string negative = CubeGroup(kPolygon);
    negative.replace(negative.find("4 6 7 5"), 7, "4 6 -2 5");
    std::string repeated = CubeGroup(kPolygon);
    std::string corners;
    for (int i = 0; i < 25000; ++i)
        corners += "0 2 6 4 ";
    repeated.replace(repeated.find("0 2 6 4"), 7, corners);
    const Case cases[] = {
        {"a face of 100,000 corners repeating four points", Scene(repeated),
         typeid(znErrInvFormat)},
        {"a face set beyond the Coordinate", Scene(beyond), typeid(znErrInvFormat)},
        {"an index below -1", Scene(negative), typeid(znErrInvFormat)},
        {"a line marker beyond the points", Scene(CubeGroup(kPolygon + LineMarker("0 99 -1"))),
         typeid(znErrInvFormat)},
        {"a line marker between corners no edge joins",
         Scene(CubeGroup(kPolygon + LineMarker("0 7 -1"))), typeid(znErrInvFormat)},
        {"a tangent naming a corner",
         Scene(CubeGroup(KindText("\"KWF_VERSION_1\" \"KWF_GREGORY\"") + LineMarker("0 4 -1 1 2 -1"))),
         typeid(znErrInvFormat)},
        {"a tangent beyond the extra points",
         Scene(CubeGroup(KindText("\"KWF_VERSION_1\" \"KWF_GREGORY\"") +
                             LineMarker("0 4 -1 8 9 -1"),
                         tangent)),
         typeid(znErrInvFormat)},
        {"a Bezier marker without its tangents",
         Scene(CubeGroup(KindText("\"KWF_VERSION_1\" \"KWF_GREGORY\"") + LineMarker("0 4 -1 -1"))),
         typeid(znErrInvFormat)},
        {"a Bezier edge on a polygon shell",
         Scene(CubeGroup(kPolygon + LineMarker("0 4 -1 8 8 -1"), tangent)), typeid(znErrInvEuler)},
        {"a spline edge",
         Scene(CubeGroup(KindText("\"KWF_VERSION_1\" \"KWF_GREGORY\"") +
                             LineMarker("0 4 -1 8 -1 8 -1"),
                         tangent)),
         typeid(znErrNoModule)},
        {"an inserted vertex that is a corner", Scene(CubeGroup(kPolygon + LineMarker("0 -1 -1"))),
         typeid(znErrInvFormat)},
        {"a good shell group, then a bad one",
         Scene(CubeGroup(kPolygon) + CubeGroup(kPolygon + LineMarker("0 7 -1"))),
         typeid(znErrInvFormat)},
    };
    Build(roundtest::Cube());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = State();
        try {
            Read(c.text, Model());
            ADD_FAILURE() << "no error";
        } catch (const znError& e) {
            EXPECT_EQ(typeid(e), c.error) << e.Name() << " " << e.File() << " " << e.Line();
        }
        EXPECT_EQ(State(), before);
    }
}

// The numbers of Materials, of faces and of markers, which become table entries, round
// factors and the shell's crease angle, are refused through Open and Insert when no float
// holds them, and so are the indices of faces and markers that the parser would read as
// another integer ("nan" as 0, "1.5" as 1, 2^31 as 2^31 - 1), with the node, field and line,
// and every model as it was. Fields the reader takes nothing from (texture and normal
// indices and images; the marker Switch's choice; a Transform's placement, which the writer
// bakes into the points)
// leave the file readable, even a Transform that hides what it holds, and indices written
// in hexadecimal read as they stand.
TEST_F(KwfTest, NumbersNoFieldHoldsAreRefusedWithTheirFieldAndLine) {
    const auto faceMaterial = [](const std::string& field) {
        return CubeGroup(kPolygon, "",
                         "appearance Appearance { material Material { " + field + " } }");
    };
    const auto markerMaterial = [](const std::string& field) {
        return CubeGroup(kPolygon + LineMarker("0 4 -1",
                                               "appearance Appearance { material "
                                               "Material { specularColor 1 0 0 " +
                                                   field + " } }"));
    };
    // The first face of the cube, "4 6 7 5", with its last index written "@".
    std::string face = CubeGroup(kPolygon);
    face.replace(face.find("4 6 7 5"), 7, "4 6 7 @");
    std::string creased = CubeGroup(kPolygon);
    creased.replace(creased.find("coordIndex"), 0, "creaseAngle @ ");
    const std::vector<std::string> floats = {"nan", "inf", "1e999"};
    const std::vector<std::string> integers = {"nan",        "inf", "1e999", "5.5",
                                               "4294967301", "0X5", "five"};
    struct Row {
        const char* field;  // as the reason names it
        std::string text;   // the number written "@"
        const std::vector<std::string>& numbers;
        const char* what;  // what the reason says the number is not
    };
    const Row rows[] = {
        {"Material transparency", faceMaterial("transparency @"), floats, "finite number"},
        {"Material shininess", faceMaterial("shininess @"), floats, "finite number"},
        {"Material ambientIntensity", faceMaterial("ambientIntensity @"), floats, "finite number"},
        {"Material diffuseColor", faceMaterial("diffuseColor @ 0 0"), floats, "finite number"},
        {"Material ambientIntensity", markerMaterial("ambientIntensity @"), floats,
         "finite number"},
        {"Material emissiveColor", markerMaterial("emissiveColor 0 @ 0"), floats, "finite number"},
        {"IndexedFaceSet creaseAngle", creased, floats, "finite number"},
        {"IndexedFaceSet coordIndex", face, integers, "32-bit integer"},
        {"IndexedLineSet coordIndex", CubeGroup(kPolygon + LineMarker("0 @ -1")), integers,
         "32-bit integer"},
    };
    Build(roundtest::Cube());
    const std::string path = File("number.kwf");
    for (const Row& row : rows) {
        for (const std::string& number : row.numbers) {
            SCOPED_TRACE(std::string(row.field) + " " + number);
            std::string text = Scene(row.text);
            const std::size_t at = text.find('@');
            const auto line =
                1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
            text.replace(at, 1, number);
            testfiles::Spit(path, text);
            for (znModel* into : {Model(), static_cast<znModel*>(nullptr)}) {
                const std::string before = State();
                const int models = ModelCount();
                znReadReport report;
                EXPECT_THROW(znFileKWF::Read(into, path.c_str(), 0, nullptr, nullptr, &report),
                             znErrInvFormat);
                EXPECT_EQ(report.reason, std::string(row.field) + " at line " +
                                             std::to_string(line) + ": \"" + number + "\" is no " +
                                             row.what);
                EXPECT_EQ(State(), before);
                EXPECT_EQ(ModelCount(), models);
            }
        }
    }
    // Read as they are.
    std::string indexed = CubeGroup(kPolygon);
    indexed.replace(indexed.find("coordIndex"), 0, "texCoordIndex [ nan ] normalIndex [ 1.5 ] ");
    const std::string hidden = "Transform { scale 0 0 0 children [ " + CubeGroup(kPolygon) + " ] }";
    std::string hexadecimal = CubeGroup(kPolygon);
    hexadecimal.replace(hexadecimal.find("4 6 7 5 -1"), 10, "0x4, +6, 0x00000007, 5.0, -0x1");
    std::string chosen = CubeGroup(kPolygon, "",
                                   "appearance Appearance { texture PixelTexture { image 1 1 3 "
                                   "nan } }");
    chosen.replace(chosen.find("Switch {"), 8, "Switch { whichChoice 1e999");
    for (const std::string& text :
         {Scene(indexed), Scene(hidden), Scene(hexadecimal), Scene(chosen),
          Scene("DirectionalLight { ambientIntensity inf }\n" + CubeGroup(kPolygon))}) {
        SCOPED_TRACE(text.substr(0, 60));
        testfiles::Spit(path, text);
        znReadReport report;
        znModel* model = znFileKWF::Read(nullptr, path.c_str(), 0, nullptr, nullptr, &report);
        made_.push_back(model);
        const std::vector<znShell*> shells = cmdkit::Shells(model);
        ASSERT_EQ(shells.size(), 1u);
        EXPECT_EQ(report.reason, "");
        int faces = 0;
        for (znFace* f = shells[0]->FaceRing(); f != nullptr; f = f->Next())
            faces += f->Surface() != nullptr ? 1 : 0;
        EXPECT_EQ(faces, 6);
    }
}

std::string PatchMarker(const std::string& index, const std::string& colours = "") {
    return "Shape { geometry IndexedFaceSet { coord USE C coordIndex [ " + index + " ] " +
           (colours.empty() ? "" : "color Color { color [ " + colours + " ] } ") + "} }\n";
}

// A shell group of one face, with the markers given.
std::string OneFaceGroup(const std::string& points, const std::string& face,
                         const std::string& markers) {
    return "Group { children [\n Group { children [ Shape { geometry IndexedFaceSet { coord DEF C "
           "Coordinate { point [ " + points + " ] } coordIndex [ " + face +
           " -1 ] } } ] }\n Switch { choice [\n" + kPolygon + markers + "] }\n] }\n";
}

// Patch markers: every one that would really make a surface needs the surface module this
// level lacks, and one whose face or lists the file does not hold is refused; either way
// every model is as it was. A patch that lists no control points takes the corners of the
// surface its face's loops make, which even the most degenerate face a file can build has:
// a sliver whose corners lie on one line, or a face out of its plane, gets a plane.
TEST_F(KwfTest, PatchMarkersNeedTheSurfaceModuleOrAreRefused) {
    const std::string extra = ", 1 0 0";  // point 8: a vector
    const std::string gregory = KindText("\"KWF_VERSION_1\" \"KWF_GREGORY\"");
    struct Case {
        const char* name;
        std::string text;
        const std::type_info& error;
    };
    const Case cases[] = {
        {"no control points, on a face of a polygon cube",
         Scene(CubeGroup(kPolygon + PatchMarker("0 2 6 4 -1 -1 8 -1 8 -1"), extra)),
         typeid(znErrNoModule)},
        {"no control points, on a face of a Gregory cube",
         Scene(CubeGroup(gregory + PatchMarker("0 2 6 4 -1 -1 8 -1 8 -1"), extra)),
         typeid(znErrNoModule)},
        {"no control points, on a sliver whose corners lie on one line",
         Scene(OneFaceGroup("0 0 0, 1 0 0, 2 0 0, 1 0 0", "0 1 2",
                            PatchMarker("0 1 2 -1 -1 3 -1 3 -1"))),
         typeid(znErrNoModule)},
        {"no control points, on a pentagon out of its plane",
         Scene(OneFaceGroup("0 0 0, 2 0 0, 2 2 1, 1 3 0, 0 2 0, 1 0 0", "0 1 2 3 4",
                            PatchMarker("0 1 2 3 4 -1 -1 5 -1 5 -1"))),
         typeid(znErrNoModule)},
        {"control points listed",
         Scene(CubeGroup(gregory + PatchMarker("0 2 6 4 -1 0 -1 8 -1 8 -1"), extra)),
         typeid(znErrNoModule)},
        {"five polygons with knots",
         Scene(CubeGroup(gregory + PatchMarker("0 2 6 4 -1 0 8 2 -1 8 8 -1 8 8 -1 8 -1",
                                               "0 0 0, 0.5 0.25 0, 1 1 0"),
                         extra)),
         typeid(znErrNoModule)},
        {"a first polygon that is no face",
         Scene(CubeGroup(kPolygon + PatchMarker("0 7 -1 -1 8 -1 8 -1"), extra)),
         typeid(znErrInvFormat)},
        {"the face of a face set without surface",
         Scene(CubeGroup(kPolygon + PatchMarker("0 2 6 4 -1 -1") +
                             PatchMarker("0 2 6 4 -1 -1 8 -1 8 -1"),
                         extra)),
         typeid(znErrInvFormat)},
        {"a control point beyond the Coordinate",
         Scene(CubeGroup(kPolygon + PatchMarker("0 2 6 4 -1 9 -1 8 -1 8 -1"), extra)),
         typeid(znErrInvFormat)},
        {"a vector naming a corner",
         Scene(CubeGroup(kPolygon + PatchMarker("0 2 6 4 -1 -1 8 -1 1 -1"), extra)),
         typeid(znErrInvFormat)},
        {"a vector beyond the Coordinate",
         Scene(CubeGroup(kPolygon + PatchMarker("0 2 6 4 -1 -1 8 -1 8 -1"))),
         typeid(znErrInvFormat)},
    };
    Build(roundtest::Cube());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (znModel* into : {Model(), static_cast<znModel*>(nullptr)}) {
            const std::string before = State();
            const int models = ModelCount();
            try {
                Read(c.text, into);
                ADD_FAILURE() << "no error";
            } catch (const znError& e) {
                EXPECT_EQ(typeid(e), c.error) << e.Name() << " " << e.File() << " " << e.Line();
            }
            EXPECT_EQ(State(), before);
            EXPECT_EQ(ModelCount(), models);
        }
    }
}

// The step that decides whether a patch without control points is passed over. Only a face
// whose outer loop has no edge makes no surface, and the polygon-set builder keeps no such
// face: it drops runs of one or two points and bounds every face it keeps by three edges
// or more. So no file reaches the pass-over; a face of one vertex, made here directly,
// does.
TEST_F(KwfTest, APatchWithoutControlPointsTakesTheCornersOfItsFace) {
    znFace* vertexFace = nullptr;
    InStep([&] {
        znPoint at;
        at.SetPosition(znVector(3, 4, 5), 0.0);
        vertexFace = zn_World->Euler()->MakeSs(0, &at, nullptr)->Face();
    });
    // The face with a surface of the one shell a text makes.
    const auto faceOf = [&](const std::string& points, const std::string& face) {
        const std::vector<znShell*> shells =
            cmdkit::Shells(Read(Scene(OneFaceGroup(points, face, ""))));
        znFace* f = shells.size() == 1 ? shells[0]->FaceRing() : nullptr;
        while (f != nullptr && f->Surface() == nullptr)
            f = f->Next();
        return f;
    };
    struct Case {
        const char* name;
        znFace* face;
        bool corners;
        std::vector<znVector> at;  // where they lie, in any order, when given
    };
    const Case cases[] = {
        {"a face of one vertex and no edge", vertexFace, false, {}},
        {"a square", faceOf("-1 -1 -1, -1 1 -1, 1 1 -1, 1 -1 -1", "0 1 2 3"), true,
         {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}},
        {"a sliver whose corners lie on one line", faceOf("0 0 0, 1 0 0, 2 0 0", "0 1 2"), true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.face, nullptr);
        znArray<znVector> corners;
        EXPECT_EQ(vlKWFPatchCorners(c.face, corners), c.corners);
        EXPECT_EQ(corners.Size(), c.corners ? 4 : 0);
        for (int i = 0; i < corners.Size() && !c.at.empty(); ++i) {
            const auto near = [&](const znVector& p) { return (p - corners[i]).Length() < 1e-9; };
            EXPECT_TRUE(std::any_of(c.at.begin(), c.at.end(), near)) << i;
        }
    }
}

TEST_F(KwfTest, FilesWrittenAndOpenedThroughTheEntryPoints) {
    znShell* box = Build(roundtest::Cube());
    InStep([&] {
        znSsOp& ops = ShapeOps();
        ops.SetShellRoundFactor(box->SurfaceSet(), 0.0, 1);
        znEdge* edge = box->EdgeRing();
        ops.SetEdgeRoundFactor(edge->Curve(), 0.3);
        ops.SetHalfEdgeRoundFactor(edge->Next()->Curve(), 2, znVector(0.1, 0.2, 0.3));
        ops.SetVertexRoundFactor(box->VertexRing()->Point(), 0.7);
    });
    const std::string path = File("c.kwf");
    znFileKWF::Write(Model()->GetShells(), path.c_str(), 0);
    const std::string bytes = testfiles::Slurp(path);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\x1F\x8B");
    const std::optional<std::string> text = gzipkit::InflatedFile(path);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->rfind("#VRML V2.0 utf8\n", 0), 0u);
    EXPECT_NE(text->find("KWF_ZENTRAC"), std::string::npos);

    int plain = -1;
    znArray<znShell*> read;
    znModel* opened = znFileKWF::Read(nullptr, path.c_str(), 0, &read, &plain);
    made_.push_back(opened);
    EXPECT_EQ(plain, 0);
    ASSERT_EQ(read.Size(), 1);
    EXPECT_EQ(GroupCount(opened), 1);
    // Factors at float precision, the shell factor only present.
    EXPECT_EQ(kwfkit::DumpWithoutGroups(*opened), kwfkit::DumpWithoutGroups(*Model()));

    // Rounding either gives the same Gregory shell.
    const auto rounded = [](znModel* model) {
        znEuler& euler = *zn_World->Euler();
        znModel* previous = euler.SetCurrentModel(model);
        InStep([&] { ShapeOps().RoundShell(model->FirstShell()->SurfaceSet()); });
        euler.SetCurrentModel(previous);
        return kwfkit::DumpWithoutGroups(*model);
    };
    const std::string mine = rounded(Model());
    EXPECT_EQ(rounded(opened), mine);

    // The rounded box comes back as a Gregory shell with its Bezier edges, plain too.
    znFileKWF::Write(Model()->GetShells(), path.c_str(), 1);
    znModel* gregory = znFileKWF::Read(nullptr, path.c_str(), 0, nullptr, &plain);
    made_.push_back(gregory);
    EXPECT_EQ(plain, 1);
    // A Gregory shell's file carries no shell factor.
    std::string withoutFactor = mine;
    withoutFactor.erase(withoutFactor.find(" S@RndFact=0"), 12);
    EXPECT_EQ(kwfkit::DumpWithoutGroups(*gregory), withoutFactor);
    EXPECT_EQ(gregory->FirstShell()->SurfaceSet()->ShapeKind(), 1);
}

TEST_F(KwfTest, ScaleAndPlacementsOfWrittenShells) {
    znShell* cube = Build(roundtest::Cube());
    // The model's scale multiplies what is written; the reader divides by its own.
    Model()->SetScale(2.0);
    const auto scaled = vlWriteKWFFile(Model()->GetShells());
    const std::string text = kwfkit::TextOf(*scaled);
    VlNode* coordinate = kwfkit::CoordinateOf(kwfkit::ShellGroups(*scaled)[0]);
    EXPECT_EQ(VlNode::GetMFVec3f(coordinate)->Get(0)->x, -2.0f);
    znModel* unscaled = Read(text);
    // Compared as sorted positions: which vertex a shell's ring starts with is the
    // builder's choice, not something the file says.
    const auto positions = [](znShell* shell, double factor) {
        std::vector<std::array<double, 3>> all;
        for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
            const znVector& p = v->Position();
            all.push_back({p[0] * factor, p[1] * factor, p[2] * factor});
        }
        std::sort(all.begin(), all.end());
        return all;
    };
    EXPECT_EQ(positions(unscaled->FirstShell(), 0.5), positions(cube, 1.0));
    const int before = static_cast<int>(cmdkit::Shells(Model()).size());
    Read(text, Model());
    ASSERT_EQ(static_cast<int>(cmdkit::Shells(Model()).size()), before + 1);
    const std::vector<znShell*> all = cmdkit::Shells(Model());
    EXPECT_EQ(kwfkit::DumpWithoutGroups(*Model()).find("(-2"), std::string::npos);
    EXPECT_EQ(all.size(), 2u);
    Model()->SetScale(1.0);

    // A shell in a group that two groups hold goes out once per placement.
    InStep([&] {
        for (znShell* s : cmdkit::Shells(Model()))
            if (s != cube) zn_World->Euler()->KillShell(s);
        znEuler& euler = *zn_World->Euler();
        znGroup* inner = euler.MakeGroup();
        euler.AddShellToGroup(inner, cube);
        znGroup* left = euler.MakeGroup();
        znGroup* right = euler.MakeGroup();
        euler.AddGroup(left, inner);
        euler.AddGroup(right, inner);
        znMatrix shift;
        shift.Translate(znVector(10, 0, 0));
        euler.TransformGroup(right, shift);
    });
    const auto placed = vlWriteKWFFile(Model()->GetShells());
    ASSERT_EQ(kwfkit::ShellGroups(*placed).size(), 2u);
    znModel* back = Read(kwfkit::TextOf(*placed));
    const std::vector<znShell*> shells = cmdkit::Shells(back);
    ASSERT_EQ(shells.size(), 2u);
    std::vector<double> lowest;
    for (znShell* s : shells) {
        double x = 1e9;
        for (znVertex* v = s->VertexRing(); v != nullptr; v = v->Next())
            x = std::min(x, v->Position()[0]);
        lowest.push_back(x);
    }
    std::sort(lowest.begin(), lowest.end());
    EXPECT_EQ(lowest, (std::vector<double>{-1.0, 9.0}));
    EXPECT_EQ(GroupCount(back), 1);
}

TEST_F(KwfTest, MarkersWithoutAMaterialCarryNoFactor) {
    // An edge marker and a vertex marker without an Appearance, and one whose Material has
    // no presence flag set: the cube comes back as if they were not there.
    const std::string bare = Scene(CubeGroup(
        kPolygon + LineMarker("0 4 -1") + LineMarker("6 -1") +
        LineMarker("0 1 -1", "appearance Appearance { material Material { ambientIntensity 0.9 } }")));
    const std::string plain = Scene(CubeGroup(kPolygon));
    EXPECT_EQ(kwfkit::DumpWithoutGroups(*Read(bare)), kwfkit::DumpWithoutGroups(*Read(plain)));
}

TEST_F(KwfTest, HalfEdgeFactorsGoToTheHalfEdgeAtTheMarkersFirstPoint) {
    // The edge between corners 0 and 4, named either way, straight and Bezier: the first
    // factor belongs to the half-edge that starts at the marker's first point, whichever
    // half-edge of the edge the builder made first. Read into a new model and inserted
    // into one with a history, which build their shells in different ways.
    const std::string appearance =
        "appearance Appearance { material Material { specularColor 0 1 1 "
        "diffuseColor 0.25 0.5 0.25 emissiveColor 0.125 0.75 0.125 } }";
    const std::string tangents = ", 2 0.5 0, 2 -0.5 0";
    struct Case {
        const char* name;
        const char* index;
        double firstX;  // x of the corner the marker names first
    };
    const Case cases[] = {
        {"straight, 0 to 4", "0 4 -1", -1.0},
        {"straight, 4 to 0", "4 0 -1", 1.0},
        {"Bezier, 0 to 4", "0 4 -1 8 9 -1", -1.0},
        {"Bezier, 4 to 0", "4 0 -1 9 8 -1", 1.0},
    };
    using Triple = std::array<double, 3>;
    const Triple first = {0.25, 0.5, 0.25};
    const Triple second = {0.125, 0.75, 0.125};
    const auto factorAt = [](znEdge* edge, int side, int* present) {
        const znVector f = ShapeOps().ReadHalfEdgeRoundFactor(edge->Curve(), side, present);
        return Triple{f[0], f[1], f[2]};
    };
    for (const Case& c : cases) {
        const std::string text = Scene(CubeGroup(
            KindText("\"KWF_VERSION_1\" \"KWF_GREGORY\"") + LineMarker(c.index, appearance),
            tangents));
        for (const bool insert : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (insert ? ", inserted" : ", new model"));
            const std::vector<znShell*> before = cmdkit::Shells(Model());
            znModel* model = insert ? Read(text, Model()) : Read(text);
            znEdge* edge = nullptr;
            for (znShell* s : cmdkit::Shells(model)) {
                if (std::find(before.begin(), before.end(), s) != before.end()) continue;
                for (znEdge* e = s->EdgeRing(); e != nullptr; e = e->Next()) {
                    const znVector& a = e->FirstHalfEdge()->Vertex()->Position();
                    const znVector& b = e->SecondHalfEdge()->Vertex()->Position();
                    if (a[1] == -1.0 && a[2] == -1.0 && b[1] == -1.0 && b[2] == -1.0) edge = e;
                }
            }
            ASSERT_NE(edge, nullptr);
            const int side = edge->FirstHalfEdge()->Vertex()->Position()[0] == c.firstX ? 1 : 2;
            int present = 0;
            EXPECT_EQ(factorAt(edge, side, &present), first);
            EXPECT_EQ(present, 1);
            EXPECT_EQ(factorAt(edge, 3 - side, &present), second);
            EXPECT_EQ(present, 1);
            EXPECT_EQ(topo::CheckStructure(*model), "");
        }
    }
}

TEST_F(KwfTest, BadFilesThroughOpenLeaveEverythingAsItWas) {
    const std::string target = File("bad.kwf");
    struct Row {
        const char* what;
        std::string bytes;  // written to target when path is empty
        std::string path;
        const std::type_info& error;
    };
    const std::string good = Scene(CubeGroup(kPolygon));
    // The cube with one coordinate of its first corner written as that text.
    const auto Beyond = [](const std::string& number) {
        std::string cube = CubeGroup(kPolygon);
        return Scene(cube.replace(cube.find("-1 -1 -1"), 8, "-1 " + number + " -1"));
    };
    const Row rows[] = {
        {"a file cut short", good.substr(0, good.size() / 2), "", typeid(znErrInvFormat)},
        {"a coordinate nan", Beyond("nan"), "", typeid(znErrInvFormat)},
        {"a coordinate inf", Beyond("inf"), "", typeid(znErrInvFormat)},
        {"a coordinate 1e999", Beyond("1e999"), "", typeid(znErrInvFormat)},
        {"a coordinate 1e300, beyond a float", Beyond("1e300"), "", typeid(znErrInvFormat)},
        {"a Transform scale nan",
         Scene("Transform { scale nan 1 1 children [ " + CubeGroup(kPolygon) + " ] }"), "",
         typeid(znErrInvFormat)},
        {"a gzip member cut short",
         gzipkit::GzipOf(good, File("scratch")).substr(0, 40), "", typeid(znErrFileNoRead)},
        {"a gzip bomb", gzipkit::GzipOf(std::string(std::size_t{8} << 20, ' '), File("scratch")),
         "", typeid(znErrFileNoRead)},
        {"/dev/zero", "", "/dev/zero", typeid(znErrFileNoOpen)},
    };
    znSetFileBytesLimit(std::size_t{4} << 20);
    Build(roundtest::Cube());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = row.path.empty() ? target : row.path;
        if (row.path.empty()) testfiles::Spit(target, row.bytes);
        for (znModel* into : {Model(), static_cast<znModel*>(nullptr)}) {
            const std::string before = State();
            const int models = ModelCount();
            try {
                znFileKWF::Read(into, path.c_str(), 0, nullptr, nullptr);
                ADD_FAILURE() << "no error";
            } catch (const znError& e) {
                EXPECT_EQ(typeid(e), row.error) << e.Name();
            }
            EXPECT_EQ(State(), before);
            EXPECT_EQ(ModelCount(), models);
        }
    }
}

}  // namespace
