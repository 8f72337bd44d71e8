// VRML97 import: shells, groups, transforms, user ids, crease angles, materials and
// textures from a scene; merging; names of the table entries; and scenes that must be
// refused with every model as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "ExchangeDump.h"
#include "ModelDump.h"
#include "FileBytes.h"
#include "GzipKit.h"
#include "Invariants.h"
#include "RefusalWords.h"
#include "VrmlKit.h"
#include "znError.h"
#include "znEdge.h"
#include "znFace.h"
#include "znFileBytes.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znLevelJoins.h"
#include "znLoop.h"
#include "znHstOp.h"
#include "znMatrix.h"
#include "znReadReport.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znPolygon.h"
#include "znReadReport.h"
#include "znShape.h"
#include "znShell.h"
#include "znShellExchange.h"
#include "znSsOp.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using testfiles::Spit;
using vrmlkit::FaceSetShape;
using vrmlkit::Shells;
using vrmlkit::ShiftedCopies;
using vrmlkit::SlitPlate;
using vrmlkit::VrmlTest;

std::string Wrl(const std::string& body) {
    return vrmlkit::Scene(body);
}

// A unit square of two triangles at height z, with its appearance and DEF text.
std::string Square(double z, const std::string& appearance = "", const std::string& def = "",
                   const std::string& extra = "") {
    const std::string h = std::to_string(z);
    return def + "Shape { " + appearance + " geometry IndexedFaceSet { coord Coordinate { point [ 0 0 " +
           h + ", 1 0 " + h + ", 1 1 " + h + ", 0 1 " + h + " ] } coordIndex [ 0 1 2 -1 0 2 3 -1 ] " +
           extra + " } }\n";
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Groups each holding the one before, the first holding first, defined in a Switch, where
// the import does not look, and used once at the root: as deep as the chain is long, from
// text of no nesting.
std::string Chain(int length, const std::string& first) {
    std::string text = "Switch { choice [\nDEF N1 Group { children [ " + first + " ] }\n";
    for (int i = 2; i <= length; ++i)
        text += "DEF N" + std::to_string(i) + " Group { children [ USE N" + std::to_string(i - 1) +
                " ] }\n";
    return text + "] }\nUSE N" + std::to_string(length) + "\n";
}

// The scene written to path and read as a new model, which made keeps for the fixture to
// delete; null where the read refuses it in words, the reason in report.
znModel* ReadOrRefuse(const std::string& path, const std::string& scene, znReadReport& report,
                      std::vector<znModel*>& made) {
    Spit(path, Wrl(scene));
    try {
        made.push_back(
            znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr, &report));
        return made.back();
    } catch (const znErrInvFormat&) {
        return nullptr;
    }
}

// What a model holds, in a few words, a line each in sorted order: per group its user id,
// its matrix's diagonal and translation (to 1e-6), its shells and child groups; per root
// shell its user id.
std::string Outline(const znModel& model) {
    std::vector<std::string> lines;
    const auto number = [](double v) { return std::round(v * 1e6) / 1e6 + 0.0; };
    const auto id = [](const znElem* e) {
        const char* text = Scene()->GetUserID(e);
        return std::string(text != nullptr ? text : "-");
    };
    for (znGroup* g = model.FirstGroup(); g != nullptr; g = g->Next()) {
        std::string out = "group " + id(g);
        if (const znMatrix* m = g->Transform()) {
            char text[96];
            std::snprintf(text, sizeof text, " [%g %g %g | %g %g %g]", number(m->Element(0, 0)),
                          number(m->Element(1, 1)), number(m->Element(2, 2)),
                          number(m->Element(3, 0)), number(m->Element(3, 1)),
                          number(m->Element(3, 2)));
            out += text;
        }
        out += " shells " + std::to_string(g->GetShells().Size()) + " groups " +
               std::to_string(g->GetChildGroups().Size()) + "\n";
        lines.push_back(out);
    }
    for (znShell* s : Shells(model)) {
        if (s->Group() == nullptr) lines.push_back("shell " + id(s) + "\n");
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += line;
    return out;
}

int MaterialOf(const znShell& shell) {
    for (znFace* f = shell.FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() != nullptr) return Scene()->GetMaterialIndex(f);
    }
    return -1;
}

int TextureOf(const znShell& shell, int* eachFace = nullptr) {
    int each = 0;
    for (znFace* f = shell.FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() != nullptr) {
            const int index = Scene()->GetTextureIndex(f, &each);
            if (eachFace != nullptr) *eachFace = each;
            return index;
        }
    }
    return -1;
}

std::string EntryNames(const znModel& model) {
    std::string out = "materials";
    for (int i = 1; i <= Scene()->GetMaterialCount(&model, nullptr); ++i) {
        const znMaterial entry = Scene()->GetMaterial(&model, i);
        out += std::string(" ") + (entry.Name() != nullptr ? entry.Name() : "(none)");
    }
    out += " textures";
    for (int i = 1; i <= Scene()->GetTextureCount(&model, nullptr); ++i) {
        const znTexture entry = Scene()->GetTexture(&model, i);
        out += std::string(" ") + (entry.Name() != nullptr ? entry.Name() : "(none)");
    }
    return out;
}

TEST_F(VrmlTest, ScenesBecomeShellsGroupsAndTableEntries) {
    struct Row {
        const char* what;
        std::string text;
        std::string outline;
        std::function<void(znModel&)> check;
    };
    const std::string material = "appearance Appearance { material DEF Red Material { "
                                 "diffuseColor 1 0 0 } }";
    const Row rows[] = {
        {"a root Shape makes a shell in no group", Wrl(Square(0)), "shell -\n", nullptr},
        {"nested Groups make nested groups",
         Wrl("DEF _outer Group { children [ " + Square(0) + " DEF _inner Group { children [ " +
             Square(1) + Square(2) + " ] } ] }"),
         "group inner shells 2 groups 0\ngroup outer shells 1 groups 1\n", nullptr},
        {"a Transform with scale 2 gives its group that matrix, the shells as written",
         Wrl("Transform { scale 2 2 2 translation 1 2 3 children [ " + Square(1) + " ] }"),
         "group - [2 2 2 | 1 2 3] shells 1 groups 0\n",
         [](znModel& model) {
             znBox box;
             Shells(model)[0]->GetBox(box, 0);
             EXPECT_DOUBLE_EQ(box.Max()[2], 1.0);
         }},
        {"a Transform about its center with a rotation",
         Wrl("Transform { center 1 0 0 rotation 0 0 1 3.14159265358979 children [ " + Square(0) +
             " ] }"),
         "group - [-1 -1 1 | 2 0 0] shells 1 groups 0\n", nullptr},
        {"DEF names less one underscore are user ids; a lone underscore is none",
         Wrl(Square(0, "", "DEF _wing ") + Square(3, "", "DEF _ ") +
             "Shape { geometry DEF _tail IndexedFaceSet { coord Coordinate { point [ 0 0 6, 1 0 6, "
             "1 1 6 ] } coordIndex [ 0 1 2 ] } }"),
         "shell -\nshell tail\nshell wing\n", nullptr},
        {"a Shape used in two groups makes a shell in each",
         Wrl("Group { children [ " + Square(0, "", "DEF _s ") +
             " ] } Group { children [ USE _s ] }"),
         "group - shells 1 groups 0\ngroup - shells 1 groups 0\n", nullptr},
        {"a group used twice makes its group and shells each time",
         Wrl("DEF _g Group { children [ " + Square(0) + Square(1) +
             " ] } Transform { translation 0 0 5 children [ USE _g " + Square(2) + " ] }"),
         "group - [1 1 1 | 0 0 5] shells 1 groups 1\ngroup g shells 2 groups 0\ngroup g shells 2 groups 0\n", nullptr},
        {"a group's child groups are read after its Shapes, before and after them",
         Wrl("Group { children [ DEF _a Group { children [ " + Square(0) + " ] } " + Square(1) +
             Square(2) + " DEF _b Group { children [ " + Square(3) + " ] } ] }"),
         "group - shells 2 groups 2\ngroup a shells 1 groups 0\ngroup b shells 1 groups 0\n", nullptr},
        {"one Material used twice gives one entry",
         Wrl(Square(0, material) + Square(3, "appearance Appearance { material USE Red }")),
         "shell -\nshell -\n",
         [](znModel& model) {
             EXPECT_EQ(EntryNames(model), "materials Red textures");
             for (znShell* s : Shells(model))
                 EXPECT_EQ(MaterialOf(*s), 1);
             const znMaterial red = Scene()->GetMaterial(&model, 1);
             EXPECT_DOUBLE_EQ(red.diffuseColor[0], 1.0);
             EXPECT_DOUBLE_EQ(red.diffuseColor[1], 0.0);
         }},
        {"one texture used twice gives one entry; a PixelTexture keeps its header text",
         Wrl(Square(0, "appearance Appearance { texture DEF P PixelTexture { image 2 2 3 "
                       "0x010203 0x040506 0x070809 0x0A0B0C repeatS FALSE } }") +
             Square(3, "appearance Appearance { texture USE P }")),
         "shell -\nshell -\n",
         [](znModel& model) {
             ASSERT_EQ(Scene()->GetTextureCount(&model, nullptr), 1);
             const znTexture t = Scene()->GetTexture(&model, 1);
             EXPECT_EQ(t.format, 0);
             EXPECT_EQ(t.repeat, 2);
             ASSERT_EQ(t.Pixels().Size(), 18);
             EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.Pixels().Data()), 18),
                       std::string("2 2 3 \x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C"));
             for (znShell* s : Shells(model))
                 EXPECT_EQ(TextureOf(*s), 1);
         }},
        {"an ImageTexture gives format 257 and its url",
         Wrl(Square(0, "appearance Appearance { texture ImageTexture { url \"tex/a b.png\" } }")),
         "shell -\n",
         [](znModel& model) {
             const znTexture t = Scene()->GetTexture(&model, 1);
             EXPECT_EQ(t.format, 257);
             EXPECT_EQ(t.repeat, 3);
             EXPECT_STREQ(reinterpret_cast<const char*>(t.Pixels().Data()), "tex/a b.png");
             EXPECT_EQ(EntryNames(model), "materials textures 1");
         }},
        {"an empty url and an image without pixels give no texture",
         Wrl(Square(0, "appearance Appearance { texture ImageTexture { url \"\" } }") +
             Square(3, "appearance Appearance { texture PixelTexture { } }")),
         "shell -\nshell -\n",
         [](znModel& model) {
             EXPECT_EQ(Scene()->GetTextureCount(&model, nullptr), 0);
             for (znShell* s : Shells(model))
                 EXPECT_EQ(TextureOf(*s), 0);
         }},
        {"texture coordinates indexed apart set the each-face flag",
         Wrl(Square(0, "appearance Appearance { texture ImageTexture { url \"a.png\" } }", "",
                    "texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] } "
                    "texCoordIndex [ 3 2 1 -1 3 1 0 -1 ]")),
         "shell -\n",
         [](znModel& model) {
             int each = -1;
             EXPECT_EQ(TextureOf(*Shells(model)[0], &each), 1);
             EXPECT_EQ(each, 1);
         }},
        {"a texCoordIndex of another length is ignored, even one that names nothing",
         Wrl(Square(0, "appearance Appearance { texture ImageTexture { url \"a.png\" } }", "",
                    "texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] } "
                    "texCoordIndex [ 99 2 1 ]")),
         "shell -\n",
         [](znModel& model) {
             int each = -1;
             EXPECT_EQ(TextureOf(*Shells(model)[0], &each), 1);
             EXPECT_EQ(each, 0);
         }},
        {"creaseAngle goes to every shell of the face set",
         Wrl(Square(0, "", "", "creaseAngle 0.5")), "shell -\n",
         [](znModel& model) {
             EXPECT_FLOAT_EQ(static_cast<float>(Scene()->GetCreaseAngle(Shells(model)[0])), 0.5f);
         }},
        {"a Shift_JIS DEF name becomes the same UTF-8 user id",
         Wrl(Square(0, "", "DEF \x96\xbc\x91\x4f ")), "shell \xe5\x90\x8d\xe5\x89\x8d\n", nullptr},
        {"unnamed and numeric entries take their index as name",
         Wrl(Square(0, "appearance Appearance { material Material { } }") +
             Square(3, "appearance DEF Metal Appearance { material Material { } }") +
             Square(6, "appearance Appearance { material DEF 12a Material { } }")),
         "shell -\nshell -\nshell -\n",
         [](znModel& model) { EXPECT_EQ(EntryNames(model), "materials 1 Metal 3 textures"); }},
        {"a line set makes a curve shell whose edges take the material",
         Wrl("Shape { " + material +
             " geometry IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } "
             "coordIndex [ 0 1 2 ] } }"),
         "shell -\n",
         [](znModel& model) {
             znShell* shell = Shells(model)[0];
             ASSERT_NE(shell->EdgeRing(), nullptr);
             EXPECT_EQ(shell->FaceRing() == nullptr || shell->FaceRing()->Surface() == nullptr,
                       true);
             EXPECT_EQ(Scene()->GetMaterialIndex(shell->EdgeRing()), 1);
         }},
        {"nodes of other kinds and face sets without points are skipped",
         Wrl("Viewpoint { } Shape { geometry Box { } } Shape { geometry IndexedFaceSet { "
             "coordIndex [ 0 1 2 ] } } DirectionalLight { }"),
         "", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        znModel* model = Import(row.text);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(Outline(*model), row.outline);
        EXPECT_NE(model->History(), nullptr);
        if (row.check) row.check(*model);
    }
}

