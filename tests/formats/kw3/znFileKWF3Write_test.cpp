// Writing KWF3 files: the root's precision and scale, plain and compressed files of one
// text, the safe save (a refused or failed write keeps the old file and leaves no
// temporary file), and the history bracket: whatever the element writers change is taken
// back, with the model's own history, inside an open step, and under a temporary one,
// also when a writer fails.
#include <gtest/gtest.h>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "FileFaults.h"
#include "GzipKit.h"
#include "Kwf3Kit.h"
#include "XmlEnvironment.h"
#include "ktFileCommands.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFileKWF3.h"
#include "znGroup.h"
#include "znGrpOp.h"
#include "znHstOp.h"
#include "znMatrix.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

namespace fs = std::filesystem;
using kw3kit::ArrayOf;
using kw3kit::Kwf3Test;
using testfiles::Slurp;
using testfiles::Spit;

constexpr std::uint32_t kPolygonMeshMode = 0x8000;

class KWF3WriteTest : public Kwf3Test {
  protected:
    // A plain file written from the shells.
    std::string RootOf(const znArray<znShell*>& shells, int doublePrecision) {
        const std::string path = File("root.kw3");
        znFileKWF3::Write(shells, path.c_str(), 1, doublePrecision);
        return Slurp(path);
    }
    // Its declaration and the root's start tag.
    std::string RootTagOf(const znArray<znShell*>& shells, int doublePrecision) {
        const std::string text = RootOf(shells, doublePrecision);
        return text.substr(0, text.find('\n', text.find('\n') + 1) + 1);
    }

    // Changes of every kind an element writer makes: recorded attributes, a shell of the
    // model deleted, the coordinate system. By ids: what a rollback brings back is made
    // anew.
    static void ChangeTheModel(int written, int other) {
        znModel* model = zn_World->CurrentModel();
        Scene()->SetUserID(model->FindShell(written), "renamed");
        Scene()->SetCreaseAngle(model->FindShell(written), 0.5);
        zn_World->Euler()->KillShell(model->FindShell(other));
        znMatrix m;
        m.Element(3, 0) = 7.0;
        Scene()->SetCoordSystem(m, 0);
    }
};

