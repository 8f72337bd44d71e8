// KWF3 shells: the Shell element with its points and faces, read into shells of the model
// and written from them. A cube and a frame with holes written by hand read as the right
// topology and write back the same; vertices are numbered by position and coordinates
// rounded to the file's precision; faces with holes and faces without a surface travel.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include "ExchangeDump.h"
#include "FileBytes.h"
#include "Kwf3Kit.h"
#include "Kwf3ShellKit.h"
#include "RemeshMeshes.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFileKWF3.h"
#include "znHalfEdge.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znTextCodec.h"
#include "znVertex.h"

namespace {

using kw3kit::ArrayOf;
using remeshkit::Counts;
using remeshkit::CountsOf;
using testfiles::Slurp;
using testfiles::Spit;

class KWF3ShellTest : public kw3kit::Kwf3FileTest {};

// The faces of the first Shell of a text as their loops from their smallest corner,
// sorted: what stays of a face when Id, face order and loop starts do not count.
std::vector<std::string> FacesOf(const std::string& text) {
    const auto document = znKWF3::Document::Parse(text);
    std::vector<std::string> faces;
    for (const xercesc::DOMElement* face :
         kw3kit::FaceElements(kw3kit::ShellElements(*document)[0]))
        faces.push_back(kw3kit::LoopsFromSmallest(kw3kit::Utf8(face, u"ix")));
    std::sort(faces.begin(), faces.end());
    return faces;
}

// The points of the first Shell's XYZ, each as its line would be written.
std::string XyzOf(const std::string& text) {
    const auto document = znKWF3::Document::Parse(text);
    znArray<znVector> points;
    znKWF3::ParseVectorList(znKWF3::FirstChildText(znKWF3::FirstChildElement(
                                kw3kit::ShellElements(*document)[0], u"XYZ")),
                            points, 3);
    std::string out;
    for (int i = 0; i < points.Size(); ++i) {
        char line[znKWF3::kVectorChars];
        znKWF3::FormatVector(line, points[i], 3, true);
        out += std::string(i > 0 ? ", " : "") + line;
    }
    return out;
}

// What a shell's Shell element sets: its shape, round factor (one or two values),
// crease angle, tessellation setting and visibility.
std::string Settings(znShell* shell) {
    std::string out = shell->SurfaceSet() != nullptr ? "SS " : "CS ";
    out += std::to_string(shell->Shape()->ShapeKind());
    if (const znAtDataPtr factor = shell->GetAttr("S@RndFact")) {
        out += " factor";
        for (int i = 0; i < factor->Count(); ++i)
            out += " " + kw3kit::Number(static_cast<const double*>(factor->Data())[i]);
    }
    if (const double crease = Scene()->GetCreaseAngle(shell); crease != 0.0)
        out += " crease " + kw3kit::Number(crease);
    int mode = 0;
    int divisions = 0;
    double tolerance = 0.0;
    if (Scene()->GetTessMode(shell, &mode, &divisions, &tolerance) != 0)
        out += " tess " + std::to_string(mode) + " " + std::to_string(divisions) + " " +
               kw3kit::Number(tolerance);
    if (Scene()->GetVisibilityOff(shell) != 0) out += " hidden";
    return out;
}

// The attributes of the first Shell element of a text but its Id, sorted, as
// name=value.
std::string ShellAttributes(const std::string& text) {
    const auto document = znKWF3::Document::Parse(text);
    const std::vector<xercesc::DOMElement*> shells = kw3kit::ShellElements(*document);
    if (shells.empty()) return "no shell";
    const xercesc::DOMNamedNodeMap* attributes = shells[0]->getAttributes();
    std::vector<std::string> pairs;
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
        const xercesc::DOMNode* a = attributes->item(i);
        const std::string name = znUtf16ToUtf8(a->getNodeName());
        if (name != "Id") pairs.push_back(name + "=" + znUtf16ToUtf8(a->getNodeValue()));
    }
    std::sort(pairs.begin(), pairs.end());
    std::string out;
    for (const std::string& pair : pairs)
        out += (out.empty() ? "" : " ") + pair;
    return out;
}