// A Transform whose placement cannot be inverted hides what it holds (VRML97 allows a
// scale of 0 until an event scales it): it is skipped whole and counted, wherever it is,
// and the rest of the file opens as it would without it.
TEST_F(VrmlTest, TransformsThatHideTheirSubtreeAreSkippedAndCounted) {
    struct Row {
        const char* what;
        std::string text;
        std::string outline;
        int skipped;
    };
    const auto hidden = [](const std::string& fields, const std::string& children) {
        return "Transform { " + fields + " children [ " + children + " ] }\n";
    };
    const Row rows[] = {
        {"scale 0 0 0 beside a Shape", Wrl(Square(0) + hidden("scale 0 0 0", Square(1))),
         "shell -\n", 1},
        {"a zero scale on one axis only", Wrl(Square(0) + hidden("scale 1 0 1", Square(1))),
         "shell -\n", 1},
        {"a zero scale along a turned scale orientation",
         Wrl(Square(0) + hidden("scaleOrientation 0 0 1 0.5 scale 2 1 0 center 1 1 1", Square(1))),
         "shell -\n", 1},
        {"nested under a Transform, with Transforms and geometry of every kind below it",
         Wrl("Transform { translation 1 0 0 children [ " + Square(0) +
             hidden("scale 0 0 0", Square(1) + "Transform { children [ " + Square(2) +
                                       " ] } Shape { geometry Box { } } Switch { }") +
             " ] }"),
         "group - [1 1 1 | 1 0 0] shells 1 groups 0\n", 1},
        {"a sibling Transform in the same Group keeps its shells",
         Wrl("DEF _both Group { children [ " + hidden("scale 0 1 1", Square(1)) +
             "Transform { translation 0 0 5 children [ " + Square(2) + " ] } ] }"),
         "group - [1 1 1 | 0 0 5] shells 1 groups 0\ngroup both shells 0 groups 1\n", 1},
        {"one hidden Transform used twice is counted twice",
         Wrl("DEF H " + hidden("scale 0 0 0", Square(1)) + "Group { children [ USE H ] }\n" +
             Square(0)),
         "group - shells 0 groups 0\nshell -\n", 2},
        {"a file of one hidden Transform opens with no shapes",
         Wrl(hidden("scale 0 0 0", Square(1))), "", 1},
        {"small scales that invert keep their groups, however deep",
         Wrl(hidden(
             "scale 0.001 0.001 0.001",
             hidden("scale 0.001 0.001 0.001", hidden("scale 0.001 0.001 0.001", Square(0))))),
         "group - [0.001 0.001 0.001 | 0 0 0] shells 0 groups 1\n"
         "group - [0.001 0.001 0.001 | 0 0 0] shells 0 groups 1\n"
         "group - [0.001 0.001 0.001 | 0 0 0] shells 1 groups 0\n",
         0},
        {"a mirror hides nothing", Wrl(hidden("scale -1 1 1", Square(0))),
         "group - [-1 1 1 | 0 0 0] shells 1 groups 0\n", 0},
    };
    const std::string path = File("hidden.wrl");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Spit(path, row.text);
        znReadReport report;
        znModel* model =
            znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr, &report);
        made_.push_back(model);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(Outline(*model), row.outline);
        EXPECT_EQ(report.skipped, row.skipped);
        EXPECT_EQ(report.reason, "");
        EXPECT_EQ(topo::CheckStructure(*model), "");
    }

    // Inserted beside a cube, in one step that Undo takes back whole.
    znShell* cube = Build(roundtest::Cube());
    const std::string before = topo::DumpModel(*Model());
    Spit(path, rows[3].text);
    znReadReport report;
    znArray<znShell*> shells;
    ASSERT_EQ(znFileKWF::ImportVRML(Model(), path.c_str(), 0.001, 0, &shells, nullptr, &report),
              Model());
    EXPECT_EQ(report.skipped, 1);
    EXPECT_EQ(shells.Size(), 1);
    const std::vector<znShell*> all = Shells(*Model());
    EXPECT_EQ(all.size(), 2u);
    EXPECT_NE(std::find(all.begin(), all.end(), cube), all.end());
    zn_World->HistoryOps()->Undo(Model());
    EXPECT_EQ(topo::DumpModel(*Model()), before);
}

TEST_F(VrmlTest, MergeModesJoinShapesOfOneLevelOrNone) {
    // Two squares side by side at the root, and two inside a group.
    const std::string twoSquares =
        "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }"
        " coordIndex [ 0 1 2 3 ] } }\n"
        "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 1 0 0, 2 0 0, 2 1 0, 1 1 0 ] }"
        " coordIndex [ 0 1 2 3 ] } }\n";
    const std::string text = Wrl(twoSquares + "Group { children [ " + twoSquares + " ] }");
    EXPECT_EQ(Outline(*Import(text, 0)), "group - shells 1 groups 0\nshell -\n");
    EXPECT_EQ(Outline(*Import(text, 2)), "group - shells 2 groups 0\nshell -\nshell -\n");
}

// Many faces on one place, read as Open reads them: a book (pages on one spine, tips
// 6.3e-3 apart, a little more than the tolerance, so that they never join), a stack (one
// triangle again and again) in one set naming the same points, in one set of points of
// its own for each copy, or a Shape for each copy, with copies turned over or with a
// corner moved, and a stack of small meshes. Each opens alike in one set and a Shape per
// copy, as the faces' positions say, whatever the file names as one point: copies that
// run a side the same way stay apart there, each a shell of its own, and a copy turned
// over faces one the other way round, the two a closed shell of their own (of 40 copies,
// every third turned, 14 such pairs and 12 copies alone). The shells, faces and vertices
// of each, at the origin and at map coordinates (where the book's tips lie within a
// float's step of each other, and its pages are copies of one triangle; the ten whose tips
// fall on the spine's line there have no area and are left out).
TEST_F(VrmlTest, StacksAndBooksOpenAlikeInOneSetAndAShapePerCopy) {
    using Face = std::vector<znVector>;
    const auto number = [](double v) {
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, v).ptr;
        return std::string(text, end);
    };
    const auto points = [&](const Face& p, const znVector& at) {
        std::string out;
        for (const znVector& q : p)
            out += number(q[0] + at[0]) + " " + number(q[1] + at[1]) + " " + number(q[2] + at[2]) + ", ";
        return out;
    };
    const auto shape = [&](const Face& p, const std::string& runs, const znVector& at) {
        return "Shape { geometry IndexedFaceSet { coord Coordinate { point [ " + points(p, at) +
               "] } coordIndex [ " + runs + "] } }\n";
    };
    const Face t = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    constexpr int n = 40;
    // A copy of the triangle for each i, turned or moved as the row's copy says.
    using Copy = std::function<Face(int)>;
    const auto alike = [&](int) { return t; };
    const auto turnedEachThird = [&](int i) { return i % 3 == 0 ? Face{t[0], t[2], t[1]} : t; };
    const auto movedEachThird = [&](double by) {
        return Copy([&, by](int i) { return i % 3 == 1 ? Face{t[0], t[1], {by, 1, 0}} : t; });
    };
    // Every copy a Shape of its own; all in one set, each with its own points; all in one
    // set naming the first copy's points.
    const auto shapes = [&](const Copy& copy, const znVector& at) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += shape(copy(i), "0 1 2 -1 ", at);
        return text;
    };
    const auto oneSet = [&](const Copy& copy, const znVector& at) {
        Face all;
        std::string runs;
        for (int i = 0; i < n; ++i) {
            const Face f = copy(i);
            all.insert(all.end(), f.begin(), f.end());
            runs += std::to_string(3 * i) + " " + std::to_string(3 * i + 1) + " " +
                    std::to_string(3 * i + 2) + " -1 ";
        }
        return shape(all, runs, at);
    };
    const auto samePoints = [&](bool turnEachThird, const znVector& at) {
        std::string runs;
        for (int i = 0; i < n; ++i)
            runs += turnEachThird && i % 3 == 0 ? "0 2 1 -1 " : "0 1 2 -1 ";
        return shape(t, runs, at);
    };
    const auto book = [&](bool asShapes, const znVector& at) {
        Face p = {{0, 0, 0}, {0, 0, 1}};
        std::string runs, text;
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * M_PI * i / n, radius = n / 1000.0;
            p.push_back({radius * std::cos(a), radius * std::sin(a), 0.5});
            runs += "0 1 " + std::to_string(i + 2) + " -1 ";
            text += shape({p[0], p[1], p.back()}, "0 1 2 -1 ", at);
        }
        return asShapes ? text : shape(p, runs, at);
    };
    // Five copies of a 3 x 3 grid of triangle pairs, each a Shape.
    const auto grids = [&](const znVector& at) {
        Face p;
        std::string runs, text;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x)
                p.push_back({static_cast<double>(x), static_cast<double>(y), 0});
        }
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                const int a = 4 * y + x;
                runs += std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + 5) +
                        " -1 " + std::to_string(a) + " " + std::to_string(a + 5) + " " +
                        std::to_string(a + 4) + " -1 ";
            }
        }
        for (int i = 0; i < 5; ++i)
            text += shape(p, runs, at);
        return text;
    };
    const struct Row {
        const char* what;
        std::function<std::string(const znVector&)> body;
        const char* origin;
        const char* far;
    } rows[] = {
        {"a book in one set", [&](const znVector& at) { return book(false, at); }, "40 80 120", "30 60 90"},
        {"a book of Shapes", [&](const znVector& at) { return book(true, at); }, "40 80 120", "30 60 90"},
        {"a stack in one set of three points", [&](const znVector& at) { return samePoints(false, at); }, "40 80 120", "40 80 120"},
        {"a stack in one set of three points, every third turned",
         [&](const znVector& at) { return samePoints(true, at); }, "26 52 78", "26 52 78"},
        {"a stack in one set", [&](const znVector& at) { return oneSet(alike, at); }, "40 80 120", "40 80 120"},
        {"a stack of Shapes", [&](const znVector& at) { return shapes(alike, at); }, "40 80 120", "40 80 120"},
        {"a stack of Shapes, every third turned",
         [&](const znVector& at) { return shapes(turnedEachThird, at); }, "26 52 78", "26 52 78"},
        {"a stack of Shapes, every third with a corner moved by 0.25",
         [&](const znVector& at) { return shapes(movedEachThird(0.25), at); }, "40 80 120", "40 80 120"},
        {"a stack in one set, every third with a corner moved by 0.25",
         [&](const znVector& at) { return oneSet(movedEachThird(0.25), at); }, "40 80 120", "40 80 120"},
        {"a stack of Shapes, every third with a corner moved within the tolerance",
         [&](const znVector& at) { return shapes(movedEachThird(2e-4), at); }, "40 80 120", "40 80 120"},
        {"a stack of small meshes", grids, "5 95 80", "5 95 80"},
    };
    for (const Row& row : rows) {
        for (const bool far : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (far ? ", at map coordinates" : ""));
            const znModel* model = Import(Wrl(row.body(far ? znVector(500000, 4000000, 0) : znVector(0, 0, 0))));
            ASSERT_NE(model, nullptr);
            std::size_t shells = 0, faces = 0, vertices = 0;
            for (znShell* shell : Shells(*model)) {
                ++shells;
                for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
                    ++faces;
                for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
                    ++vertices;
            }
            EXPECT_EQ(std::to_string(shells) + " " + std::to_string(faces) + " " + std::to_string(vertices),
                      far ? row.far : row.origin);
            EXPECT_EQ(topo::CheckInvariants(*model), "");
        }
    }
}

// Face sets as the reader holds them: points and index runs.
struct FaceSets {
    std::vector<std::vector<znVector>> points;
    std::vector<std::vector<int>> runs;

    void Add(std::vector<znVector> p, std::vector<int> r) {
        points.push_back(std::move(p));
        runs.push_back(std::move(r));
    }
    std::vector<znPolygon> Polygons() const {
        std::vector<znPolygon> sets(points.size());
        for (std::size_t s = 0; s < sets.size(); ++s) {
            for (const znVector& p : points[s])
                sets[s].Points().Append(p);
            for (const int index : runs[s])
                sets[s].PointRuns().Append(index);
            sets[s].SetFlags(znPolygon::kOrientation | znPolygon::kTriangles);
        }
        return sets;
    }
};

// A field of tiles x tiles tiles of cells x cells squares, each square two triangles, on
// z = 0.1 x y; tiles listed in `skip` (row * tiles + column) are left out. Tiles share
// their border points by position only.
FaceSets Tiles(int tiles, int cells, const std::vector<int>& skip = {}) {
    FaceSets sets;
    const int side = cells + 1;
    for (int tj = 0; tj < tiles; ++tj) {
        for (int ti = 0; ti < tiles; ++ti) {
            if (std::find(skip.begin(), skip.end(), tj * tiles + ti) != skip.end()) continue;
            std::vector<znVector> points;
            std::vector<int> runs;
            for (int j = 0; j <= cells; ++j) {
                for (int i = 0; i <= cells; ++i) {
                    const double x = (ti * cells + i) * 0.25, y = (tj * cells + j) * 0.25;
                    points.push_back({x, y, 0.1 * x * y});
                }
            }
            for (int j = 0; j < cells; ++j) {
                for (int i = 0; i < cells; ++i) {
                    const int a = side * j + i;
                    runs.insert(runs.end(), {a, a + 1, a + side + 1, -1, a, a + side + 1, a + side, -1});
                }
            }
            sets.Add(points, runs);
        }
    }
    return sets;
}