TEST_F(KWF3WriteTest, TheRootCarriesPrecisionAndScaleOnlyWhenTheyDiffer) {
    znShell* cube = Build(roundtest::Cube());
    struct Case {
        const char* name;
        double tolerance;
        int doublePrecision;
        double scale;
        std::string root;
    };
    const Case cases[] = {
        {"single", 1e-6, 0, 1.0, "<KWF3>"},
        {"double", 1e-6, 1, 1.0, "<KWF3 precision=\"double\">"},
        {"a coarse tolerance forces single", 0.001, 1, 1.0, "<KWF3>"},
        {"just below it", 0.00099, 1, 1.0, "<KWF3 precision=\"double\">"},
        {"scale", 1e-6, 0, 2.5, "<KWF3 scale=\"2.5\">"},
        {"scale in single precision", 1e-6, 0, 1.0 / 3.0, "<KWF3 scale=\"0.333333\">"},
        {"scale in double precision", 1e-6, 1, 1.0 / 3.0,
         "<KWF3 precision=\"double\" scale=\"0.3333333333333333\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model()->SetTolerance(c.tolerance);
        Model()->SetScale(c.scale);
        EXPECT_EQ(RootTagOf(ArrayOf({cube}), c.doublePrecision),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n" + c.root + "\r\n");
    }
}

// A document whose names (of the tables, the shells written, their faces, edges and
// vertices, the groups above them), texture locations and link targets are all plain
// ASCII below "~" is declared UTF-8 whatever the environment's encoding; one name with
// "~" or above declares the environment's. Names outside the document do not count.
TEST_F(KWF3WriteTest, TheDeclarationFollowsTheNamesOfTheDocument) {
    const std::string japanese = "\xE7\xAB\x8B\xE6\x96\xB9\xE4\xBD\x93";
    struct Case {
        const char* name;
        std::function<void(znShell* written, znShell* outside)> arrange;
        const char* environment;  // its encoding
        const char* declared;
    };
    const Case cases[] = {
        {"ASCII names", [](znShell* s, znShell*) { Scene()->SetUserID(s, "cube_1 {a} |b|"); },
         "Shift_JIS", "UTF-8"},
        {"a shell named in Japanese",
         [&](znShell* s, znShell*) { Scene()->SetUserID(s, japanese.c_str()); }, "Shift_JIS",
         "Shift_JIS"},
        {"a tilde", [](znShell* s, znShell*) { Scene()->SetUserID(s, "a~b"); }, "Shift_JIS",
         "Shift_JIS"},
        {"a face named with an accent",
         [](znShell* s, znShell*) { Scene()->SetUserID(s->FaceRing(), "caf\xC3\xA9"); }, "Shift_JIS",
         "Shift_JIS"},
        {"a vertex", [](znShell* s, znShell*) { Scene()->SetUserID(s->VertexRing(), "~"); },
         "Shift_JIS", "Shift_JIS"},
        {"a material",
         [&](znShell*, znShell*) {
             const znMaterial m(japanese.c_str(), 0.2, nullptr, nullptr, 0.5, nullptr, 0.0);
             Scene()->SetMaterial(Model(), m, 0);
         },
         "Shift_JIS", "Shift_JIS"},
        {"a texture location",
         [&](znShell*, znShell*) {
             const std::string url = "tex/" + japanese + ".png";
             const znTexture t("wood", 0x100, 0, url.c_str(), -1, 1.0);
             Scene()->SetTexture(Model(), t, 0);
         },
         "Shift_JIS", "Shift_JIS"},
        {"a link target",
         [](znShell*, znShell*) {
             const znXmlLink l("home", 0, "http://host/~user", nullptr, -1, 0);
             Scene()->SetLink(Model(), l, 0);
         },
         "Shift_JIS", "Shift_JIS"},
        {"a shell that is not written",
         [&](znShell*, znShell* outside) { Scene()->SetUserID(outside, japanese.c_str()); },
         "Shift_JIS", "UTF-8"},
        {"no encoding in the environment",
         [&](znShell* s, znShell*) { Scene()->SetUserID(s, japanese.c_str()); }, "", "UTF-8"},
        {"EUC-JP", [&](znShell* s, znShell*) { Scene()->SetUserID(s, japanese.c_str()); }, "EUC-JP",
         "EUC-JP"},
    };
    auto* environment = XmlEnvironment::Of(zn_World);
    ASSERT_NE(environment, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znShell* written = Build(roundtest::Cube());
        znShell* outside = Build(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
        InStep([&] { c.arrange(written, outside); });
        environment->SetEncoding(c.environment);
        const std::string path = File("names.kw3");
        znFileKWF3::Write(ArrayOf({written}), path.c_str(), 1, 0);
        const std::string text = Slurp(path);
        EXPECT_EQ(text.substr(0, text.find('\n') + 1),
                  "<?xml version=\"1.0\" encoding=\"" + std::string(c.declared) + "\" ?>\r\n");
        // Each case starts from a model of its own.
        znModel* fresh = zn_World->Euler()->CreateModel(1);
        znModel* old = Model();
        zn_World->Euler()->SetCurrentModel(fresh);
        zn_World->Euler()->DeleteModel(old, nullptr);
    }
}

TEST_F(KWF3WriteTest, ACoordinateSystemWritesItsElement) {
    znShell* cube = Build(roundtest::Cube());
    EXPECT_EQ(RootOf(ArrayOf({cube}), 0).find("CrdSys"), std::string::npos);
    znMatrix m;
    m.Element(3, 1) = 2.0;
    InStep([&] { Scene()->SetCoordSystem(m, 0); });
    EXPECT_NE(RootOf(ArrayOf({cube}), 0).find("\t<CrdSys"), std::string::npos);
}

TEST_F(KWF3WriteTest, CompressedAndPlainFilesHoldOneText) {
    znShell* cube = Build(roundtest::Cube());
    Model()->SetScale(2.0);
    const std::string plain = File("plain.kw3");
    const std::string packed = File("packed.kw3");
    znFileKWF3::Write(ArrayOf({cube}), plain.c_str(), 1, 0);
    znFileKWF3::Write(ArrayOf({cube}), packed.c_str(), 0, 0);
    const std::string bytes = Slurp(packed);
    ASSERT_GE(bytes.size(), 10u);
    EXPECT_EQ(bytes.substr(0, 2), "\x1F\x8B");
    EXPECT_EQ(gzipkit::InflatedFile(packed), Slurp(plain));
    EXPECT_EQ(Names(), (std::vector<std::string>{"packed.kw3", "plain.kw3"}));
}

TEST_F(KWF3WriteTest, RefusedAndFailedWritesLeaveEverythingAsItWas) {
    znShell* cube = Build(roundtest::Cube());
    const int cubeId = cube->Id();
    const int otherId = Build(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)))->Id();
    znModel* second = zn_World->Euler()->CreateModel(0);
    znModel* first = Model();
    zn_World->Euler()->SetCurrentModel(second);
    znShell* elsewhere = Build(roundtest::Cube());
    zn_World->Euler()->SetCurrentModel(first);

    const std::string locked = File("locked");
    fs::create_directory(locked);
    struct Case {
        const char* name;
        std::function<void()> write;
        const std::type_info& error;
        std::string folder;
    };
    const std::string path = File("a.kw3");
    auto write = [&](const znArray<znShell*>& shells, const std::string& target) {
        return [shells, target] { znFileKWF3::Write(shells, target.c_str(), 0, 0); };
    };
    // A write whose shell writer changes the model and then fails.
    auto failing = [&](std::function<void(znFileKWF3Write&)> fail) {
        return [=] {
            znFileKWF3Write::SetPassHook([=](znFileKWF3Write& writer, std::string_view pass) {
                if (pass != "WriteShell") return;
                ChangeTheModel(cubeId, otherId);
                fail(writer);
            });
            znFileKWF3::Write(ArrayOf({cube}), path.c_str(), 0, 0);
        };
    };
    const Case cases[] = {
        {"no path", [&] { znFileKWF3::Write(ArrayOf({cube}), nullptr, 0, 0); },
         typeid(znErrFileNoOpen), folder_.Path()},
        {"no shells", write(znArray<znShell*>(), path), typeid(znErrInvShell), folder_.Path()},
        {"shells of two models", write(ArrayOf({cube, elsewhere}), path), typeid(znErrInvShell),
         folder_.Path()},
        {"polygon-mesh mode",
         [&] {
             zn_World->SetMode(kPolygonMeshMode, 1);
             try {
                 znFileKWF3::Write(ArrayOf({cube}), path.c_str(), 0, 0);
             } catch (...) {
                 zn_World->SetMode(kPolygonMeshMode, 0);
                 throw;
             }
             zn_World->SetMode(kPolygonMeshMode, 0);
         },
         typeid(znErrInvMode), folder_.Path()},
        {"missing folder", write(ArrayOf({cube}), File("missing/a.kw3")), typeid(znErrFileNoOpen),
         folder_.Path()},
        {"unwritable folder",
         [&] {
             const filefaults::AsOtherUser user;
             znFileKWF3::Write(ArrayOf({cube}), (locked + "/a.kw3").c_str(), 0, 0);
         },
         typeid(znErrFileNoOpen), locked},
        {"write error",
         [&] {
             const filefaults::SmallFileLimit limit(16);
             znFileKWF3::Write(ArrayOf({cube}), path.c_str(), 1, 0);
         },
         typeid(znErrFileNoWrite), folder_.Path()},
        {"a writer's refusal", failing([](znFileKWF3Write&) { throw znErrInvShell("test", 1); }),
         typeid(znErrInvShell), folder_.Path()},
        {"an exception of the XML library", failing([](znFileKWF3Write&) {
             throw xercesc::DOMException(xercesc::DOMException::INVALID_STATE_ERR);
         }),
         typeid(znErrFileNoWrite), folder_.Path()},
        {"a standard exception", failing([](znFileKWF3Write&) { throw std::runtime_error("no"); }),
         typeid(znErrFileNoWrite), folder_.Path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = c.folder + "/a.kw3";
        fs::permissions(locked, fs::perms(0755));
        Spit(target, "old file");
        fs::permissions(locked, fs::perms(0555));
        const std::vector<std::string> names = testfiles::Entries(c.folder);
        const std::string before = State();
        try {
            c.write();
            ADD_FAILURE() << "no error";
        } catch (const znError& e) {
            EXPECT_EQ(typeid(e), c.error) << e.Name();
        }
        znFileKWF3Write::SetPassHook(nullptr);
        znKWF3::SetXmlMemoryLimit(static_cast<std::size_t>(-1));
        EXPECT_EQ(State(), before);
        EXPECT_EQ(Slurp(target), "old file");
        EXPECT_EQ(testfiles::Entries(c.folder), names);
    }
    fs::permissions(locked, fs::perms(0755));
}

// The element writers' changes go however the model keeps its history: a closed history
// (a step of the writer's own, cancelled), an open step of a command (a mark, dropped,
// with the step's earlier records kept), and no history at all (a temporary one). The
// current model is current again.
TEST_F(KWF3WriteTest, TheWritersChangesAreTakenBack) {
    znShell* cube = Build(roundtest::Cube());
    const int otherId = Build(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)))->Id();
    znModel* model = Model();
    znModel* bystander = zn_World->Euler()->CreateModel(1);
    znFileKWF3Write::SetPassHook([&](znFileKWF3Write& writer, std::string_view pass) {
        if (pass != "WriteShell") return;
        EXPECT_EQ(zn_World->CurrentModel(), model);
        EXPECT_EQ(writer.Model(), model);
        ChangeTheModel(cube->Id(), otherId);
    });
    const std::string path = File("a.kw3");
    enum class History { kClosed, kOpenStep, kNone };
    for (const History history : {History::kClosed, History::kOpenStep, History::kNone}) {
        SCOPED_TRACE(static_cast<int>(history));
        zn_World->Euler()->SetCurrentModel(model);
        if (history == History::kNone) zn_World->Euler()->DeleteHistory(model);
        if (history == History::kOpenStep) {
            zn_World->HistoryOps()->Open(model, 0);
            Scene()->SetUserID(model->FindShell(otherId), "before the save");
        }
        zn_World->Euler()->SetCurrentModel(bystander);
        const std::string before = State();
        znFileKWF3::Write(ArrayOf({cube}), path.c_str(), 0, 0);
        EXPECT_EQ(State(), before);
        if (history == History::kOpenStep) {
            zn_World->Euler()->SetCurrentModel(model);
            zn_World->HistoryOps()->Close(model);
            ASSERT_EQ(Scene()->GetUserID(model->FindShell(otherId)), std::string("before the save"));
            zn_World->HistoryOps()->Undo(model);
            EXPECT_EQ(Scene()->GetUserID(model->FindShell(otherId)), nullptr);
        }
        if (history == History::kNone) zn_World->Euler()->CreateHistory(model);
    }
}