TEST_F(KWF3ShellTest, AHandWrittenCubeReadsAndWritesBackTheSame) {
    const kw3kit::ShellText cube = kw3kit::HandCube();
    const std::string text =
        kw3kit::DocumentText(kw3kit::ShellElement(cube, "Type=\"SS_POLYGON\" Id=\"box\""));
    znModel* model = ReadText(text);
    ASSERT_NE(model->FirstShell(), nullptr);
    EXPECT_EQ(model->FirstShell()->Next(), nullptr);
    EXPECT_EQ(CountsOf(model->FirstShell()), (Counts{8, 12, 6}));
    EXPECT_EQ(topo::CheckStructure(*model), "");

    const std::string written = WriteText(model);
    EXPECT_EQ(XyzOf(written), "0 0 0, 0 0 1, 0 1 0, 0 1 1, 1 0 0, 1 0 1, 1 1 0, 1 1 1");
    EXPECT_EQ(FacesOf(written), FacesOf(text));
    EXPECT_NE(written.find("<Shell Id=\"box\" Type=\"SS_POLYGON\">"), std::string::npos) << written;
}

TEST_F(KWF3ShellTest, AFrameKeepsTheHolesOfItsTopAndBottom) {
    const std::string text =
        kw3kit::DocumentText(kw3kit::ShellElement(kw3kit::HandFrame(), "Type=\"SS_POLYGON\""));
    znModel* model = ReadText(text);
    ASSERT_NE(model->FirstShell(), nullptr);
    EXPECT_EQ(model->FirstShell()->Next(), nullptr);
    EXPECT_EQ(CountsOf(model->FirstShell()), (Counts{16, 24, 10}));
    EXPECT_EQ(topo::CheckStructure(*model), "");
    int holed = 0;
    for (const znFace* f = model->FirstShell()->FaceRing(); f != nullptr; f = f->Next())
        holed += f->LoopRing() != f->LastLoop() ? 1 : 0;
    EXPECT_EQ(holed, 2);

    const std::string written = WriteText(model);
    const std::regex withHole("ix=\"\\d+ \\d+ \\d+ \\d+ -1 \\d+ \\d+ \\d+ \\d+\"");
    EXPECT_EQ(std::distance(std::sregex_iterator(written.begin(), written.end(), withHole),
                            std::sregex_iterator()),
              2)
        << written;
    znModel* again = ReadText(written);
    EXPECT_EQ(exchange::Dump(*again), exchange::Dump(*model));
}

// Vertices by x, then y, then z: (0, 0, 1) before (0, 1, 0) before (1, 0, 0), however the
// shell was built.
TEST_F(KWF3ShellTest, VerticesAreNumberedByPosition) {
    const kw3kit::ShellText cube = kw3kit::HandCube();
    roundtest::Mesh shuffled;
    const int order[8] = {6, 1, 4, 7, 0, 3, 5, 2};
    std::vector<int> at(8);
    for (int i = 0; i < 8; ++i) {
        shuffled.points.push_back(cube.points[static_cast<std::size_t>(order[i])]);
        at[static_cast<std::size_t>(order[i])] = i;
    }
    for (const kw3kit::Loops& face : cube.faces) {
        std::vector<int> loop;
        for (const int corner : face[0])
            loop.push_back(at[static_cast<std::size_t>(corner)]);
        shuffled.faces.push_back(loop);
    }
    Build(shuffled);
    EXPECT_EQ(XyzOf(WriteText(Model())), "0 0 0, 0 0 1, 0 1 0, 0 1 1, 1 0 0, 1 0 1, 1 1 0, 1 1 1");
}