// Every face of the sets as a set of its own, with its own points, as Save As writes a
// shell; in reverse order where backwards is set.
FaceSets FacesApart(const FaceSets& sets, bool backwards) {
    FaceSets out;
    for (std::size_t s = 0; s < sets.points.size(); ++s) {
        std::vector<znVector> face;
        for (const int index : sets.runs[s]) {
            if (index >= 0) {
                face.push_back(sets.points[s][static_cast<std::size_t>(index)]);
                continue;
            }
            std::vector<int> run(face.size());
            std::iota(run.begin(), run.end(), 0);
            run.push_back(-1);
            out.Add(face, run);
            face.clear();
        }
    }
    if (backwards) {
        std::reverse(out.points.begin(), out.points.end());
        std::reverse(out.runs.begin(), out.runs.end());
    }
    return out;
}

// The reader welds a level's face sets into one set by positions alone: the sets as a file
// gives them, every face a set of its own, and those in the other order, weld into the same
// shells (by the exchange dump, which ids and ring orders do not reach), with or without a
// history, and into what the faces say: a side joining the two faces that run it opposite
// ways (a piece turned over where its sides run the other piece's the same way), the faces
// along a side of three paired as the solid between them says, two edges between the same
// two vertices where two sheets lie back to back, one vertex where the open fans of one
// piece meet at a corner but two where two pieces do, a face with two corners at one
// position kept whole.
TEST_F(VrmlTest, WeldedFaceSetsHangOnPositionsAlone) {
    struct Row {
        const char* what;
        FaceSets sets;
        std::size_t shells;
        int vertices;
    };
    const auto square = [](double x, double y, bool up = true) {
        std::vector<znVector> p = {{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}};
        return std::pair{p, up ? std::vector<int>{0, 1, 2, 3, -1} : std::vector<int>{3, 2, 1, 0, -1}};
    };
    const auto squares = [&](std::vector<std::pair<double, double>> at, int turned = -1) {
        FaceSets sets;
        for (std::size_t i = 0; i < at.size(); ++i) {
            auto [p, r] = square(at[i].first, at[i].second, static_cast<int>(i) != turned);
            sets.Add(p, r);
        }
        return sets;
    };
    FaceSets cube;
    {
        const std::vector<znVector> c = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                 {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        for (const auto& f : faces)
            cube.Add({c[f[0]], c[f[1]], c[f[2]], c[f[3]]}, {0, 1, 2, 3, -1});
    }
    FaceSets twice = squares({{0, 0}, {1, 0}});
    twice.points[1].push_back(twice.points[1][2]);
    twice.runs[1] = {0, 1, 2, -1, 0, 4, 3, -1};
    FaceSets fan;  // three faces along one side, two running it one way
    fan.Add({{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}}, {0, 1, 2, -1});
    fan.Add({{0, 0, 0}, {1, 0, 0}, {0.5, -1, 0}}, {1, 0, 2, -1});
    fan.Add({{0, 0, 0}, {1, 0, 0}, {0.5, 0, 1}}, {1, 0, 2, -1});
    // Two sheets lying back to back, joined along their border: each sheet's inner side is
    // a side of four faces, and pairs within its own sheet.
    FaceSets sheets;
    {
        const std::vector<znVector> p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        sheets.Add(p, {0, 1, 2, -1, 0, 2, 3, -1, 2, 1, 0, -1, 3, 2, 0, -1});
    }
    // A tent whose apex is two points of one set, tied by a face on the two on each side.
    FaceSets tent;
    {
        std::vector<znVector> p = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0},
                                   {1, 2, 0}, {0, 2, 0}, {0, 1, 0}, {1, 1, 0.5}, {1, 1, 0.5}};
        std::vector<int> r;
        for (int i = 0; i < 8; ++i)
            r.insert(r.end(), {i < 4 ? 8 : 9, i, (i + 1) % 8, -1});
        r.insert(r.end(), {9, 8, 4, -1, 8, 9, 0, -1});
        tent.Add(p, r);
    }
    // Two triangles down to one point from a square above them, meeting there only.
    FaceSets pinched;
    pinched.Add({{0, 0, -1}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}},
                {0, 1, 2, -1, 0, 3, 4, -1, 2, 1, 4, 3, -1});

    const Row rows[] = {
        {"tiles of a field", Tiles(3, 2), 1, 49},
        {"a closed cube of six squares", cube, 1, 8},
        {"tiles round a hole", Tiles(3, 1, {4}), 1, 16},
        {"squares in a row, the middle one turned over", squares({{0, 0}, {1, 0}, {2, 0}}, 1), 1, 8},
        {"squares meeting at a corner", squares({{0, 0}, {1, 1}}), 2, 8},
        {"three faces on one side", fan, 2, 7},
        {"a set naming a position twice", twice, 1, 6},
        {"two sheets back to back", sheets, 1, 4},
        {"a tent whose apex is two points", tent, 1, 10},
        {"two fans of one piece at one point", pinched, 1, 5},
        {"two pieces apart", squares({{0, 0}, {1, 0}, {5, 5}, {6, 5}}), 2, 12},
    };
    const auto welded = [](const FaceSets& sets, int history, std::size_t* shells, int* vertices) {
        znModel* model = zn_World->Euler()->CreateModel(history);
        zn_World->Euler()->SetCurrentModel(model);
        if (history != 0) zn_World->HistoryOps()->Open(model, 0);
        const std::vector<znPolygon> polygons = sets.Polygons();
        std::vector<const znPolygon*> parts;
        for (const znPolygon& set : polygons)
            parts.push_back(&set);
        const znExchange::WeldedFaces weld = znExchange::WeldFaceSets(parts, 0.001);
        znArray<znPoint*> points;
        const znArray<znSs*> built = znExchange::BuildIndexedShells(weld.set, 0, points);
        std::vector<int> inserted(weld.inserted.begin(), weld.inserted.end());
        znExchange::RemoveInsertedVertices(inserted, points, "test", 1);
        znExchange::JoinPinchedPoints(weld.pinches, points);
        *shells = static_cast<std::size_t>(built.Size());
        *vertices = 0;
        for (const znShell* s = model->FirstShell(); s != nullptr; s = s->Next())
            for (const znVertex* v = s->VertexRing(); v != nullptr; v = v->Next())
                ++*vertices;
        const std::string dump = exchange::Dump(*model);
        EXPECT_EQ(topo::CheckInvariants(*model), "");
        if (history != 0) zn_World->HistoryOps()->Close(model);
        zn_World->Euler()->DeleteModel(model, nullptr);
        return dump;
    };
    for (const Row& row : rows) {
        for (const int history : {0, 1}) {
            SCOPED_TRACE(std::string(row.what) + (history != 0 ? ", with a history" : ""));
            std::size_t shells = 0;
            int vertices = 0;
            const std::string asGiven = welded(row.sets, history, &shells, &vertices);
            EXPECT_EQ(shells, row.shells);
            EXPECT_EQ(vertices, row.vertices);
            EXPECT_EQ(welded(FacesApart(row.sets, false), history, &shells, &vertices), asGiven);
            EXPECT_EQ(welded(FacesApart(row.sets, true), history, &shells, &vertices), asGiven);
        }
    }
}