// The vertex positions of a model's shells, sorted.
std::vector<std::array<double, 3>> Positions(const znModel& model) {
    std::vector<std::array<double, 3>> out;
    for (const znShell* s = model.FirstShell(); s != nullptr; s = s->Next()) {
        for (const znVertex* v = s->VertexRing(); v != nullptr; v = v->Next())
            out.push_back({v->Position()[0], v->Position()[1], v->Position()[2]});
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Save As leaves the precision to the positions the document writes: single precision,
// byte for byte as it writes, where its text gives every one back exactly, and else the
// whole document in double precision, however coarse the model's tolerance. A vertex, a
// link position, a group's translation and a viewpoint each decide it; a vertex the
// grid of single precision would move (1e-7 to 0) too. Asked for single precision, a
// document stays single; asked for double, a coarse model whose positions single
// precision keeps stays single. A document built again in double precision is the one
// double precision builds at once, its Ids and binary names counted from the start, the
// model as it was; it reads back to the same positions.
TEST_F(KWF3WriteTest, SaveAsWritesDoublePrecisionWhereAPositionNeedsIt) {
    const auto farCorner = [] {
        roundtest::Mesh m = roundtest::Cube();
        m.points[0] = znVector(12345.678, -1, -1);
        Build(m);
    };
    const auto wholeCube = [] { return Build(roundtest::Cube()); };
    // The cube in a group of the matrix.
    const auto placedCube = [&](const std::function<void(znMatrix&)>& place) {
        return [=] {
            znShell* cube = wholeCube();
            InStep([&] {
                znGroup* group = zn_World->GroupOps()->CreateGroup();
                zn_World->GroupOps()->AddShell(group, cube);
                znMatrix m;
                place(m);
                zn_World->GroupOps()->TransformGroup(group, m);
            });
        };
    };
    const znVector ez(0, 0, 1);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        double tolerance;
        int precision;
        bool writesDouble;
    };
    const Case cases[] = {
        {"whole numbers", wholeCube, 0.001, znFileKWF3::kPositionsExact, false},
        {"a far corner", farCorner, 0.001, znFileKWF3::kPositionsExact, true},
        {"a far corner, fine tolerance", farCorner, 1e-6, znFileKWF3::kPositionsExact, true},
        {"a far corner, single asked for", farCorner, 1e-6, znFileKWF3::kSinglePrecision, false},
        {"a far corner, double asked for", farCorner, 0.001, znFileKWF3::kDoublePrecision, true},
        {"whole numbers, double asked for", wholeCube, 0.001, znFileKWF3::kDoublePrecision, false},
        {"a corner off the grid",
         [] {
             Build({{{0, 0, 0}, {1, 0, 0}, {0, 1, 1e-7}}, {{0, 1, 2}}});
         },
         1e-6, znFileKWF3::kPositionsExact, true},
        {"a link position and a picture",
         [&] {
             znShell* cube = wholeCube();
             InStep([&] {
                 Scene()->SetLinkPos(cube->FaceRing(), znVector(500003.344, 0, 0));
                 const std::string pixels = std::string("1 1 3 ") + "\x10\x20\x30";
                 const int texture = Scene()->SetTexture(
                     Model(),
                     znTexture("Check", 0, 0, pixels.data(), static_cast<int>(pixels.size()), 1.0),
                     0);
                 Scene()->SetTextureIndex(cube->FaceRing(), texture, 0);
             });
         },
         0.001, znFileKWF3::kPositionsExact, true},
        {"a group's translation",
         [&] {
             znShell* cube = wholeCube();
             InStep([&] {
                 znGroup* group = zn_World->GroupOps()->CreateGroup();
                 zn_World->GroupOps()->AddShell(group, cube);
                 znMatrix m;
                 m.Translate(znVector(500003.344, 4000000, 0));
                 zn_World->GroupOps()->TransformGroup(group, m);
             });
         },
         0.001, znFileKWF3::kPositionsExact, true},
        {"a group's turn of nine digits",
         placedCube([&](znMatrix& m) { m.Rotate(ez, 0.123456789); }), 0.001,
         znFileKWF3::kPositionsExact, true},
        {"a group's scale of nine digits",
         placedCube([](znMatrix& m) { m.Scale3(1.23456789, 1, 1); }), 0.001,
         znFileKWF3::kPositionsExact, true},
        {"a group's whole scale", placedCube([](znMatrix& m) { m.Scale3(2, 2, 3); }), 0.001,
         znFileKWF3::kPositionsExact, false},
        {"a group's turn of 0.5, which the decomposition gives a little off",
         placedCube([&](znMatrix& m) { m.Rotate(ez, 0.5); }), 0.001, znFileKWF3::kPositionsExact,
         false},
        {"a frame of six digits sheared by 1e-6, which single precision reads as a turn",
         placedCube([](znMatrix& m) {
             m.SetFrame(znVector(), znVector(0.955336, 0.29552, 0),
                        znVector(-0.295521, 0.955336, 0), znVector(0, 0, 1), 0.001, 1e-9);
         }),
         0.001, znFileKWF3::kPositionsExact, true},
        {"a group's sheared frame", placedCube([](znMatrix& m) {
             m.SetFrame(znVector(), znVector(1, 0, 0), znVector(1.0 / 3.0, 1, 0), znVector(0, 0, 1), 0.0, 0.0);
         }),
         0.001, znFileKWF3::kPositionsExact, true},
        {"the model's scale",
         [&] {
             wholeCube();
             Model()->SetScale(0.123456789);
         },
         0.001, znFileKWF3::kPositionsExact, true},
        {"a viewpoint",
         [&] {
             wholeCube();
             InStep([&] {
                 znCamera camera;
                 camera.position = znVector(0.1234567, 0, 10);
                 Scene()->SetCamera(Model(), camera, 0);
             });
         },
         0.001, znFileKWF3::kPositionsExact, true},
    };
    const std::string path = File("precision.kw3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hcMCmdInitModel fresh;
        fresh.Init();
        ASSERT_EQ(fresh.Execute(), 0);
        c.arrange();
        Model()->SetTolerance(c.tolerance);
        const std::string before = State();
        znFileKWF3::Write(Model()->GetShells(), path.c_str(), 1, c.precision);
        EXPECT_EQ(State(), before);
        const std::string text = Slurp(path);
        EXPECT_EQ(text.find("<KWF3 precision=\"double\"") != std::string::npos, c.writesDouble)
            << text.substr(0, 300);

        Model()->SetTolerance(1e-6);
        znFileKWF3::Write(Model()->GetShells(), path.c_str(), 1,
                          c.writesDouble ? znFileKWF3::kDoublePrecision
                                         : znFileKWF3::kSinglePrecision);
        EXPECT_EQ(text, Slurp(path));
        if (!c.writesDouble) continue;
        Spit(path, text);
        znModel* read = znFileKWF3::Read(nullptr, path.c_str(), 0, nullptr, nullptr, nullptr);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(Positions(*read) == Positions(*Model()));
        zn_World->Euler()->DeleteModel(read, nullptr);
    }
}

// The matrix of every group of the model, in the order of the ring, all sixteen numbers.
std::vector<std::array<double, 16>> GroupMatrices(const znModel& model) {
    std::vector<std::array<double, 16>> out;
    for (const znGroup* g = model.FirstGroup(); g != nullptr; g = g->Next()) {
        std::array<double, 16> m{};
        if (const znMatrix* t = g->Transform()) {
            for (int i = 0; i < 16; ++i)
                m[static_cast<std::size_t>(i)] = t->Element(i / 4, i % 4);
        }
        out.push_back(m);
    }
    return out;
}

// A transform goes out in single precision where the reader makes the same matrix of six
// digits, judged by all sixteen numbers and not by the digits of the angle the matrix
// gives back: a cube a VRML97 Transform turns by 0.5 writes 0.5, as it always did. A frame
// that single precision would read as a rotation keeps its shear in double precision,
// however few digits its axes have: opened from a double-precision file, it comes back
// with its axes through every save.
TEST_F(KWF3WriteTest, TransformsGoOutInTheFewestDigitsThatGiveTheirMatrixBack) {
    const std::string cube =
        "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0, "
        "1 1 0, 0 0 1, 1 0 1, 0 1 1, 1 1 1 ] } coordIndex [ 0 2 3 1 -1 4 5 7 6 -1 0 1 5 4 -1 "
        "2 6 7 3 -1 0 4 6 2 -1 1 3 7 5 -1 ] } }";
    struct Case {
        const char* name;
        std::string path;
        std::string text;
        bool writesDouble;
        const char* attributes;  // of the group, as written each time
    };
    const Case cases[] = {
        {"a VRML97 Transform turning by 0.5", File("turned.wrl"),
         "#VRML V2.0 utf8\nTransform { rotation 0 0 1 0.5 children " + cube + " }\n", false,
         "rotation=\"0 0 1 0.5\""},
        {"a double-precision frame sheared by about 1e-6", File("sheared.kw3"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<KWF3 precision=\"double\">\n"
         "<Group x-axis=\"0.955336 0.29552 0\" y-axis=\"-0.295521 0.955336 0\" "
         "z-axis=\"0 0 1\"><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0, 1 0 0, 0 1 0, 0 0 1</XYZ>"
         "<Faces><Face ix=\"0 2 1\"/><Face ix=\"0 1 3\"/><Face ix=\"0 3 2\"/>"
         "<Face ix=\"1 2 3\"/></Faces></Shell></Group>\n</KWF3>\n",
         true, "x-axis=\"0.955336 0.29552 0\" y-axis=\"-0.295521 0.955336 0\" z-axis=\"0 0 1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spit(c.path, c.text);
        std::string reason;
        ASSERT_EQ(cmdkit::OpenModel(c.path, &reason), 0) << reason;
        const auto opened = GroupMatrices(*Model());
        ASSERT_EQ(opened.size(), 1u);
        for (int save = 1; save <= 2; ++save) {
            SCOPED_TRACE("save " + std::to_string(save));
            const std::string saved = File("saved" + std::to_string(save) + ".kw3");
            ASSERT_EQ(cmdkit::SaveModel(saved, &reason), 0) << reason;
            const std::string text = gzipkit::InflatedFile(saved).value_or("");
            EXPECT_EQ(text.find("precision=\"double\"") != std::string::npos, c.writesDouble)
                << text;
            EXPECT_NE(text.find(c.attributes), std::string::npos) << text;
            ASSERT_EQ(cmdkit::OpenModel(saved, &reason), 0) << reason;
            EXPECT_EQ(GroupMatrices(*Model()), opened);
        }
    }
}

}  // namespace