// 0.1234567 goes out as 0.123457 in single precision and as it is in double, where it
// also comes back unrounded.
TEST_F(KWF3ShellTest, CoordinatesTakeTheDocumentsPrecision) {
    roundtest::Mesh cube = roundtest::Cube();
    cube.points[0] = znVector(0.1234567, -1, -1);
    Build(cube);
    const std::string single = WriteText(Model(), 0);
    EXPECT_NE(single.find("0.123457 -1 -1"), std::string::npos) << single;
    EXPECT_EQ(single.find("0.1234567"), std::string::npos);
    const std::string twice = WriteText(Model(), 1);
    EXPECT_NE(twice.find("0.1234567 -1 -1"), std::string::npos) << twice;

    bool found = false;
    for (const znVertex* v = ReadText(twice)->FirstShell()->VertexRing(); v != nullptr;
         v = v->Next())
        found = found || (v->Position()[0] == 0.1234567 && v->Position()[1] == -1.0 &&
                          v->Position()[2] == -1.0);
    EXPECT_TRUE(found);
}

TEST_F(KWF3ShellTest, TheTypeNamesTheShapeAndUnknownTypesAreIgnored) {
    struct Case {
        const char* type;      // the whole Type attribute; empty: none
        const char* settings;  // "": no shell
    };
    const Case cases[] = {
        {"Type=\"SS_POLYGON\"", "SS 0"},
        {"Type=\"SS_ZENTRAC\"", "SS 0 factor 0"},
        {"Type=\"SS_GREGORY\"", "SS 1"},
        {"Type=\"SS_COMPO\"", "SS 2"},
        {"Type=\"SS_polygon\"", ""},
        {"Type=\"SS_POLYGON \"", ""},
        {"Type=\"SS\"", ""},
        {"Type=\"\"", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The shell after it is read all the same.
        const std::string text = kw3kit::DocumentText(
            kw3kit::ShellElement(kw3kit::HandCube(), c.type) +
            kw3kit::ShellElement(kw3kit::HandCube(), "Type=\"SS_POLYGON\" Id=\"after\""));
        znModel* model = ReadText(text);
        std::vector<znShell*> shells = cmdkit::Shells(model);
        ASSERT_EQ(shells.size(), *c.settings != '\0' ? 2u : 1u);
        // In the order of the document.
        EXPECT_STREQ(Scene()->GetUserID(shells.back()), "after");
        if (shells.size() == 2) {
            EXPECT_EQ(Settings(shells.front()), c.settings);
        }
        EXPECT_EQ(topo::CheckStructure(*model), "");
    }
}

TEST_F(KWF3ShellTest, ShellAttributesGiveTheShellItsSettings) {
    struct Case {
        const char* attributes;
        const char* settings;
    };
    const Case cases[] = {
        {"Type=\"SS_POLYGON\" ORnd=\"0.5\"", "SS 0 factor 0.5 0"},
        {"Type=\"SS_ZENTRAC\" ORnd=\"0.5\"", "SS 0 factor 0.5"},
        {"Type=\"SS_GREGORY\" ORnd=\"-3\"", "SS 1 factor -1 0"},
        {"Type=\"SS_COMPO\" ORnd=\"0.5\"", "SS 2"},
        {"Type=\"SS_POLYGON\" creaseAngle=\"0.5\"", "SS 0 crease 0.5"},
        {"Type=\"SS_ZENTRAC\" creaseAngle=\"0.5\"", "SS 0 factor 0 crease 0.5"},
        {"Type=\"SS_GREGORY\" creaseAngle=\"0.5\"", "SS 1"},
        {"Type=\"SS_COMPO\" creaseAngle=\"0.5\"", "SS 2"},
        {"Type=\"SS_POLYGON\" creaseAngle=\"0\"", "SS 0"},
        {"Type=\"SS_POLYGON\" creaseAngle=\"-1\"", "SS 0"},
        {"Type=\"SS_POLYGON\" divNum=\"4\"", "SS 0 tess -1 4 -1"},
        {"Type=\"SS_POLYGON\" tsType=\"adaptive\" divTol=\"0.01\"", "SS 0 tess 2 -1 0.01"},
        {"Type=\"SS_POLYGON\" tsType=\"quick\" divNum=\"0\" divTol=\"0\"", "SS 0 tess 0 0 0"},
        {"Type=\"SS_POLYGON\" tsType=\"abstract\"", "SS 0 tess 3 -1 -1"},
        {"Type=\"SS_POLYGON\" tsType=\"fast\"", "SS 0"},
        {"Type=\"SS_GREGORY\" tsType=\"default\"", "SS 1 tess 1 -1 -1"},
        {"Type=\"SS_POLYGON\" visibility=\"false\"", "SS 0 hidden"},
        {"Type=\"SS_POLYGON\" visibility=\"true\"", "SS 0"},
        {"Type=\"SS_POLYGON\" visibility=\"FALSE\"", "SS 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        znModel* model =
            ReadText(kw3kit::DocumentText(kw3kit::ShellElement(kw3kit::HandCube(), c.attributes)));
        ASSERT_NE(model->FirstShell(), nullptr);
        EXPECT_EQ(Settings(model->FirstShell()), c.settings);
    }
}

TEST_F(KWF3ShellTest, ShellSettingsAreWrittenOnlyWhereTheyAreNotTheDefault) {
    struct Case {
        const char* name;
        std::function<void(znShell*)> arrange;
        const char* attributes;
    };
    znSsOp& ops = *zn_World->SurfaceShapeOps();
    const Case cases[] = {
        {"nothing", [](znShell*) {}, "Type=SS_POLYGON"},
        {"a crease angle", [](znShell* s) { Scene()->SetCreaseAngle(s, 0.5); },
         "Type=SS_POLYGON creaseAngle=0.5"},
        {"a crease angle of 0", [](znShell* s) { Scene()->SetCreaseAngle(s, 0.0); },
         "Type=SS_POLYGON"},
        {"a round factor", [&](znShell* s) { ops.SetShellRoundFactor(s->SurfaceSet(), 0.25, 0); },
         "ORnd=0.25 Type=SS_POLYGON"},
        {"a round factor of 0",
         [&](znShell* s) { ops.SetShellRoundFactor(s->SurfaceSet(), 0.0, 0); }, "Type=SS_POLYGON"},
        {"a Zentrac shell with a crease angle",
         [&](znShell* s) {
             ops.SetShellRoundFactor(s->SurfaceSet(), 0.25, 1);
             Scene()->SetCreaseAngle(s, 0.5);
         },
         "ORnd=0.25 Type=SS_ZENTRAC"},
        {"a Zentrac shell of factor 0",
         [&](znShell* s) { ops.SetShellRoundFactor(s->SurfaceSet(), 0.0, 1); }, "Type=SS_ZENTRAC"},
        {"a tessellation setting", [](znShell* s) { Scene()->SetTessMode(s, 1, 4, 0.01); },
         "Type=SS_POLYGON divNum=4 divTol=0.01 tsType=default"},
        {"a mode without a name", [](znShell* s) { Scene()->SetTessMode(s, 7, -1, 0.5); },
         "Type=SS_POLYGON divTol=0.5"},
        {"a division number alone", [](znShell* s) { Scene()->SetTessMode(s, -1, 4, -1.0); },
         "Type=SS_POLYGON divNum=4"},
        {"hidden", [](znShell* s) { Scene()->SetVisibilityOff(s, 1); },
         "Type=SS_POLYGON visibility=false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znShell* cube = Build(roundtest::Cube());
        InStep([&] { c.arrange(cube); });
        const std::string path = File("settings.kw3");
        znFileKWF3::Write(ArrayOf({cube}), path.c_str(), 1, 0);
        EXPECT_EQ(ShellAttributes(Slurp(path)), c.attributes);
    }
}

// Every shape a file names: surface shells by their kind and the form of their round
// factor, curve shells by their kind (their edges are the later parts' to write).
TEST_F(KWF3ShellTest, TheTypeWrittenNamesTheShape) {
    struct Case {
        const char* type;
        std::function<znShell*()> make;
    };
    znSsOp& ops = *zn_World->SurfaceShapeOps();
    const auto curve = [](int kind) {
        return [kind] {
            znPoint at;
            at.SetPosition(znVector(1, 2, 3), 0.0);
            return zn_World->Euler()->MakeCs(kind, &at)->Vertex()->Shell();
        };
    };
    const Case cases[] = {
        {"SS_POLYGON", [] { return Build(roundtest::Cube()); }},
        {"SS_ZENTRAC",
         [&] {
             znShell* s = Build(roundtest::Cube());
             ops.SetShellRoundFactor(s->SurfaceSet(), 0.0, 1);
             return s;
         }},
        {"SS_GREGORY",
         [&] {
             znShell* s = Build(roundtest::Cube());
             ops.RoundShell(s->SurfaceSet());
             return s;
         }},
        {"SS_COMPO",
         [&] {
             znShell* s = Build(roundtest::Cube());
             zn_World->Euler()->SetShellShape(s, -1, 2);
             return s;
         }},
        {"CS_POLYLN", curve(0)},
        {"CS_BEZIER", curve(1)},
        {"CS_COMPO", curve(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        znShell* shell = nullptr;
        InStep([&] { shell = c.make(); });
        const std::string path = File("type.kw3");
        znFileKWF3::Write(ArrayOf({shell}), path.c_str(), 1, 0);
        EXPECT_EQ(ShellAttributes(Slurp(path)), std::string("Type=") + c.type);
    }
}

// A Zentrac shell is read as its control mesh with the one-value factor 0 when it has no
// ORnd; read modes 1 and 2 round it once the document is read: in place, or as a visible
// rounded partner beside the hidden control mesh, both Zentrac shells then.
TEST_F(KWF3ShellTest, ZentracShellsAreRoundedAsTheReadModeAsks) {
    const std::string text = kw3kit::DocumentText(
        kw3kit::ShellElement(kw3kit::HandCube(), "Type=\"SS_ZENTRAC\"") +
        kw3kit::ShellElement(kw3kit::HandCube(), "Type=\"SS_POLYGON\" Id=\"plain\""));
    for (const int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        znModel* model = ReadText(text, mode);
        std::vector<znShell*> zentrac;
        std::vector<znShell*> others;
        for (znShell* s : cmdkit::Shells(model))
            (znFileKWF3Write::IsZentracShell(s) != 0 ? zentrac : others).push_back(s);
        ASSERT_EQ(others.size(), 1u);
        EXPECT_EQ(Settings(others[0]), "SS 0");
        ASSERT_EQ(zentrac.size(), mode == 2 ? 2u : 1u);
        if (mode == 2) {
            znShell* control = zentrac[0]->SurfaceSet()->ShapeKind() == 0 ? zentrac[0] : zentrac[1];
            znShell* rounded = control == zentrac[0] ? zentrac[1] : zentrac[0];
            EXPECT_EQ(Settings(control), "SS 0 factor 0 hidden");
            EXPECT_EQ(Settings(rounded), "SS 1 factor 0");
            EXPECT_EQ(zn_World->SurfaceShapeOps()->GetRoundLinkShell(control->SurfaceSet()),
                      rounded->SurfaceSet());
            // Of the linked pair only the control mesh is written.
            const std::string path = File("pair.kw3");
            znFileKWF3::Write(ArrayOf({rounded, control}), path.c_str(), 1, 0);
            EXPECT_EQ(ShellAttributes(Slurp(path)), "Type=SS_ZENTRAC visibility=false");
        } else {
            EXPECT_EQ(Settings(zentrac[0]), mode == 1 ? "SS 1 factor 0" : "SS 0 factor 0");
        }
        EXPECT_EQ(topo::CheckStructure(*model), "");
    }
}

TEST_F(KWF3ShellTest, OfALinkedPairOnlyThePolygonShellIsWritten) {
    znShell* cube = Build(roundtest::Cube());
    znShell* rounded = nullptr;
    InStep([&] {
        znSsOp& ops = *zn_World->SurfaceShapeOps();
        znSs* copy = ops.CopyShell(cube->SurfaceSet());
        ops.RoundShell(copy);
        ops.LinkRoundShell(cube->SurfaceSet(), copy);
        rounded = copy->Shell();
    });
    const std::string path = File("pair.kw3");
    for (const auto& shells : {ArrayOf({cube, rounded}), ArrayOf({rounded, cube})}) {
        znFileKWF3::Write(shells, path.c_str(), 1, 0);
        const auto document = znKWF3::Document::Parse(Slurp(path));
        const std::vector<xercesc::DOMElement*> written = kw3kit::ShellElements(*document);
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(kw3kit::Utf8(written[0], u"Type"), "SS_POLYGON");
    }
    // Alone the rounded shell is a Gregory shell of its own.
    InStep([&] { zn_World->SurfaceShapeOps()->UnlinkRoundShell(cube->SurfaceSet()); });
    znFileKWF3::Write(ArrayOf({rounded}), path.c_str(), 1, 0);
    EXPECT_EQ(ShellAttributes(Slurp(path)), "Type=SS_GREGORY");
}

// A rounded Zentrac shell that no control mesh stands for goes out as the control mesh
// that rounds to it, and reads back rounded as it was; the model keeps the rounded shell.
TEST_F(KWF3ShellTest, AnUnlinkedRoundedZentracShellGoesOutAsItsControlMesh) {
    znShell* cube = Build(roundtest::Cube());
    InStep([&] {
        znSsOp& ops = *zn_World->SurfaceShapeOps();
        ops.SetShellRoundFactor(cube->SurfaceSet(), 0.5, 1);
        ops.RoundShell(cube->SurfaceSet());
    });
    ASSERT_EQ(cube->SurfaceSet()->ShapeKind(), 1);
    const std::string before = State();
    const std::string text = WriteText(Model(), 1);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(ShellAttributes(text), "ORnd=0.5 Type=SS_ZENTRAC");
    // The control mesh lies outside the rounded shell.
    znArray<znVector> points;
    const auto document = znKWF3::Document::Parse(text);
    znKWF3::ParseVectorList(znKWF3::FirstChildText(znKWF3::FirstChildElement(
                                kw3kit::ShellElements(*document)[0], u"XYZ")),
                            points, 3);
    ASSERT_EQ(points.Size(), 8);
    double far = 0.0;
    for (const znVertex* v = cube->VertexRing(); v != nullptr; v = v->Next())
        far = std::max(far, std::fabs(v->Position()[0]));
    EXPECT_GT(std::fabs(points[0][0]), far);

    znModel* again = ReadText(text, 1);
    EXPECT_EQ(exchange::Dump(*again, {1e-9, 12}), exchange::Dump(*Model(), {1e-9, 12}));
}

// A file names an edge by its two vertices and a loop by its corners, so an edge that
// closes on its vertex is split twice and each of two edges between one pair of vertices
// once; a read takes the inserted vertices out again.
TEST_F(KWF3ShellTest, AmbiguousEdgesAreSplitForTheFileOnly) {
    struct Case {
        const char* name;
        int step;  // Mef from a face's first corner to the corner this far on
    };
    for (const Case c :
         {Case{"an edge that closes on its vertex", 0}, Case{"two edges between one pair", 1}}) {
        SCOPED_TRACE(c.name);
        znShell* cube = Build(roundtest::Cube());
        InStep([&] {
            znHalfEdge* h = cube->FaceRing()->OuterLoop()->FirstHalfEdge();
            zn_World->Euler()->Mef(h, c.step == 0 ? h : h->Next(), nullptr);
        });
        ASSERT_EQ(CountsOf(cube), (Counts{8, 13, 7}));
        const std::string before = State();
        const std::string path = File("split.kw3");
        znFileKWF3::Write(ArrayOf({cube}), path.c_str(), 1, 0);
        EXPECT_EQ(State(), before);
        const std::string text = Slurp(path);
        EXPECT_EQ(kw3kit::XyzCount(text), 10);
        znModel* read = ReadText(text);
        ASSERT_NE(read->FirstShell(), nullptr);
        EXPECT_EQ(CountsOf(read->FirstShell()), (Counts{8, 13, 7}));
        EXPECT_EQ(topo::CheckStructure(*read), "");
        EXPECT_EQ(exchange::Dump(*read), exchange::Dump(*Model()));
        InStep([&] { zn_World->Euler()->KillShell(cube); });
    }
}

// A face without a surface is written only where the builder would not make it again:
// around a vertex where the border passes twice (classification 2), with its outer loop
// and NG; a plain opening is left to the builder. NG marks a face whatever its value.
TEST_F(KWF3ShellTest, FacesWithoutASurfaceTravelWhereTheBuilderNeedsThem) {
    struct Case {
        const char* name;
        roundtest::Mesh mesh;
        std::vector<int> bare;  // faces whose surfaces go
        int written;            // NG faces in the file
    };
    const Case cases[] = {
        {"an opening", roundtest::Cube(), {1}, 0},
        {"two openings at one vertex", remeshkit::Octahedron(), {0, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znModel* model = zn_World->Euler()->CreateModel(1);
        made_.push_back(model);
        zn_World->Euler()->SetCurrentModel(model);
        znShell* shell = Build(c.mesh);
        InStep([&] {
            std::vector<znFace*> faces;
            for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
                faces.push_back(f);
            // The ring lists the faces last made first.
            std::reverse(faces.begin(), faces.end());
            for (const int i : c.bare)
                zn_World->Euler()->DetachSurface(faces[static_cast<std::size_t>(i)]);
        });
        const std::string text = WriteText(model);
        int ng = 0;
        const auto document = znKWF3::Document::Parse(text);
        for (const xercesc::DOMElement* face :
             kw3kit::FaceElements(kw3kit::ShellElements(*document)[0])) {
            if (znKWF3::FindAttribute(face, u"NG") == nullptr) continue;
            ++ng;
            EXPECT_EQ(kw3kit::Utf8(face, u"NG"), "1");
            EXPECT_EQ(kw3kit::Utf8(face, u"ix").find("-1"), std::string::npos);
        }
        EXPECT_EQ(ng, c.written);
        znModel* read = ReadText(text);
        EXPECT_EQ(exchange::Dump(*read), exchange::Dump(*model)) << text;
        EXPECT_EQ(topo::CheckStructure(*read), "");
    }
}

TEST_F(KWF3ShellTest, NGOfAnyValueLeavesAFaceWithoutASurface) {
    kw3kit::ShellText cube = kw3kit::HandCube();
    std::string shell = kw3kit::ShellElement(cube, "Type=\"SS_POLYGON\"");
    const std::string top = "<Face ix=\"1 5 7 3\"/>";
    ASSERT_NE(shell.find(top), std::string::npos);
    shell.replace(shell.find(top), top.size(), "<Face ix=\"1 5 7 3\" NG=\"0\"/>");
    znModel* model = ReadText(kw3kit::DocumentText(shell));
    int bare = 0;
    for (const znFace* f = model->FirstShell()->FaceRing(); f != nullptr; f = f->Next())
        bare += f->Surface() == nullptr ? 1 : 0;
    EXPECT_EQ(bare, 1);
    EXPECT_EQ(CountsOf(model->FirstShell()), (Counts{8, 12, 6}));
}

// Corners with a texture coordinate each get an entry, and equal ones share it; a face
// without coordinates has no tx, a shell without any no UV. (Only a textured face keeps
// coordinates.)
TEST_F(KWF3ShellTest, TextureCoordinatesAreMergedIntoUV) {
    znShell* cube = Build(roundtest::Cube());
    EXPECT_EQ(WriteText(Model()).find("UV"), std::string::npos);
    znFace* face = cube->FaceRing();
    InStep([&] {
        const znTexture texture("wood", 0x100, 0, "wood.png", -1, 1.0);
        Scene()->SetTextureIndex(face, Scene()->SetTexture(Model(), texture, 0), 0);
        const double uv[4][2] = {{0.5, 0.5}, {0.25, 0}, {0.5, 0.5}, {0.5 + 4e-7, 0.5}};
        znHalfEdge* h = face->OuterLoop()->FirstHalfEdge();
        for (const auto& c : uv) {
            Scene()->SetTexCoord(h, znVector(c[0], c[1], 0.0));
            h = h->Next();
        }
    });
    const std::string text = WriteText(Model());
    const auto document = znKWF3::Document::Parse(text);
    const xercesc::DOMElement* shell = kw3kit::ShellElements(*document)[0];
    EXPECT_EQ(znUtf16ToUtf8(znKWF3::FirstChildText(znKWF3::FirstChildElement(shell, u"UV"))),
              "\n\t\t\t0.25 0,\n\t\t\t0.5 0.5\n\t\t");
    int withTx = 0;
    for (const xercesc::DOMElement* f : kw3kit::FaceElements(shell)) {
        if (znKWF3::FindAttribute(f, u"tx") == nullptr) continue;
        ++withTx;
        EXPECT_EQ(kw3kit::Utf8(f, u"tx"), "1 0 1 1");
    }
    EXPECT_EQ(withTx, 1);
}

// Faces that make separate pieces make separate shells: the Shell element's settings go
// to the piece of XYZ index 0, and the others stay in the read, as new shells of a merge.
TEST_F(KWF3ShellTest, SeveralPiecesStayInTheRead) {
    kw3kit::ShellText two = kw3kit::HandCube();
    for (int i = 0; i < 8; ++i)
        two.points.push_back(two.points[static_cast<std::size_t>(i)] + znVector(0, 0, 5));
    std::vector<kw3kit::Loops> moved;
    for (const kw3kit::Loops& face : two.faces) {
        std::vector<int> loop = face[0];
        for (int& corner : loop)
            corner += 8;
        moved.push_back({loop});
    }
    // Listed first, so that the piece of index 0 is not the first the builder makes.
    two.faces.insert(two.faces.begin(), moved.begin(), moved.end());
    const std::string path = File("pieces.kw3");
    Spit(path, kw3kit::DocumentText(kw3kit::ShellElement(
                   two, "Type=\"SS_POLYGON\" Id=\"first\" creaseAngle=\"0.5\"")));
    Build(roundtest::Cube());
    znArray<znShell*> shells;
    znFileKWF3::Read(Model(), path.c_str(), 0, &shells, nullptr, nullptr);
    ASSERT_EQ(shells.Size(), 2);
    EXPECT_EQ(cmdkit::Shells(Model()).size(), 3u);
    int named = 0;
    for (int i = 0; i < shells.Size(); ++i) {
        EXPECT_EQ(CountsOf(shells[i]), (Counts{8, 12, 6}));
        const char* id = Scene()->GetUserID(shells[i]);
        if (id == nullptr) {
            EXPECT_EQ(Settings(shells[i]), "SS 0");
            continue;
        }
        ++named;
        EXPECT_STREQ(id, "first");
        EXPECT_EQ(Settings(shells[i]), "SS 0 crease 0.5");
        bool holdsOrigin = false;
        for (const znVertex* v = shells[i]->VertexRing(); v != nullptr; v = v->Next())
            holdsOrigin = holdsOrigin || v->Position().IsZero(1e-12) != 0;
        EXPECT_TRUE(holdsOrigin);
    }
    EXPECT_EQ(named, 1);
}

// Points past those the faces use stay as the shell's extra points, for the parts that
// name them.
TEST_F(KWF3ShellTest, PointsBeyondTheFacesAreKeptAsExtraPoints) {
    kw3kit::ShellText cube = kw3kit::HandCube();
    cube.points.emplace_back(5, 6, 7);
    cube.points.emplace_back(8, 9, 10);
    const std::string text =
        kw3kit::DocumentText(kw3kit::ShellElement(cube, "Type=\"SS_POLYGON\""));
    std::vector<std::string> extra;
    int vertexPoints = 0;
    znFileKWF3Read::SetPassHook([&](znFileKWF3Read& reader, std::string_view pass) {
        if (pass != "ResolveGroupRefs") return;
        vertexPoints = reader.shellState.points.Size();
        for (int i = 0; i < reader.shellState.extraPoints.Size(); ++i)
            extra.push_back(kw3kit::Number(reader.shellState.extraPoints[i][0]) + " " +
                            kw3kit::Number(reader.shellState.extraPoints[i][1]) + " " +
                            kw3kit::Number(reader.shellState.extraPoints[i][2]));
    });
    ReadText(text);
    EXPECT_EQ(vertexPoints, 8);
    EXPECT_EQ(extra, (std::vector<std::string>{"5 6 7", "8 9 10"}));
}

}  // namespace