// Two unit quads of one material side by side, and a fin of another material standing on
// the side they share, each a Shape; the first two quads' appearances given.
std::string Fin(const std::string& first, const std::string& second) {
    const std::vector<int> quad = {0, 1, 2, 3, -1};
    return FaceSetShape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, quad, first) +
           FaceSetShape({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, quad, second) +
           FaceSetShape({{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, quad,
                        "Appearance { material Material { diffuseColor 0 0 1 } }");
}

// The Shapes of a level wait to be built together only while nothing else is built: a line
// set builds the face sets read before it, so that a scene ends the same whether the line
// set comes first or last. Sets weld by the settings they give their shells, whichever
// nodes carry them, each face keeping its own material: one Appearance for all, an
// Appearance per Shape as Save As writes them, and rows of two materials welded as one. A
// fin of another material on the side two quads of one material share pairs with the
// quad whose back faces its own, however the file names the material; a slit plate
// written a Shape per quad keeps its slit.
TEST_F(VrmlTest, ShapesOfOneLevelEndTheSameWeldedOrBuiltOneByOne) {
    struct Appearances {
        const char* label;
        std::string (*of)(std::size_t shape);
    };
    const Appearances appearances[] = {
        {"one Appearance for all",
         [](std::size_t s) {
             return std::string(s == 0 ? "DEF A Appearance { material Material { } }" : "USE A");
         }},
        {"an Appearance per Shape, the material shared",
         [](std::size_t s) {
             return "Appearance { material " +
                    std::string(s == 0 ? "DEF M Material { }" : "USE M") + " }";
         }},
        {"rows of two materials",
         [](std::size_t s) {
             const std::size_t row = s / 4;
             const char* material = row == 0   ? "DEF M1 Material { diffuseColor 1 0 0 }"
                                    : row == 1 ? "DEF M2 Material { diffuseColor 0 0 1 }"
                                    : row % 2 == 0 ? "USE M1"
                                                   : "USE M2";
             return "Appearance { material " + std::string(material) + " }";
         }},
    };
    struct Case {
        std::string label;
        std::string shapes;
        std::size_t faceShells;
    };
    std::vector<Case> cases;
    const FaceSets tiles = Tiles(4, 3);
    for (const Appearances& appearance : appearances) {
        std::string shapes;
        for (std::size_t s = 0; s < tiles.points.size(); ++s)
            shapes += FaceSetShape(tiles.points[s], tiles.runs[s], appearance.of(s));
        cases.push_back({std::string("tiles, ") + appearance.label, shapes, 1});
    }
    const std::string red = "Appearance { material DEF R Material { diffuseColor 1 0 0 } }";
    cases.push_back({"a fin, the quads' material shared by USE",
                     Fin(red, "Appearance { material USE R }"), 2});
    cases.push_back({"a fin, the quads' material two equal Material nodes",
                     Fin(red, "Appearance { material Material { diffuseColor 1 0 0 } }"), 2});
    cases.push_back({"a slit plate, a Shape per quad", SlitPlate(true), 1});
    const std::string line =
        "Shape { geometry IndexedLineSet { coord Coordinate { point [ 9 9 0, 9 10 0 ] } "
        "coordIndex [ 0 1 ] } }\n";
    for (const Case& c : cases) {
        for (const std::string& group : {std::string(""), std::string("Group { children [ ")}) {
            SCOPED_TRACE(c.label + (group.empty() ? ", at the root" : ", in a group"));
            const std::string close = group.empty() ? "" : " ] }";
            const std::string first = exchange::Dump(*Import(Wrl(group + line + c.shapes + close)));
            const std::string last = exchange::Dump(*Import(Wrl(group + c.shapes + line + close)));
            EXPECT_EQ(first, last);
            // The face shells and one curve shell.
            EXPECT_EQ(Shells(*made_.back()).size(), c.faceShells + 1);
            // Without a line set, the face shells alone.
            EXPECT_EQ(Shells(*Import(Wrl(group + c.shapes + close))).size(), c.faceShells);
        }
    }
    // Sets that each carry an Appearance of their own, as Save As writes them, are welded
    // as those of one Appearance are: the same elements, made in the same order, which
    // building the sets one by one and merging them does not give.
    std::string own;
    for (std::size_t s = 0; s < tiles.points.size(); ++s) {
        own += FaceSetShape(tiles.points[s], tiles.runs[s],
                            "Appearance { material " +
                                std::string(s == 0 ? "DEF A Material { }" : "USE A") + " }");
    }
    EXPECT_EQ(topo::DumpModel(*Import(Wrl(own))), topo::DumpModel(*Import(Wrl(cases[0].shapes))));
}

// The limit on groups stops a scene that makes many from a few lines by sharing them; it
// counts the uses of shared nodes beyond the grouping nodes the text holds, which a file
// pays for with its own bytes, as the export's files of many shells do. One group used
// 20,000 times more opens; once more is refused, in words; 20,002 groups of their own open.
TEST_F(VrmlTest, TheLimitOnGroupsCountsWhatSharingMakesBeyondTheTextsOwnGroups) {
    const struct {
        const char* what;
        std::string scene;
        long groups;  // the groups made; 0 for a refusal
    } rows[] = {
        {"20,002 groups of their own", Repeated("Group { }\n", 20002), 20002},
        {"one group used 20,000 times more",
         "Group { children [ DEF G Group { }\n" + Repeated("USE G\n", 20000) + "] }\n", 20002},
        {"one group used 20,001 times more",
         "Group { children [ DEF G Group { }\n" + Repeated("USE G\n", 20001) + "] }\n", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        znReadReport report;
        if (const znModel* model = ReadOrRefuse(File("groups.wrl"), row.scene, report, made_)) {
            long groups = 0;
            for (const znGroup* g = model->FirstGroup(); g != nullptr; g = g->Next())
                ++groups;
            EXPECT_EQ(groups, row.groups);
        } else {
            EXPECT_EQ(row.groups, 0);
            EXPECT_EQ(report.reason,
                      "The scene makes more than 20,000 groups or 2,000,000 Shapes, each use of a "
                      "shared node counted");
        }
    }
}

// Shared nodes are counted by what they make, before anything is made: the points and
// index entries each use of a Shape copies beyond those the text holds, and the depth that
// groups used inside one another nest to. At each limit the scene opens; one use more is
// refused in words.
TEST_F(VrmlTest, SharedNodesAreCountedByThePointsIndicesAndDepthTheyMake) {
    // A triangle whose Coordinate holds 10,000 points, and one whose coordIndex holds
    // 40,000 entries; each placed uses times more, a unit apart.
    std::string points;
    for (int i = 0; i < 10000; ++i)
        points += std::to_string(i) + " " + std::to_string(i % 2) + " 0, ";
    const std::string manyPoints = "DEF S Shape { geometry IndexedFaceSet { coord Coordinate { "
                                   "point [ " + points + "] } coordIndex [ 0 1 2 -1 ] } }\n";
    const std::string manyIndices =
        "DEF S Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 "
        "] } coordIndex [ 0 1 2 -1 " + Repeated("-1 ", 39996) + "] } }\n";
    // The same with the texture coordinates: 10,000 of them, and 20,000 entries of each
    // index list.
    std::string uvs;
    for (int i = 0; i < 10000; ++i)
        uvs += std::to_string(i % 2) + " " + std::to_string(i % 3) + ", ";
    const std::string manyUvs =
        "DEF S Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 "
        "] } coordIndex [ 0 1 2 -1 ] texCoord TextureCoordinate { point [ " + uvs +
        "] } texCoordIndex [ 0 1 2 -1 ] } }\n";
    const std::string bothIndices =
        "DEF S Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 "
        "] } coordIndex [ 0 1 2 -1 " + Repeated("-1 ", 19996) + "] texCoord TextureCoordinate { "
        "point [ 0 0, 1 0, 0 1 ] } texCoordIndex [ 0 1 2 -1 " + Repeated("-1 ", 19996) +
        "] } }\n";
    const std::string manyLinePoints = "DEF S Shape { geometry IndexedLineSet { coord "
                                       "Coordinate { point [ " + points +
                                       "] } coordIndex [ 0 1 -1 ] } }\n";
    const auto placed = [&](const std::string& shape, int times) {
        std::string text = "Group { children [ " + shape + " ] }\n";
        for (int i = 1; i <= times; ++i)
            text += "Transform { translation 0 0 " + std::to_string(i) + " children [ USE S ] }\n";
        return text;
    };
    // That many face sets of a triangle each over one Coordinate of 10,000 points.
    const auto onOneCoordinate = [&](int sets) {
        std::string text = "Shape { geometry IndexedFaceSet { coord DEF C Coordinate { point [ " +
                           points + "] } coordIndex [ 0 1 2 -1 ] } }\n";
        for (int i = 1; i < sets; ++i)
            text += "Transform { translation 0 0 " + std::to_string(i) +
                    " children [ Shape { geometry IndexedFaceSet { coord USE C coordIndex [ 0 1 2 "
                    "-1 ] } } ] }\n";
        return text;
    };
    // Groups nested as deep as the chain is long, a triangle in the innermost.
    const auto chain = [](int length) {
        return Chain(length, "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 "
                             "0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 -1 ] } }");
    };
    const std::string copies =
        "The scene's Shapes copy more than 2,000,000 points or 8,000,000 index entries beyond "
        "those its text holds, each use of a shared node counted";
    const std::string deep =
        "The scene nests its groups more than 500 deep, each use of a shared group counted";
    const struct {
        const char* what;
        std::string scene;
        int shells;          // made where the scene opens
        std::string reason;  // of a refusal
    } rows[] = {
        {"2,000,000 points more", placed(manyPoints, 200), 201, ""},
        {"2,010,000 points more", placed(manyPoints, 201), 0, copies},
        {"8,000,000 index entries more", placed(manyIndices, 200), 201, ""},
        {"8,040,000 index entries more", placed(manyIndices, 201), 0, copies},
        {"2,010,000 texture coordinates more", placed(manyUvs, 201), 0, copies},
        {"2,010,000 points of a line set more", placed(manyLinePoints, 201), 0, copies},
        {"8,040,000 entries of both index lists more", placed(bothIndices, 201), 0, copies},
        {"202 face sets over one Coordinate", onOneCoordinate(202), 0, copies},
        {"groups nested 500 deep", chain(500), 1, ""},
        {"groups nested 501 deep", chain(501), 0, deep},
        {"groups nested 20,000 deep", chain(20000), 0, deep},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        znReadReport report;
        if (const znModel* model = ReadOrRefuse(File("shared.wrl"), row.scene, report, made_)) {
            EXPECT_EQ(Shells(*model).size(), static_cast<std::size_t>(row.shells));
            EXPECT_EQ(row.reason, "");
        } else {
            EXPECT_EQ(report.reason, row.reason);
        }
    }
}

TEST_F(VrmlTest, ARefusedSceneLeavesEveryModelAsItWas) {
    Build(roundtest::Cube());
    const std::string target = File("bad.wrl");
    ::mkfifo(File("fifo.wrl").c_str(), 0644);
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "Group { children [ ";
    // Every level uses the one below twice: a million groups from 20 lines.
    std::string doubling = "DEF G0 Group { }\n";
    for (int i = 1; i <= 20; ++i)
        doubling += "DEF G" + std::to_string(i) + " Group { children [ USE G" +
                    std::to_string(i - 1) + " USE G" + std::to_string(i - 1) + " ] }\n";
    const std::string chain = Chain(20000, "");
    // A mesh of 4,096 triangles, used 1,000 times from a few lines.
    std::string mesh;
    for (int i = 0; i < 4096; ++i)
        mesh += std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) +
                " -1 ";
    std::string line;
    for (int i = 0; i < 4098; ++i)
        line += std::to_string(i) + " " + std::to_string(i % 2) + " 0, ";
    const std::string thousandUses =
        "Switch { choice [ DEF S Shape { geometry IndexedFaceSet { coord Coordinate { point [ " +
        line + "] } coordIndex [ " + mesh + "] } }\nDEF G Group { children [" +
        Repeated(" USE S", 100) + " ] } ] }\nGroup { children [" + Repeated(" USE G", 10) +
        " ] }\n";
    struct Row {
        const char* what;
        std::string bytes;  // written to the target unless a path is given
        std::string path;
        const std::type_info& error;
    };
    const std::string good = Wrl(Square(0));
    // A square whose second point has a coordinate of that text.
    const auto Beyond = [](const std::string& number) {
        std::string square = Square(0);
        return square.replace(square.find("1 0 0.0"), 3, "1 " + number);
    };
    const Row rows[] = {
        {"a truncated file", good.substr(0, good.size() / 2), "", typeid(znErrInvFormat)},
        {"an open brace", Wrl("Group { children [ " + Square(0) + " ] "), "",
         typeid(znErrInvFormat)},
        {"an open string", Wrl(Square(0, "appearance Appearance { texture ImageTexture { url "
                                         "\"abc } }")),
         "", typeid(znErrInvFormat)},
        {"coordIndex beyond the points",
         Wrl("Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] }"
             " coordIndex [ 0 1 3 ] } }"),
         "", typeid(znErrInvFormat)},
        {"an index below -1",
         Wrl("Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] }"
             " coordIndex [ 0 1 2 -2 ] } }"),
         "", typeid(znErrInvFormat)},
        {"a line set index beyond the points",
         Wrl("Shape { geometry IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0 ] }"
             " coordIndex [ 0 1 2 ] } }"),
         "", typeid(znErrInvFormat)},
        {"a texture index beyond its points",
         Wrl(Square(0, "", "", "texCoord TextureCoordinate { point [ 0 0 ] } "
                               "texCoordIndex [ 0 0 0 -1 0 0 7 -1 ]")),
         "", typeid(znErrInvFormat)},
        {"100,000 nested Groups", Wrl(deep), "", typeid(znErrInvFormat)},
        {"groups shared at every level", Wrl(doubling), "", typeid(znErrInvFormat)},
        {"20,000 groups each holding the one before", Wrl(chain), "", typeid(znErrInvFormat)},
        {"the same, gzip", gzipkit::GzipOf(Wrl(chain), File("scratch")), "",
         typeid(znErrInvFormat)},
        {"a mesh used 1,000 times", Wrl(thousandUses), "", typeid(znErrInvFormat)},
        {"a gzip bomb", gzipkit::GzipOf(std::string(std::size_t{8} << 20, ' '), File("scratch")),
         "", typeid(znErrFileNoRead)},
        {"a gzip member cut short",
         [&] {
             const std::string packed = gzipkit::GzipOf(good, File("scratch"));
             return packed.substr(0, packed.size() - 12);
         }(),
         "", typeid(znErrFileNoRead)},
        {"a coordinate nan", Wrl(Beyond("nan")), "", typeid(znErrInvFormat)},
        {"a coordinate inf", Wrl(Beyond("inf")), "", typeid(znErrInvFormat)},
        {"a coordinate 1e999", Wrl(Beyond("1e999")), "", typeid(znErrInvFormat)},
        {"a coordinate 1e300, beyond a float", Wrl(Beyond("1e300")), "", typeid(znErrInvFormat)},
        {"a normal inf", Wrl(Square(0, "", "", "normal Normal { vector [ 0 0 inf ] }")), "",
         typeid(znErrInvFormat)},
        {"a texture coordinate 1e300",
         Wrl(Square(0, "", "", "texCoord TextureCoordinate { point [ 0 1e300 ] }")), "",
         typeid(znErrInvFormat)},
        {"a colour nan", Wrl(Square(0, "", "", "color Color { color [ nan 0 0 ] }")), "",
         typeid(znErrInvFormat)},
        {"a material colour 1e999",
         Wrl(Square(0, "appearance Appearance { material Material { diffuseColor 1e999 0 0 } }")),
         "", typeid(znErrInvFormat)},
        {"a Transform translation 1e999",
         Wrl("Transform { translation 1e999 0 0 children [ " + Square(0) + " ] }"), "",
         typeid(znErrInvFormat)},
        {"a face of 30,000 corners repeating four points",
         Wrl("Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, "
             "0 1 0 ] } coordIndex [ " + Repeated("0 1 2 3 ", 7500) + "-1 ] } }"),
         "", typeid(znErrInvFormat)},
        {"/dev/zero", "", "/dev/zero", typeid(znErrFileNoOpen)},
        {"a FIFO", "", File("fifo.wrl"), typeid(znErrFileNoOpen)},
    };
    znSetFileBytesLimit(std::size_t{4} << 20);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = row.path.empty() ? target : row.path;
        if (row.path.empty()) Spit(target, row.bytes);
        for (znModel* into : {Model(), static_cast<znModel*>(nullptr)}) {
            const std::vector<std::string> names = Names();
            const std::string before = State();
            const int models = ModelCount();
            znArray<znShell*> shells;
            znReadReport report;
            try {
                znFileKWF::ImportVRML(into, path.c_str(), 0.001, 0, &shells, nullptr, &report);
                ADD_FAILURE() << "no error";
            } catch (const znError& e) {
                EXPECT_EQ(typeid(e), row.error) << e.Name();
            }
            EXPECT_TRUE(refusal::InWords(report.reason)) << report.reason;
            EXPECT_EQ(State(), before);
            EXPECT_EQ(ModelCount(), models);
            EXPECT_EQ(Names(), names);
            EXPECT_EQ(shells.Size(), 0);
        }
    }
}

// Every number the import takes from a scene must be one its field holds: a number no
// float holds (which the parser reads as 0), and an index or image number that the parser
// reads as another integer ("nan" as 0, "1.5" as 1, 2^31 as 2^31 - 1, "0X10" as 0), is
// refused with its node, field and line, and a refused Insert or Open leaves every model as
// it was. Fields the import never reads change no model, and a file that holds such a
// number opens as it did.
TEST_F(VrmlTest, NumbersNoFieldHoldsAreRefusedInEveryFieldTheImportReads) {
    Build(roundtest::Cube());
    // Each body puts the number, written "@", on line 3 of the file.
    const auto material = [](const std::string& field) {
        return Square(0, "appearance Appearance { material Material {\n" + field + " } }");
    };
    const auto transform = [](const std::string& field) {
        return "Transform {\n" + field + " children [ " + Square(0) + " ] }\n";
    };
    const auto texture = [](const std::string& image) {
        return Square(0, "appearance Appearance { texture PixelTexture {\nimage " + image + " } }");
    };
    const std::string triangle = "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] }\n";
    const std::vector<std::string> floats = {"nan", "inf", "-inf", "1e999", "-1e999", "NaN"};
    const std::vector<std::string> integers = {
        "nan",         "inf",         "1e999", "1.5", "-0.5", "2e1", "2147483648",
        "-2147483649", "0x100000000", "0X2",   "0x",  "abc",  "--1"};
    const std::vector<std::string> pixels = {"nan",        "-1",          "+255", "1.5",
                                             "4294967296", "0x1FF0000FF", "0XFF"};
    struct Field {
        const char* name;  // as the reason names it
        std::string body;
        const std::vector<std::string>& numbers;
        const char* what;  // what the reason says the number is not
    };
    const char* const finite = "finite number";
    const char* const integer = "32-bit integer";
    const char* const unsignedInteger = "unsigned 32-bit integer";
    const Field fields[] = {
        {"Material transparency", material("transparency @"), floats, finite},
        {"Material shininess", material("shininess @"), floats, finite},
        {"Material ambientIntensity", material("ambientIntensity @"), floats, finite},
        {"Material diffuseColor", material("diffuseColor 1 @ 0"), floats, finite},
        {"Material emissiveColor", material("emissiveColor @ 0 0"), floats, finite},
        {"Material specularColor", material("specularColor 0 0 @"), floats, finite},
        {"IndexedFaceSet creaseAngle", Square(0, "", "", "\ncreaseAngle @"), floats, finite},
        {"Coordinate point",
         "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0,\n1 0 0, 1 @ 0 ] }"
         " coordIndex [ 0 1 2 ] } }\n",
         floats, finite},
        {"TextureCoordinate point",
         Square(0, "", "", "\ntexCoord TextureCoordinate { point [ 0 0, @ 1 ] }"), floats, finite},
        {"Transform translation", transform("translation 0 @ 0"), floats, finite},
        {"Transform rotation", transform("rotation 0 0 1 @"), floats, finite},
        {"Transform scale", transform("scale 1 1 @"), floats, finite},
        {"Transform scaleOrientation", transform("scaleOrientation @ 0 1 0"), floats, finite},
        {"Transform center", transform("center @ 0 0"), floats, finite},
        {"IndexedFaceSet coordIndex",
         "Shape { geometry IndexedFaceSet { " + triangle + "coordIndex [ 0 1 @ -1 ] } }\n",
         integers, integer},
        {"IndexedLineSet coordIndex",
         "Shape { geometry IndexedLineSet { " + triangle + "coordIndex [ 0, @ ] } }\n", integers,
         integer},
        {"IndexedFaceSet texCoordIndex",
         Square(0, "", "",
                "texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] }\n"
                "texCoordIndex [ 0 1 2 -1 0 2 @ -1 ]"),
         integers, integer},
        {"PixelTexture image", texture("2 @ 3 0xFF0000 0x00FF00"), integers, integer},
        {"PixelTexture image", texture("1 1 3 @"), pixels, unsignedInteger},
    };
    const std::string path = File("number.wrl");
    for (const Field& field : fields) {
        for (const std::string& number : field.numbers) {
            SCOPED_TRACE(std::string(field.name) + " " + number);
            std::string body = field.body;
            body.replace(body.find('@'), 1, number);
            Spit(path, Wrl(body));
            for (znModel* into : {Model(), static_cast<znModel*>(nullptr)}) {
                const std::string before = State();
                const int models = ModelCount();
                znReadReport report;
                znArray<znShell*> shells;
                EXPECT_THROW(
                    znFileKWF::ImportVRML(into, path.c_str(), 0.001, 0, &shells, nullptr, &report),
                    znErrInvFormat);
                EXPECT_EQ(report.reason, std::string(field.name) + " at line 3: \"" + number +
                                             "\" is no " + field.what);
                EXPECT_EQ(State(), before);
                EXPECT_EQ(ModelCount(), models);
                EXPECT_EQ(shells.Size(), 0);
            }
        }
    }

    // Hexadecimal and signed indices, -1 ends written either way, a whole number written
    // with a point, and pixels in hexadecimal and decimal up to 32 bits read as they stand.
    {
        const std::string text = Wrl(
            "Shape { appearance Appearance { texture PixelTexture { image 2 1 0x4 0xFF0000FF "
            "4294967295 } }\ngeometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, "
            "1 1 0, 0 1 0 ] }\ncoordIndex [ 0x0, +1, 0x00000002, -1, 0 2.0 0x3 -0x1 ] } }\n");
        znModel* model = nullptr;
        ASSERT_NO_THROW(model = Import(text));
        ASSERT_EQ(Outline(*model), "shell -\n");
        int faces = 0;
        for (znFace* f = Shells(*model)[0]->FaceRing(); f != nullptr; f = f->Next())
            faces += f->Surface() != nullptr ? 1 : 0;
        EXPECT_EQ(faces, 2);
        const znTexture t = Scene()->GetTexture(model, 1);
        ASSERT_EQ(t.Pixels().Size(), 14);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.Pixels().Data()), 14),
                  std::string("2 1 4 \xFF\x00\x00\xFF\xFF\xFF\xFF\xFF", 14));
    }

    // Numbers of fields the import does not read: each file opens with its square.
    const char* const unread[] = {
        "DirectionalLight { ambientIntensity nan }",
        "PointLight { ambientIntensity inf intensity 1e999 }",
        "SpotLight { ambientIntensity -inf }",
        "Shape { geometry ElevationGrid { creaseAngle nan xSpacing inf height [ 1e999 ] } }",
        "Shape { geometry Extrusion { creaseAngle inf } }",
        "Shape { geometry Box { size nan 1 1 } }",
        "Shape { geometry Cylinder { radius inf height nan } }",
        "Shape { geometry Sphere { radius 1e999 } }",
        "Shape { geometry Cone { bottomRadius nan } }",
        "Shape { geometry Text { length [ nan ] fontStyle FontStyle { size nan spacing inf } } }",
        "Viewpoint { fieldOfView nan }",
        "Switch { whichChoice 1.5 }",
        "Shape { geometry ElevationGrid { xDimension 1e999 zDimension nan } }",
        "Shape { geometry IndexedLineSet { colorIndex [ nan ] } }",
        "Shape { geometry IndexedFaceSet { normalIndex [ nan 1.5 ] colorIndex [ 1e999 ] } }",
    };
    for (const char* node : unread) {
        SCOPED_TRACE(node);
        std::string outline;
        const std::string text = Wrl(std::string(node) + "\n" + Square(0));
        EXPECT_NO_THROW(outline = Outline(*Import(text)));
        EXPECT_EQ(outline, "shell -\n");
    }
}

}  // namespace

namespace {

// Shells, faces, vertices, edges and holes (faces without a surface) of a model.
std::string Counts(const znModel& model) {
    int shells = 0, faces = 0, vertices = 0, edges = 0, holes = 0;
    for (znShell* s = model.FirstShell(); s != nullptr; s = s->Next()) {
        ++shells;
        for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
            ++faces;
            holes += f->Surface() == nullptr ? 1 : 0;
        }
        for (znVertex* v = s->VertexRing(); v != nullptr; v = v->Next())
            ++vertices;
        for (znEdge* e = s->EdgeRing(); e != nullptr; e = e->Next())
            ++edges;
    }
    return std::to_string(shells) + " shells " + std::to_string(faces) + " faces " +
           std::to_string(vertices) + " vertices " + std::to_string(edges) + " edges " +
           std::to_string(holes) + " holes";
}

// The scene written to path and opened as Open reads it: what the model holds, counted,
// and what of the topology does not hold together; or why the read refused it. The model
// goes to made, for the fixture to delete.
std::string OpensAs(const std::string& path, const std::string& scene, std::vector<znModel*>& made) {
    Spit(path, Wrl(scene));
    znReadReport report;
    znModel* model = znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr, &report);
    if (model == nullptr) return "refused: " + report.reason;
    made.push_back(model);
    const std::string broken = topo::CheckInvariants(*model);
    return Counts(*model) + (broken.empty() ? "" : ", " + broken);
}

// A face set of the points, each where place puts it, written to nine digits as a save
// writes the floats of a turned or moved shell.
using Point = std::array<double, 3>;
using Place = Point (*)(const Point&);
std::string PlacedFaceSet(Place place, const std::vector<Point>& points, const std::string& index) {
    std::string list;
    for (const Point& p : points) {
        const Point q = place(p);
        char text[96];
        std::snprintf(text, sizeof text, "%.9g %.9g %.9g, ", q[0], q[1], q[2]);
        list += text;
    }
    return "Shape { geometry IndexedFaceSet { solid FALSE coord Coordinate { point [ " + list +
           "] } coordIndex [ " + index + " ] } }\n";
}

}  // namespace

// A face without area (corners at fewer than three places, or on one line, or a walk out
// along its sides and back) is no face: it is left out and counted, whatever the merge
// mode, the faces round it meet as if it had never been there, and no such face refuses a
// file. A polygon with a hole written as one loop over a bridge keeps the bridge as one
// edge the face runs both ways: its outline and its hole are two openings.
TEST_F(VrmlTest, FacesWithoutAreaGoAndABridgeIsOneEdge) {
    const std::string box = "0 0 0, 1 0 0, 0 1 0, 1 1 0, 0 0 1, 1 0 1, 0 1 1, 1 1 1";
    const std::string boxFaces =
        "0 2 3 -1 0 3 1 -1 4 5 7 -1 4 7 6 -1 0 1 5 -1 0 5 4 -1 2 6 7 -1 2 7 3 -1 0 4 6 -1 "
        "0 6 2 -1 1 3 7 -1 1 7 5 -1 ";
    const auto faces = [](const std::string& points, const std::string& index) {
        return Wrl("Shape { geometry IndexedFaceSet { coord Coordinate { point [ " + points +
                   " ] } coordIndex [ " + index + " ] } }\n");
    };
    const std::string closedBox = "1 shells 12 faces 8 vertices 18 edges 0 holes";
    const struct Row {
        const char* what;
        std::string text;
        const char* counts;  // in every merge mode
        int withoutArea;
    } rows[] = {
        {"a box and a triangle through one position twice", faces(box + ", 1 0 0", boxFaces + "0 1 8 -1"),
         closedBox.c_str(), 1},
        {"a box and a triangle through one index thrice", faces(box + ", 1 0 0", boxFaces + "8 8 8 -1"),
         closedBox.c_str(), 1},
        {"a box and a sliver along one line", faces(box + ", 2 0 0", boxFaces + "0 1 8 -1"),
         closedBox.c_str(), 1},
        {"a box and a walk out and back", faces(box, boxFaces + "0 1 3 1 -1 0 1 0 1 -1"),
         closedBox.c_str(), 2},
        {"600 triangles through one point", faces("0 0 0, 0 0 0, 0 0 0", [] {
             std::string runs;
             for (int i = 0; i < 600; ++i)
                 runs += "0 1 2 -1 ";
             return runs;
         }()),
         "0 shells 0 faces 0 vertices 0 edges 0 holes", 600},
        {"a keyhole", faces("0 0 0, 4 0 0, 4 4 0, 0 4 0, 1 1 0, 1 3 0, 3 3 0, 3 1 0", "0 1 2 3 0 4 5 6 7 4 -1"),
         "1 shells 3 faces 8 vertices 9 edges 2 holes", 0},
        {"a keyhole beside a sheet along its outline",
         faces("0 0 0, 4 0 0, 4 4 0, 0 4 0, 1 1 0, 1 3 0, 3 3 0, 3 1 0, 4 0 -4, 0 0 -4",
               "0 1 2 3 0 4 5 6 7 4 -1 1 0 9 8 -1"),
         "1 shells 4 faces 10 vertices 12 edges 2 holes", 0},
        // Faces that meet the hole: each of its corners one vertex with the face's two
        // corners at the bridge's end there.
        {"a keyhole and a tube down from its hole",
         faces("0 0 0, 4 0 0, 4 4 0, 0 4 0, 1 1 0, 1 3 0, 3 3 0, 3 1 0, 1 1 -2, 1 3 -2, 3 3 -2, 3 1 -2",
               "0 1 2 3 0 4 5 6 7 4 -1 5 4 8 9 -1 6 5 9 10 -1 7 6 10 11 -1 4 7 11 8 -1"),
         "1 shells 7 faces 12 vertices 17 edges 2 holes", 0},
        {"a keyhole and a pyramid over its hole",
         faces("0 0 0, 4 0 0, 4 4 0, 0 4 0, 1 1 0, 1 3 0, 3 3 0, 3 1 0, 2 2 -2",
               "0 1 2 3 0 4 5 6 7 4 -1 5 4 8 -1 6 5 8 -1 7 6 8 -1 4 7 8 -1"),
         "1 shells 6 faces 9 vertices 13 edges 1 holes", 0},
        // A face 1e-4 high on a side of a cube a million out along x: a float's step there
        // is 0.0625 along x, but 1e-4 is many steps along z, and the face has area.
        {"a cube a million out with a thin face on a side",
         faces("1000000 0 0, 1000001 0 0, 1000000 1 0, 1000001 1 0, 1000000 0 1, 1000001 0 1, "
               "1000000 1 1, 1000001 1 1, 1000000.5 0 0.0001",
               "0 2 3 -1 0 3 1 -1 4 5 7 -1 4 7 6 -1 2 6 7 -1 2 7 3 -1 0 4 6 -1 0 6 2 -1 1 3 7 -1 "
               "1 7 5 -1 0 1 8 -1 0 8 4 -1 8 5 4 -1 1 5 8 -1"),
         "1 shells 14 faces 9 vertices 21 edges 0 holes", 0},
    };
    for (const Row& row : rows) {
        for (const int mode : {0, 1, 2}) {
            SCOPED_TRACE(std::string(row.what) + ", merge mode " + std::to_string(mode));
            const std::string path = File("area.wrl");
            testfiles::Spit(path, row.text);
            znReadReport report;
            znModel* model =
                znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, mode, nullptr, nullptr, &report);
            ASSERT_NE(model, nullptr) << report.reason;
            made_.push_back(model);
            EXPECT_EQ(Counts(*model), row.counts);
            EXPECT_EQ(report.facesWithoutArea, row.withoutArea);
            EXPECT_EQ(topo::CheckInvariants(*model), "");
        }
    }
}

// Thin real faces beside a side that two closed bodies share: box A, the unit cube with its
// y = 0 side of four triangles through (0.5, 0, h), and beside its edge along x at y = z = 0
// either box B below it or a wedge whose faces there stand at 95 and 120 degrees. The thin
// triangle on that edge has area however low h is, and lies where its corners say: each
// body stays closed and apart. The same at the origin and moved 10,000 out, where a float's
// step is about 1e-3 and faces of a few millimetres are thin beside it; and a strip of three
// faces a thousandth wide beside two slivers on one line, whose corners across a face that
// thin lie on no side of it (ten times the size out there).
TEST_F(VrmlTest, ThinFacesLieWhereTheirCornersSay) {
    const auto far = [](double x, double y, double z) { return std::array{1e4 + y, 1e4 + z, x}; };
    const auto near = [](double x, double y, double z) { return std::array{x, y, z}; };
    using Place = std::array<double, 3> (*)(double, double, double);
    const auto shape = [](Place place, const std::vector<std::array<double, 3>>& points,
                          const char* index) {
        std::string list;
        for (const auto& p : points) {
            const std::array<double, 3> q = place(p[0], p[1], p[2]);
            char text[96];
            std::snprintf(text, sizeof text, "%.9g %.9g %.9g, ", q[0], q[1], q[2]);
            list += text;
        }
        return "Shape { geometry IndexedFaceSet { solid FALSE coord Coordinate { point [ " + list +
               "] } coordIndex [ " + index + " ] } }\n";
    };
    const auto boxA = [&](Place place, double h) {
        return shape(place,
                     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1},
                      {1, 1, 1}, {0.5, 0, h}},
                     "0 2 3 -1 0 3 1 -1 4 5 7 -1 4 7 6 -1 2 6 7 -1 2 7 3 -1 0 4 6 -1 0 6 2 -1 "
                     "1 3 7 -1 1 7 5 -1 0 1 8 -1 0 8 4 -1 8 5 4 -1 1 5 8 -1");
    };
    const auto boxB = [&](Place place) {
        return shape(place,
                     {{0, -1, -1}, {1, -1, -1}, {0, 0, -1}, {1, 0, -1}, {0, -1, 0}, {1, -1, 0},
                      {0, 0, 0}, {1, 0, 0}},
                     "0 2 3 -1 0 3 1 -1 4 5 7 -1 4 7 6 -1 0 1 5 -1 0 5 4 -1 2 6 7 -1 2 7 3 -1 "
                     "0 4 6 -1 0 6 2 -1 1 3 7 -1 1 7 5 -1");
    };
    const auto wedge = [&](Place place) {
        return shape(place,
                     {{0, 0, 0}, {0, -0.0871557427, 0.996194698}, {0, -0.5, 0.866025404}, {1, 0, 0},
                      {1, -0.0871557427, 0.996194698}, {1, -0.5, 0.866025404}},
                     "0 2 1 -1 3 4 5 -1 0 4 3 -1 0 1 4 -1 1 5 4 -1 1 2 5 -1 2 3 5 -1 2 0 3 -1");
    };
    const auto strip = [&](Place place, double size) {
        std::vector<std::array<double, 3>> points = {
            {7.086, -0.096, 3.074}, {7.086, -0.097, 4.017}, {7.086, -0.097, 3.07}, {7.086, -0.097, 4.021},
            {7.086, -0.097, 3.065}, {7.086, -0.098, 4.026}, {7.086, -0.098, 3.061}};
        for (auto& p : points)
            p = {p[0] * size, p[1] * size, p[2] * size};
        return shape(place, points, "0 1 2 -1 2 3 4 -1 1 3 2 -1 4 5 6 -1 3 5 4 -1");
    };
    const char* const twoBoxes = "2 shells 26 faces 17 vertices 39 edges 0 holes";
    const char* const boxAndWedge = "2 shells 22 faces 15 vertices 33 edges 0 holes";
    const struct {
        std::string what, text;
        const char* counts;
    } rows[] = {
        {"box B, h 1.2e-7", boxA(near, 1.2e-7) + boxB(near), twoBoxes},
        {"box B, h 1.4e-7", boxA(near, 1.4e-7) + boxB(near), twoBoxes},
        {"box B, h 0.3", boxA(near, 0.3) + boxB(near), twoBoxes},
        {"box B 10,000 out, h 4e-3", boxA(far, 4e-3) + boxB(far), twoBoxes},
        {"box B 10,000 out, h 6e-3", boxA(far, 6e-3) + boxB(far), twoBoxes},
        // A float's step there: the triangle on the edge has no area and goes, and its
        // corner lies on the edge, which three faces run once it has gone; each takes the
        // corner, and the two boxes stay closed and apart.
        {"box B 10,000 out, h 1e-3", boxA(far, 1e-3) + boxB(far), "2 shells 25 faces 18 vertices 39 edges 0 holes"},
        {"wedge, h 2e-7", boxA(near, 2e-7) + wedge(near), boxAndWedge},
        {"wedge, h 0.3", boxA(near, 0.3) + wedge(near), boxAndWedge},
        {"wedge 10,000 out, h 4e-3", boxA(far, 4e-3) + wedge(far), boxAndWedge},
        {"wedge 10,000 out, h 6e-3", boxA(far, 6e-3) + wedge(far), boxAndWedge},
        // Ten times the size 10,000 out, where a thousandth is a float's step.
        {"strip", strip(near, 1.0), "1 shells 4 faces 7 vertices 9 edges 1 holes"},
        {"strip 10,000 out", strip(far, 10.0), "1 shells 4 faces 7 vertices 9 edges 1 holes"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(OpensAs(File("thin.wrl"), row.text, made_), row.counts) << row.what;
}

// A flat side of a part as exporters of parts write it, at three decimals: strips a
// thousandth wide, each a zipper of triangles between two lines, and each line's corners
// where the strip on its other side has none, so that every corner of a strip lies exactly
// on a side of the strip beside it, or on the edge of the box's side beyond the last strip.
// The corners one strip over lie within the read's tolerance of those sides too. What the
// file joins exactly stays joined, and the box is closed: mirrored, its axes turned, moved
// 100 out and at half its size alike. Two real cuts of such sides, four triangles each, open
// with their one boundary.
TEST_F(VrmlTest, StripsSideBySideKeepTheJoinsTheFileGives) {
    const auto faceSet = PlacedFaceSet;
    // The box x in [0, 0.5], y in [0, 0.003], z in [0, 1], its side x = 0 three strips whose
    // lines' corners stand at these thousandths along z.
    const auto strips = [&](Place place) {
        const std::vector<std::array<std::vector<int>, 2>> lines = {
            {{{0, 300, 700, 1000}, {0, 400, 1000}}},
            {{{0, 600, 1000}, {0, 300, 700, 1000}}},
            {{{0, 500, 1000}, {0, 200, 800, 1000}}}};
        std::vector<Point> points;
        std::string index;
        const auto at = [&](double x, double y, double z) {
            points.push_back({x, y, z});
            return std::to_string(points.size() - 1) + " ";
        };
        const double width = 0.001 * static_cast<double>(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const double low = 0.001 * static_cast<double>(i), high = low + 0.001;
            const std::vector<int>& lo = lines[i][0];
            const std::vector<int>& up = lines[i][1];
            for (std::size_t a = 0, b = 0; a + 1 < lo.size() || b + 1 < up.size();) {
                if (b + 1 == up.size() || (a + 1 < lo.size() && lo[a + 1] <= up[b + 1])) {
                    index += at(0, low, 0.001 * lo[a + 1]) + at(0, high, 0.001 * up[b]) + at(0, low, 0.001 * lo[a]) + "-1 ";
                    ++a;
                } else {
                    index += at(0, high, 0.001 * up[b + 1]) + at(0, high, 0.001 * up[b]) + at(0, low, 0.001 * lo[a]) + "-1 ";
                    ++b;
                }
            }
        }
        index += at(0.5, width, 0) + at(0.5, width, 1) + at(0.5, 0, 1) + at(0.5, 0, 0) + "-1 ";
        index += at(0.5, 0, 0) + at(0.5, 0, 1) + at(0, 0, 1) + at(0, 0, 0) + "-1 ";
        index += at(0.5, width, 1) + at(0.5, width, 0) + at(0, width, 0) + at(0, width, 1) + "-1 ";
        for (const double z : {0.0, 1.0}) {
            std::string lineEnds;
            for (std::size_t i = 0; i <= lines.size(); ++i)
                lineEnds += at(0, 0.001 * static_cast<double>(z == 0.0 ? i : lines.size() - i), z);
            index += z == 0.0 ? at(0.5, 0, 0) + lineEnds + at(0.5, width, 0) + "-1 "
                              : at(0.5, width, 1) + lineEnds + at(0.5, 0, 1) + "-1 ";
        }
        return faceSet(place, points, index);
    };
    const std::vector<Point> part = {{6.298, -0.096, 6.224}, {6.298, -0.097, 7.166}, {6.298, -0.097, 6.219},
                                     {6.298, -0.097, 7.171}, {6.298, -0.097, 6.215}, {6.298, -0.098, 7.175},
                                     {6.298, -0.098, 6.21},  {6.298, -0.098, 6.201}, {6.298, -0.098, 7.185},
                                     {6.294, -0.212, 8.583}};
    const std::vector<Point> otherPart = {
        {9.842, -0.096, 13.704}, {9.842, -0.097, 14.647}, {9.842, -0.097, 13.7},  {9.842, -0.097, 14.651},
        {9.842, -0.097, 13.695}, {9.842, -0.098, 14.656}, {9.842, -0.098, 13.691}, {9.842, -0.098, 14.665},
        {9.842, -0.098, 13.681}, {9.833, -0.386, 15.669}};
    const struct {
        const char* what;
        Place place;
    } places[] = {
        {"as written", [](const Point& p) { return p; }},
        {"mirrored", [](const Point& p) { return Point{-p[0], p[1], -p[2]}; }},
        {"its axes turned", [](const Point& p) { return Point{p[2] + 6, p[0] - 0.1, p[1] + 6}; }},
        {"100 out", [](const Point& p) { return Point{p[0] + 100, p[1] - 100, p[2] + 100}; }},
        {"at half its size", [](const Point& p) { return Point{p[0] * 0.5, p[1] * 0.5, p[2] * 0.5}; }},
    };
    for (const auto& place : places) {
        const struct {
            std::string what, text;
            const char* counts;
        } rows[] = {
            {"a box of strips", strips(place.place), "1 shells 20 faces 21 vertices 39 edges 0 holes"},
            {"a part's side", faceSet(place.place, part, "0 1 2 -1 3 5 4 -1 4 5 6 -1 8 9 7 -1"),
             "1 shells 5 faces 10 vertices 13 edges 1 holes"},
            {"another part's side", faceSet(place.place, otherPart, "0 1 2 -1 4 5 6 -1 3 5 4 -1 7 9 8 -1"),
             "1 shells 5 faces 10 vertices 13 edges 1 holes"},
        };
        for (const auto& row : rows)
            EXPECT_EQ(OpensAs(File("strips.wrl"), row.text, made_), row.counts) << row.what << ", " << place.what;
    }
}

// A triangle whose side runs a thousandth above a square's side, the tolerance's width, as
// files written at three decimals give: read as floats the gap falls a little below or a
// little above 0.001 by the rounding of its numbers alone (0.499 and 0.5 lie 0.99999e-3
// apart, 0.199 and 0.2 1.000002e-3), and once more otherwise when a save has turned the
// points. It stays open in every case, never one way at one height and the other at the
// next; a gap well inside the tolerance closes, turned or not.
TEST_F(VrmlTest, AGapAsWideAsTheToleranceIsTakenAlikeHoweverItsNumbersRound) {
    const auto scene = [](Place place, double side, double gap) {
        return PlacedFaceSet(place,
                             {{0, side - 1, 0},
                              {1, side - 1, 0},
                              {1, side, 0},
                              {0, side, 0},
                              {0.3, side + gap, 0},
                              {0.5, side + 0.5, 0},
                              {0.7, side + gap, 0}},
                             "0 1 2 3 -1 4 6 5 -1");
    };
    const struct {
        const char* what;
        Place place;
    } places[] = {
        {"as written", [](const Point& p) { return p; }},
        {"mirrored",
         [](const Point& p) {
             return Point{-p[0], p[1], -p[2]};
         }},
        // Turned 40 degrees about z and 25 about x, and moved.
        {"turned",
         [](const Point& p) {
             const double a = 40.0 * 3.14159265358979323846 / 180.0,
                          b = 25.0 * 3.14159265358979323846 / 180.0;
             const Point q{p[0] * std::cos(a) - p[1] * std::sin(a),
                           p[0] * std::sin(a) + p[1] * std::cos(a), p[2]};
             return Point{q[0] + 3.1, q[1] * std::cos(b) - q[2] * std::sin(b) - 2.7,
                          q[1] * std::sin(b) + q[2] * std::cos(b) + 1.3};
         }},
    };
    const char* const apart = "2 shells 4 faces 7 vertices 7 edges 2 holes";
    const char* const joined = "1 shells 3 faces 7 vertices 8 edges 1 holes";
    for (const auto& place : places) {
        for (const double side : {0.199, 0.499, 1.399, -1.201, 2.199}) {
            EXPECT_EQ(OpensAs(File("gap.wrl"), scene(place.place, side, 0.001), made_), apart)
                << "a gap of 0.001 above " << side << ", " << place.what;
        }
        EXPECT_EQ(OpensAs(File("gap.wrl"), scene(place.place, 0.499, 0.0007), made_), joined)
            << "a gap of 0.0007, " << place.what;
    }
}

// Two triangles side by side, each a Shape, turned about z and moved 100 out: whether the
// tolerance joins them hangs on how far apart their corners and sides lie, never on which
// way the model is turned or where it stands. Compared along each axis alone, the gap of
// 0.0012 closed at 45 degrees, corners 0.00127 apart joined at 0 and 90 degrees but not at
// 30 and 45, a crack whose near end lies 0.0012 along the side from its end stayed open
// at 45 degrees alone, and a copy 0.00113 along its side, its corners each within 0.001
// of the first's along each axis at 30 and 45 degrees, was taken for a copy there and
// stayed apart, where unturned its corners go into the sides they lie on.
TEST_F(VrmlTest, ATurnNeverChangesWhatTheToleranceJoins) {
    const std::vector<Point> first = {{0, 0, 0}, {1, 0, 0}, {0.5, -1, 0}};
    const char* const apart = "2 shells 4 faces 6 vertices 6 edges 2 holes";
    const struct {
        const char* what;
        std::vector<Point> second;
        const char* counts;
    } pairs[] = {
        {"a gap of 0.0012", {{0, 0.0012, 0}, {0.5, 1, 0}, {1, 0.0012, 0}}, apart},
        {"corners 0.00127 apart", {{0.0009, 0.0009, 0}, {0.5009, 1, 0}, {1.0009, 0.0009, 0}}, apart},
        {"a crack 0.0012 along the side from its end and 0.0005 off it",
         {{0.0012, 0.0005, 0}, {0.5, 1, 0}, {1, 0.0005, 0}},
         "1 shells 3 faces 5 vertices 6 edges 1 holes"},
        {"a copy 0.00113 along its side", {{0.00113, 0, 0}, {1.00113, 0, 0}, {0.50113, -1, 0}},
         "1 shells 3 faces 6 vertices 7 edges 1 holes"},
    };
    const auto keep = [](const Point& p) { return p; };
    for (const double degrees : {0.0, 20.0, 30.0, 45.0, 90.0}) {
        for (const double out : {0.0, 100.0}) {
            const double a = degrees * std::acos(-1.0) / 180.0;
            const auto placed = [&](const std::vector<Point>& points) {
                std::vector<Point> turned;
                for (const Point& p : points)
                    turned.push_back({p[0] * std::cos(a) - p[1] * std::sin(a) + out,
                                      p[0] * std::sin(a) + p[1] * std::cos(a) - out, p[2] + out});
                return turned;
            };
            for (const auto& pair : pairs) {
                const std::string scene = PlacedFaceSet(keep, placed(first), "0 1 2 -1") +
                                          PlacedFaceSet(keep, placed(pair.second), "0 1 2 -1");
                EXPECT_EQ(OpensAs(File("pair.wrl"), scene, made_), pair.counts)
                    << pair.what << ", turned " << degrees << " degrees, " << out << " out";
            }
        }
    }
}

// Two triangles under a rectangle's lower side, their common corner a little below its
// middle. What the file puts on a side but for the rounding of its numbers, a float's step
// off it along the axis it lies off by, goes into the side, however thin the side's face
// (a rectangle 3e-6 high, at y = 1.5 where a float's step is 1.2e-7); ten steps off is no
// rounding, and the tolerance leaves it out of a face too thin for it: one whose corners
// all lie nearer the side's line than four times the corner's distance from it (set in,
// the corner would fold the face onto itself). A rectangle a thousandth high takes a
// corner 0.0002 below it, and a hundredth high one 0.0009 below it, but not one a
// thousandth high.
TEST_F(VrmlTest, ACornerGoesIntoASideByTheRoundingOfItsNumbersOrByAFaceWideEnough) {
    const double step = std::ldexp(1.0, -23);
    const auto scene = [](double height, double below) {
        // Written to the last bit: the corner's distance off the side is what the row says.
        const auto point = [](double x, double y) {
            char text[64];
            std::snprintf(text, sizeof text, "%.17g %.17g 0, ", x, y);
            return std::string(text);
        };
        return "Shape { geometry IndexedFaceSet { solid FALSE coord Coordinate { point [ " + point(0, 1.5) +
               point(1, 1.5) + point(1, 1.5 + height) + point(0, 1.5 + height) +
               "] } coordIndex [ 0 1 2 3 -1 ] } }\n"
               "Shape { geometry IndexedFaceSet { solid FALSE coord Coordinate { point [ " + point(0, 1.5) +
               point(0.5, 0.5) + point(0.5, 1.5 - below) + point(1, 1.5) +
               "] } coordIndex [ 0 1 2 -1 2 1 3 -1 ] } }\n";
    };
    const char* const joined = "1 shells 4 faces 6 vertices 8 edges 1 holes";
    const char* const apart = "2 shells 5 faces 8 vertices 9 edges 2 holes";
    const struct {
        const char* what;
        double height, below;
        const char* counts;
    } rows[] = {
        {"a float's step below a rectangle 3e-6 high", 3e-6, step, joined},
        {"ten steps below it", 3e-6, 10 * step, apart},
        {"0.0002 below a rectangle a thousandth high", 0.001, 0.0002, joined},
        {"0.0009 below it", 0.001, 0.0009, apart},
        {"0.0009 below a rectangle a hundredth high", 0.01, 0.0009, joined},
    };
    for (const auto& row : rows)
        EXPECT_EQ(OpensAs(File("under.wrl"), scene(row.height, row.below), made_), row.counts) << row.what;
}

// A corner the file puts on one side that lies a float's step off another side leaving the
// same place at a hair's angle (at y = 1.5, where a step is 1.2e-7) goes into the side it
// lies on, which closes the two faces there, and not into the other as well: set into
// both, the third face would take a corner on its straight side for nothing.
TEST_F(VrmlTest, ACornerGoesIntoTheNearestOfTheSidesItLiesOn) {
    const std::string scene =
        "Shape { geometry IndexedFaceSet { solid FALSE coord Coordinate { point [ 0 1.5 0, 2 1.5 0, 1 0.5 0 ] } "
        "coordIndex [ 0 1 2 -1 ] } }\n"
        "Shape { geometry IndexedFaceSet { solid FALSE coord Coordinate { point [ 2 1.5 0, 1 1.5 0, 0 1.5 0, 1 2.5 0 ] } "
        "coordIndex [ 0 1 2 3 -1 ] } }\n"
        "Shape { geometry IndexedFaceSet { solid FALSE coord Coordinate { point [ 0 1.5 0, 2 1.5000002 0, 2 2 0 ] } "
        "coordIndex [ 0 1 2 -1 ] } }\n";
    EXPECT_EQ(OpensAs(File("fan.wrl"), scene, made_), "2 shells 5 faces 8 vertices 9 edges 2 holes");
}

// Three prisms round one side along x, each a Shape: a quarter from 0 to 90 degrees round
// the side, a blade 0.2 degrees thick at 100, and a third body from 100.3 to 150; turned
// about the side by quarter turns, which change the order the faces' centres come in, at
// the origin and 10,000 out along the side. Out there a float's step along x is about
// 1e-3, but the faces lie round the side in y and z, where their coordinates are below 1
// and the step below 1e-7: judged by their own steps along those axes, the blade's two
// faces and the third body's face 0.1 degrees from it lie apart, and every body closes on
// its own. Judged by the step along x, the largest, all three lay at one angle, and at
// some turns two of the bodies were paired into one shell.
TEST_F(VrmlTest, FacesRoundASideAreJudgedByTheirStepAlongEachAxis) {
    const double degree = std::acos(-1.0) / 180.0;
    // A prism of the side from x to x + 1 and the unit radius at angles from and to,
    // turned by quarter turns about the side; its caps at the side's ends.
    const auto prism = [&](double x, double from, double to, int quarters) {
        const auto turned = [&](double a) {
            double y = std::cos(a * degree), z = std::sin(a * degree);
            for (int q = 0; q < quarters; ++q) {
                const double was = y;
                y = -z;
                z = was;
            }
            return std::array{y, z};
        };
        const auto [y1, z1] = turned(from);
        const auto [y2, z2] = turned(to);
        char points[256];
        std::snprintf(points, sizeof points,
                      "%.9g 0 0, %.9g %.9g %.9g, %.9g %.9g %.9g, %.9g 0 0, %.9g %.9g %.9g, "
                      "%.9g %.9g %.9g",
                      x, x, y1, z1, x, y2, z2, x + 1, x + 1, y1, z1, x + 1, y2, z2);
        return std::string("Shape { geometry IndexedFaceSet { coord Coordinate { point [ ") +
               points +
               " ] } coordIndex [ 0 2 1 -1 3 4 5 -1 2 0 3 5 -1 1 2 5 4 -1 0 1 4 3 -1 ] } }\n";
    };
    for (const double x : {0.0, 1e4}) {
        for (const int quarters : {0, 1, 2, 3}) {
            EXPECT_EQ(OpensAs(File("round.wrl"),
                              prism(x, 0, 90, quarters) + prism(x, 100, 100.2, quarters) +
                                  prism(x, 100.3, 150, quarters),
                              made_),
                      "3 shells 15 faces 18 vertices 27 edges 0 holes")
                << "x " << x << ", turned " << 90 * quarters;
        }
    }
}

// A face that the joins bring onto one line, or down to fewer than three places, goes as a
// face without area does, and the note counts it: the second corner of a side of float
// noise joins the first, which lays one triangle along a line and leaves another with two
// places, in both merge modes that join.
TEST_F(VrmlTest, FacesTheJoinsLeaveWithoutAreaGoAndAreCounted) {
    const std::string text = Wrl(
        "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0.5 0 0, "
        "0.5 0.0000001 0, 0.5 0 1, 0 0 1 ] } coordIndex [ 0 1 3 -1 3 2 4 -1 0 2 4 5 -1 ] } }\n");
    const struct {
        int mode;
        const char* counts;
        int withoutArea;
    } rows[] = {
        {0, "1 shells 2 faces 4 vertices 4 edges 1 holes", 2},
        {1, "1 shells 2 faces 4 vertices 4 edges 1 holes", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("merge mode " + std::to_string(row.mode));
        const std::string path = File("joined.wrl");
        testfiles::Spit(path, text);
        znReadReport report;
        znModel* model =
            znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, row.mode, nullptr, nullptr, &report);
        ASSERT_NE(model, nullptr) << report.reason;
        made_.push_back(model);
        EXPECT_EQ(Counts(*model), row.counts);
        EXPECT_EQ(report.facesWithoutArea, row.withoutArea);
        EXPECT_EQ(topo::CheckInvariants(*model), "");
    }
}

// The faces of a level come in the order of the file's runs, shell by shell, each loop
// from its run's first corner and the openings after them, whether the level builds as one
// shell (its ring found in order, turned past the opening) or as two whose runs take turns
// in the file (each run's face looked up): what a save writes again. Told by the points'
// numbers in the file.
TEST_F(VrmlTest, FacesComeInTheOrderOfTheRunsFromTheirFirstCorners) {
    const std::vector<znVector> at = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                      {2, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}};
    const struct {
        const char* what;
        const char* index;
        const char* faces;
    } rows[] = {
        {"one shell", "4 0 1 -1 3 0 4 -1 1 2 5 -1 5 4 1 -1", "4 0, 3 0, 1 2, 5 4, opening |"},
        {"two shells taking turns", "4 0 1 -1 7 8 6 -1 3 0 4 -1 1 2 5 -1 5 4 1 -1",
         "4 0, 3 0, 1 2, 5 4, opening | 7 8, opening |"},
    };
    std::string points;
    for (const znVector& p : at)
        points += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + ", ";
    const auto number = [&](const znVertex* v) {
        for (std::size_t i = 0; i < at.size(); ++i) {
            if ((v->Position() - at[i]).Length() < 1e-9) return std::to_string(i);
        }
        return std::string("?");
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = File("runs.wrl");
        testfiles::Spit(path, Wrl("Shape { geometry IndexedFaceSet { coord Coordinate { point [ " +
                                  points + "] } coordIndex [ " + row.index + " ] } }\n"));
        znReadReport report;
        znModel* model =
            znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr, &report);
        ASSERT_NE(model, nullptr) << report.reason;
        made_.push_back(model);
        std::string faces;
        for (znShell* shell : Shells(*model)) {
            std::string line;
            for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
                if (f->Surface() == nullptr) {
                    line += (line.empty() ? "" : ", ") + std::string("opening");
                    continue;
                }
                const znHalfEdge* h = f->LoopRing()->FirstHalfEdge();
                line += (line.empty() ? "" : ", ") + number(h->Vertex()) + " " +
                        number(h->Next()->Vertex());
            }
            faces += (faces.empty() ? "" : " ") + line + " |";
        }
        EXPECT_EQ(faces, row.faces);
        EXPECT_EQ(topo::CheckInvariants(*model), "");
    }
}

// Copies of one triangle in a walk, each moved a little from the last, some within the
// read's reach of one another, and two copies alone: each a shell of its own with its hole,
// none turned over onto another. Three copies a hair apart, which the joins lay on one
// another, run their sides together, and a fourth 0.0005 off their side (its corner within
// the tolerance of the side, and farther than the reach from its ends) stays apart too:
// looked at after the joins as the sides of three faces are before them, the side took the
// fourth's corner into each of the three (15 vertices), as the gatherings of a walk of
// 8,000 copies took the corners of the next.
TEST_F(VrmlTest, CopiesOfATriangleStayApartAndUnturned) {
    std::string walk;
    std::string runs;
    for (int k = 0; k < 2000; ++k) {
        char text[128];
        std::snprintf(text, sizeof text, "%.9g 0 0, %.9g 0 0, %.9g 1 0, ", k * 1e-4, 1.0 + k * 1e-4,
                      k * 1e-4);
        walk += text;
        runs += std::to_string(3 * k) + " " + std::to_string(3 * k + 1) + " " +
                std::to_string(3 * k + 2) + " -1 ";
    }
    const struct {
        const char* what;
        std::string points, runs;
        int copies;
    } rows[] = {
        {"a walk of 2,000 copies", walk, runs, 2000},
        {"two copies of one triangle", "0 0 0, 1 0 0, 0 1 0", "0 1 2 -1 0 1 2 -1", 2},
        {"three copies a hair apart and a fourth beside their side",
         "0 0 0, 1 0 0, 0 1 0, 1e-05 0 0, 1.00001 0 0, 1e-05 1 0, 2e-05 0 0, 1.00002 0 0, 2e-05 1 0, "
         "0.5 -0.0005 0, 1.5 -0.0005 0, 0.5 0.9995 0",
         "0 1 2 -1 3 4 5 -1 6 7 8 -1 9 10 11 -1", 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const znModel* model = Import(Wrl("Shape { geometry IndexedFaceSet { coord Coordinate { point [ " +
                                          row.points + " ] } coordIndex [ " + row.runs + " ] } }\n"));
        ASSERT_NE(model, nullptr);
        const std::string n = std::to_string(row.copies);
        EXPECT_EQ(Counts(*model), n + " shells " + std::to_string(2 * row.copies) + " faces " +
                                      std::to_string(3 * row.copies) + " vertices " +
                                      std::to_string(3 * row.copies) + " edges " + n + " holes");
        int turned = 0;
        for (znShell* s = model->FirstShell(); s != nullptr; s = s->Next()) {
            for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
                if (f->Surface() == nullptr) continue;
                const znHalfEdge* h = f->OuterLoop()->FirstHalfEdge();
                const znVector a = h->Vertex()->Position();
                const znVector b = h->Next()->Vertex()->Position();
                const znVector c = h->Next()->Next()->Vertex()->Position();
                turned += znVector::Cross(b - a, c - a)[2] < 0.0 ? 1 : 0;
            }
        }
        EXPECT_EQ(turned, 0);
    }
}

// A triangle, then two copies of a triangle that runs one side of it the same way, and a
// fourth triangle with a corner on that side, far from its ends. Copies of one face count
// once along a side, so the side is run by two faces and the corner stays out of it. The
// copies are found by a hash of each face's corners, read from its least position on; the
// first triangle and the copies differ at one corner, which falls first, second or third
// in that reading as the file orders the points. A hash that left that corner out put the
// first triangle among the copies, which were then held against it alone and missed, and
// the corner went into the three faces (15 vertices).
TEST_F(VrmlTest, CopiesOfAFaceAreToldByEveryCorner) {
    // The points by name, written in the order a row names them.
    const std::string names = "pqabcde";
    const char* at[] = {"0.5 1 0", "0.5 1 1", "0 0 0", "1 0 0", "0.5 0 0", "0.4 -1 0", "0.6 -1 0"};
    const std::string faces[] = {"pab", "qab", "qab", "cde"};
    const std::pair<const char*, std::string> rows[] = {
        {"apart at the first corner", "pqabcde"},
        {"apart at the third corner", "apqbcde"},
        {"apart at the second corner", "bpqacde"},
    };
    for (const auto& [what, order] : rows) {
        std::string points, runs;
        for (const char name : order)
            points += std::string(at[names.find(name)]) + ", ";
        for (const std::string& face : faces) {
            for (const char corner : face)
                runs += std::to_string(order.find(corner)) + " ";
            runs += "-1 ";
        }
        EXPECT_EQ(OpensAs(File("copies.wrl"),
                          "Shape { geometry IndexedFaceSet { coord Coordinate { point [ " + points +
                              "] } coordIndex [ " + runs + "] } }\n",
                          made_),
                  "4 shells 8 faces 12 vertices 12 edges 4 holes")
            << what;
    }
}

// Copies of a triangle in one set, each shifted along its own side from the last by more
// than the read's reach: the corners of each lie on the others' sides, which they cut into
// parts that three faces and more run. By exact position their faces make one piece (five
// 0.1 apart with 1 opening, thirty 0.01 apart with 15, sixty 0.0011 apart with 30), and
// they open as one shell with no more openings. Met in another order on each part of the
// line, the faces paired otherwise part by part: the five opened as 2 shells, the thirty
// as 20 and the sixty as 10. Turned 30 degrees and written to nine digits, the five lie at
// distances from the line that the rounding tells apart, which ordered them anew: 2
// openings.
TEST_F(VrmlTest, CopiesShiftedAlongTheirOwnSideOpenAsOnePiece) {
    const struct {
        int copies;
        double step, degrees;
        const char* counts;
    } rows[] = {
        {5, 0.1, 0, "1 shells 6 faces 18 vertices 26 edges 1 holes"},
        {30, 0.01, 0, "1 shells 31 faces 118 vertices 901 edges 1 holes"},
        {60, 0.0011, 0, "1 shells 64 faces 498 vertices 3012 edges 4 holes"},
        {5, 0.1, 30, "1 shells 6 faces 18 vertices 26 edges 1 holes"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(OpensAs(File("shifted.wrl"),
                          "Shape { geometry " + ShiftedCopies(row.copies, row.step, row.degrees) + " }\n", made_),
                  row.counts)
            << row.copies << " copies " << row.step << " apart, turned " << row.degrees << " degrees";
    }
}

// Crowds of near positions, each triangle given points of its own and every corner moved
// by its own random vector of components up to 1e-7 (but the walk, whose copies lie 1e-5
// apart as the file gives them): the triangle again and again, the triangle and its
// reverse in turn (two heaps of copies on one place), the triangle and the one below it
// sharing its side on the x axis, a fan round one corner and a book round one spine. Each
// end of an open side meets every side of the crowd, so the walk of corners by sides makes
// its tree again and marks it by where the sides' ends lie and by heaps of copies, which
// passes over most of them; what the crowd opens as must not hang on which it passed over.
// Each triangle of the copies, the two-sided triangle, the side pairs and the book opens as
// a shell of its own with its opening, and the fan as one disc round its centre. Heaps of
// nine copies moved by a few 1e-5 on a grid 0.4 apart, each heap's triangles over the next
// heaps', join in places where a corner lies on a side of another heap; a tree that passed
// over every node once marked met none of those sides, and all 900 stayed apart.
TEST_F(VrmlTest, CrowdsOfNearPositionsOpenAsTheyDid) {
    using Corner = std::array<double, 3>;
    enum class Crowd { kNearCopies, kTwoSided, kSidePairs, kWalk, kFanSoup, kBookSoup, kOverlappingHeaps };
    const auto scene = [](Crowd crowd, int n) {
        std::mt19937_64 random(static_cast<std::uint64_t>(n));
        // Uniform in [-1e-7, 1e-7) from the generator's bits alone, the same on every library.
        const auto noise = [&] { return 1e-7 * (static_cast<double>(random() >> 11) * 0x1.0p-52 * 2.0 - 1.0); };
        const auto ring = [&](int k, double z) {
            const double a = 2.0 * std::acos(-1.0) * k / n;
            return Corner{std::cos(a), std::sin(a), z};
        };
        const Corner o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0};
        std::string points, runs;
        for (int k = 0; k < n; ++k) {
            std::array<Corner, 3> face{o, x, y};
            if (crowd == Crowd::kTwoSided && k % 2 == 1) face = {o, y, x};
            if (crowd == Crowd::kSidePairs && k % 2 == 1) face = {x, o, Corner{0, -1, 0}};
            if (crowd == Crowd::kFanSoup) face = {o, ring(k, 0.0), ring(k + 1, 0.0)};
            if (crowd == Crowd::kBookSoup) face = {o, Corner{0, 0, 1}, ring(k, 0.5)};
            for (Corner& c : face) {
                if (crowd == Crowd::kOverlappingHeaps) {
                    const int side = static_cast<int>(std::ceil(std::sqrt(n / 9)));
                    c[0] += 0.4 * ((k / 9) % side);
                    c[1] += 0.4 * ((k / 9) / side);
                    for (double& v : c)
                        v += 100.0 * noise();
                } else if (crowd == Crowd::kWalk) {
                    c[0] += k * 1e-5;
                } else {
                    for (double& v : c)
                        v += noise();
                }
                for (const double v : c) {
                    char text[32];
                    points.append(text, std::to_chars(text, text + sizeof text, v).ptr);
                    points += ' ';
                }
                points += ", ";
            }
            runs += std::to_string(3 * k) + " " + std::to_string(3 * k + 1) + " " + std::to_string(3 * k + 2) + " -1 ";
        }
        return "Shape { geometry IndexedFaceSet { coord Coordinate { point [ " + points + "] } coordIndex [ " + runs +
               "] } }\n";
    };
    const struct {
        const char* what;
        Crowd crowd;
        int faces;
        const char* counts;
    } rows[] = {
        {"near copies", Crowd::kNearCopies, 150, "150 shells 300 faces 450 vertices 450 edges 150 holes"},
        {"a two-sided triangle", Crowd::kTwoSided, 150, "150 shells 300 faces 450 vertices 450 edges 150 holes"},
        {"side pairs", Crowd::kSidePairs, 150, "150 shells 300 faces 450 vertices 450 edges 150 holes"},
        {"a walk of copies", Crowd::kWalk, 150, "150 shells 300 faces 450 vertices 450 edges 150 holes"},
        {"a fan soup", Crowd::kFanSoup, 100, "1 shells 101 faces 101 vertices 200 edges 1 holes"},
        {"a book soup", Crowd::kBookSoup, 100, "100 shells 200 faces 300 vertices 300 edges 100 holes"},
        {"overlapping heaps", Crowd::kOverlappingHeaps, 900, "896 shells 1796 faces 2708 vertices 2712 edges 896 holes"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(OpensAs(File("crowd.wrl"), scene(row.crowd, row.faces), made_), row.counts) << row.what;
}

// A textured keyhole keeps the texture coordinate of every corner of its face, the two
// corners at each end of the bridge included, whichever side of the bridge the sewing
// takes away.
TEST_F(VrmlTest, AKeyholeKeepsEveryCornersTextureCoordinate) {
    for (const char* runs : {"0 1 2 3 0 4 5 6 7 4", "4 5 6 7 4 0 1 2 3 0"}) {
        SCOPED_TRACE(runs);
        const znModel* model = Import(Wrl(
            "Shape { appearance Appearance { texture ImageTexture { url \"a.png\" } } "
            "geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 4 0 0, 4 4 0, 0 4 0, "
            "1 1 0, 1 3 0, 3 3 0, 3 1 0 ] } coordIndex [ " + std::string(runs) + " -1 ] "
            "texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1, 0.25 0.25, 0.25 0.75, "
            "0.75 0.75, 0.75 0.25 ] } texCoordIndex [ " + std::string(runs) + " -1 ] } }\n"));
        ASSERT_NE(model, nullptr);
        int corners = 0, kept = 0;
        for (znShell* s : Shells(*model)) {
            for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
                if (f->Surface() == nullptr) continue;
                const znHalfEdge* first = f->OuterLoop()->FirstHalfEdge();
                const znHalfEdge* h = first;
                do {
                    ++corners;
                    const znVector p = h->Vertex()->Position();
                    const znAtDataPtr uv = h->GetAttr("H@TxtCrd");
                    if (uv) {
                        const znVector& t = *static_cast<const znVector*>(uv->Data());
                        kept += t[0] == p[0] / 4 && t[1] == p[1] / 4 ? 1 : 0;
                    }
                    h = h->Next();
                } while (h != first);
            }
        }
        EXPECT_EQ(corners, 10);
        EXPECT_EQ(kept, 10);
    }
}
