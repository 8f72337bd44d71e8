// The four entry points of KWF version 1 and VRML97: what they check before a reader or
// writer runs, plain and gzip files, the shells a read reports, that a refused or failed
// call leaves the file, the folder, the models, the current model and the export options
// as they were, and what a read tells of a file it refused or read only in part.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "ExchangeDump.h"
#include "FileBytes.h"
#include "FileFaults.h"
#include "GzipKit.h"
#include "RefusalWords.h"
#include "VrmlKit.h"
#include "znError.h"
#include "znEuler.h"
#include "znFileKWF.h"
#include "znReadReport.h"
#include "znShell.h"
#include "znWriteRefusal.h"

namespace {

namespace fs = std::filesystem;
using kw3kit::ArrayOf;
using testfiles::Slurp;
using testfiles::Spit;
using vrmlkit::Scene;
using vrmlkit::VrmlTest;

constexpr std::uint32_t kPolygonMeshMode = 0x8000;

const std::string kSquare = Scene(
    "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }"
    " coordIndex [ 0 1 2 -1 0 2 3 -1 ] } }\n");

std::string Options() {
    return std::to_string(vlGetExportSolid()) + " " + std::to_string(vlGetExportTessType()) +
           " " + std::to_string(vlGetExportTolerance());
}

class EntryTest : public VrmlTest {};

TEST_F(EntryTest, ReadsReportTheShellsTheyMadeAndHowTheFileWasStored) {
    const std::string plain = File("plain.wrl");
    const std::string packed = File("packed.wrl");
    Spit(plain, kSquare);
    Spit(packed, gzipkit::GzipOf(kSquare, File("scratch")));
    std::vector<std::string> dumps;
    for (const std::string& path : {plain, packed}) {
        SCOPED_TRACE(path);
        znArray<znShell*> shells;
        int stored = -1;
        znModel* model =
            znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, &shells, &stored);
        made_.push_back(model);
        EXPECT_EQ(stored, path == plain ? 1 : 0);
        EXPECT_EQ(shells.Size(), 1);
        dumps.push_back(exchange::Dump(*model));
        // Merged into a model with shells: only the new ones.
        znArray<znShell*> merged;
        EXPECT_EQ(znFileKWF::ImportVRML(model, path.c_str(), 0.001, 2, &merged, nullptr), model);
        ASSERT_EQ(merged.Size(), 1);
        EXPECT_NE(merged[0], shells[0]);
        EXPECT_EQ(model->GetShells().Size(), 2);
    }
    EXPECT_EQ(dumps[0], dumps[1]);
}

TEST_F(EntryTest, RefusedCallsLeaveEverythingAsItWas) {
    znShell* cube = Build(roundtest::Cube());
    const std::string target = File("a.wrl");
    const std::string missing = File("missing.wrl");
    const std::string broken = File("broken.wrl");
    Spit(broken, Scene("Group { children [ Shape {\n"));
    vlSetExportSolid(7);
    vlSetExportTessType(5);
    vlSetExportTolerance(0.25);
    znArray<znShell*> untouched = ArrayOf({cube});
    const std::vector<int> twoClasses{0, 0};
    auto meshMode = [](const std::function<void()>& call) {
        return [call] {
            zn_World->SetMode(kPolygonMeshMode, 1);
            try {
                call();
            } catch (...) {
                zn_World->SetMode(kPolygonMeshMode, 0);
                throw;
            }
            zn_World->SetMode(kPolygonMeshMode, 0);
        };
    };
    auto exportTo = [&](const znArray<znShell*>& shells, const std::string& path) {
        return [shells, path] {
            znFileKWF::ExportVRML(shells, path.c_str(), 4, 2, 1, 0.0, 1, 1);
        };
    };
    auto writeTo = [&](const znArray<znShell*>& shells, const std::string& path) {
        return [shells, path] { znFileKWF::Write(shells, path.c_str(), 0); };
    };
    struct Case {
        const char* name;
        std::function<void()> call;
        const std::type_info& error;
    };
    const Case cases[] = {
        {"import of a missing path",
         [&] { znFileKWF::ImportVRML(nullptr, missing.c_str(), 0.001, 0, &untouched, nullptr); },
         typeid(znErrFileNoOpen)},
        {"read of a missing path",
         [&] { znFileKWF::Read(nullptr, missing.c_str(), 0, &untouched, nullptr); },
         typeid(znErrFileNoOpen)},
        {"import of no path",
         [&] { znFileKWF::ImportVRML(nullptr, nullptr, 0.001, 0, &untouched, nullptr); },
         typeid(znErrFileNoOpen)},
        {"import of a folder",
         [&] { znFileKWF::ImportVRML(nullptr, folder_.Path().c_str(), 0.001, 0, &untouched,
                                     nullptr); },
         typeid(znErrFileNoOpen)},
        {"import of a scene that does not parse",
         [&] { znFileKWF::ImportVRML(Model(), broken.c_str(), 0.001, 0, &untouched, nullptr); },
         typeid(znErrInvFormat)},
        {"read of version 1 cut short",
         [&] { znFileKWF::Read(Model(), broken.c_str(), 0, &untouched, nullptr); },
         typeid(znErrInvFormat)},
        {"export of no shells", exportTo(znArray<znShell*>(), target), typeid(znErrInvShell)},
        {"write of no shells", writeTo(znArray<znShell*>(), target), typeid(znErrInvShell)},
        {"export in polygon-mesh mode", meshMode(exportTo(ArrayOf({cube}), target)),
         typeid(znErrInvMode)},
        {"write in polygon-mesh mode", meshMode(writeTo(ArrayOf({cube}), target)),
         typeid(znErrInvMode)},
        {"export into a missing folder", exportTo(ArrayOf({cube}), File("no/a.wrl")),
         typeid(znErrFileNoOpen)},
        {"write into a missing folder", writeTo(ArrayOf({cube}), File("no/a.kwf")),
         typeid(znErrFileNoOpen)},
        {"export to no path", [&] { znFileKWF::ExportVRML(ArrayOf({cube}), nullptr, 4, 2, 1,
                                                          0.0, 1, 1); },
         typeid(znErrFileNoOpen)},
        // A look handed on must be of the list written.
        {"write with the classes of another list",
         [&] { znFileKWF::Write(ArrayOf({cube}), target.c_str(), 0, nullptr, &twoClasses); },
         typeid(znErrInvResult)},
        {"export with the classes of another list",
         [&] { znFileKWF::ExportVRML(ArrayOf({cube}), target.c_str(), 4, 2, 1, 0.0, 1, 1,
                                     nullptr, &twoClasses); },
         typeid(znErrInvResult)},
        {"write of version 1 onto a full disk",
         [&] {
             const filefaults::SmallFileLimit limit(16);
             writeTo(ArrayOf({cube}), target)();
         },
         typeid(znErrFileNoWrite)},
        {"export onto a full disk",
         [&] {
             const filefaults::SmallFileLimit limit(16);
             exportTo(ArrayOf({cube}), target)();
         },
         typeid(znErrFileNoWrite)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spit(target, "old file");
        const std::vector<std::string> names = Names();
        const std::string before = State();
        znModel* current = zn_World->CurrentModel();
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const znError& e) {
            EXPECT_EQ(typeid(e), c.error) << e.Name();
        }
        EXPECT_EQ(State(), before);
        EXPECT_EQ(zn_World->CurrentModel(), current);
        EXPECT_EQ(Slurp(target), "old file");
        EXPECT_EQ(Names(), names);
        EXPECT_EQ(Options(), "7 5 0.250000");
        ASSERT_EQ(untouched.Size(), 1);
        EXPECT_EQ(untouched[0], cube);
    }
}

// KWF version 1 holds shells with faces. A wire beside a triangle is left out, and the
// entry point names it; a list of wires alone would make a file that opens as nothing, and
// is refused before the file is touched, in words that say why. The VRML97 export holds
// both kinds.
TEST_F(EntryTest, AKwfWriteLeavesCurveShellsOutAndRefusesAListOfNothingElse) {
    const std::string wire =
        "Shape { geometry IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, "
        "0 1 0 ] } coordIndex [ 0 1 2 3 0 -1 ] } }\n";
    const std::string triangle =
        "Transform { translation 3 0 0 children Shape { geometry IndexedFaceSet { coord "
        "Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ] } } }\n";
    using Kinds = std::vector<znLeftOut>;
    const std::string target = File("panel.kwf");

    const znArray<znShell*> wires = Import(Scene(wire))->GetShells();
    ASSERT_EQ(wires.Size(), 1);
    EXPECT_EQ(znFileKWF::LeftOut(wires), (Kinds{{znFileKWF::kCurveShell, 1}}));
    EXPECT_EQ(znFileKWF::LeftOutOfVRML(wires), Kinds{});
    Spit(target, "old file");
    const std::vector<std::string> names = Names();
    std::string reason;
    EXPECT_THROW(znWatchedWrite(&reason, target,
                                [&] { znFileKWF::Write(wires, target.c_str(), 0); }),
                 znErrInvShell);
    EXPECT_EQ(reason, "ファイル \"" + target +
                          "\" を書き出せません。KWF 形式に保存できるのは面のある形状だけで、"
                          "モデルにはありません。");
    EXPECT_TRUE(refusal::InWords(reason)) << reason;
    EXPECT_EQ(Slurp(target), "old file");
    EXPECT_EQ(Names(), names);

    const znArray<znShell*> both = Import(Scene(wire + triangle))->GetShells();
    ASSERT_EQ(both.Size(), 2);
    EXPECT_EQ(znFileKWF::LeftOut(both), (Kinds{{znFileKWF::kCurveShell, 1}}));
    EXPECT_EQ(znFileKWF::LeftOutOfVRML(both), Kinds{});
    znFileKWF::Write(both, target.c_str(), 0);
    znArray<znShell*> read;
    made_.push_back(znFileKWF::Read(nullptr, target.c_str(), 0, &read, nullptr));
    ASSERT_EQ(read.Size(), 1);
    EXPECT_NE(read[0]->SurfaceSet(), nullptr);

    // The look a save takes once and hands on to the writer is the writer's own: the same
    // shells left out and named, the same bytes written.
    const std::string plain = File("panel.wrl");
    for (const bool kwf : {true, false}) {
        SCOPED_TRACE(kwf ? "KWF" : "VRML97");
        const std::vector<int> classes =
            kwf ? znFileKWF::Classes(both) : znFileKWF::ClassesOfVRML(both);
        EXPECT_EQ(znFileKWF::LeftOut(both, classes),
                  kwf ? znFileKWF::LeftOut(both) : znFileKWF::LeftOutOfVRML(both));
        std::string bytes[2];
        Kinds named[2];
        for (int given = 0; given < 2; ++given) {
            const std::vector<int>* handed = given != 0 ? &classes : nullptr;
            if (kwf)
                znFileKWF::Write(both, plain.c_str(), 1, &named[given], handed);
            else
                znFileKWF::ExportVRML(both, plain.c_str(), 4, 2, 1, 0.0, 1, 1, &named[given],
                                      handed);
            bytes[given] = Slurp(plain);
        }
        EXPECT_EQ(bytes[1], bytes[0]);
        EXPECT_EQ(named[1], named[0]);
    }
}

// Both writers move each placed shell to its place through the Euler module's transform
// while they write it. A placement that module will not move a shell by (two groups that
// each flatten a cube by 1e-5, each of which opens, flatten it by 1e-10 together) is refused
// in words that say so, and the file, the folder and the model stay as they were.
TEST_F(EntryTest, APlacementTheWritersCannotMoveAShellByIsRefusedInWords) {
    const znArray<znShell*> shells =
        Import(Scene("Transform { scale 1 1 1e-5 children Transform { scale 1 1 1e-5 children " +
                     vrmlkit::FaceSetShape({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                            {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}},
                                           {0, 2, 3, 1, -1, 4, 5, 7, 6, -1, 0, 1, 5, 4, -1,
                                            2, 6, 7, 3, -1, 0, 4, 6, 2, -1, 1, 3, 7, 5, -1},
                                           "") +
                     " } }\n"))
            ->GetShells();
    ASSERT_EQ(shells.Size(), 1);
    const std::string before = State();
    for (const char* name : {"flat.wrl", "flat.kwf"}) {
        SCOPED_TRACE(name);
        const std::string target = File(name);
        Spit(target, "old file");
        const std::vector<std::string> names = Names();
        std::string reason;
        EXPECT_THROW(znWatchedWrite(&reason, target,
                                    [&] {
                                        if (target.ends_with(".kwf"))
                                            znFileKWF::Write(shells, target.c_str(), 0);
                                        else
                                            znFileKWF::ExportVRML(shells, target.c_str(), 4, 2, 1,
                                                                  0.0, 1, 1);
                                    }),
                     znError);
        EXPECT_EQ(reason, "ファイル \"" + target +
                              "\" を書き出せません。グループの配置の行列が特異に近いか、形状を"
                              "その位置に移すと座標が扱える数値の範囲を超えるため、形状をその位置に"
                              "置けません。");
        EXPECT_TRUE(refusal::InWords(reason)) << reason;
        EXPECT_EQ(Slurp(target), "old file");
        EXPECT_EQ(Names(), names);
        EXPECT_EQ(State(), before);
    }
}

TEST_F(EntryTest, AnExportIsPlainTextAndLeavesTheOptionsAndTheCurrentModel) {
    znShell* cube = Build(roundtest::Cube());
    znModel* other = zn_World->Euler()->CreateModel(0);
    made_.push_back(other);
    zn_World->Euler()->SetCurrentModel(other);
    vlSetExportSolid(3);
    const std::string before = State();
    const std::string path = File("cube.wrl");
    znFileKWF::ExportVRML(ArrayOf({cube}), path.c_str(), 4, 2, 1, 0.0, 1, 1);
    EXPECT_EQ(zn_World->CurrentModel(), other);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Options(), "3 1 0.000000");
    const std::string text = Slurp(path);
    EXPECT_EQ(text.rfind("#VRML V2.0 utf8\n", 0), 0u);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(Names(), (std::vector<std::string>{"cube.wrl"}));
    // Compressed when asked for.
    znFileKWF::ExportVRML(ArrayOf({cube}), path.c_str(), 4, 2, 1, 0.0, 0, 1);
    EXPECT_EQ(gzipkit::InflatedFile(path), text);
}

// Bytes as an image file begins, then what no scene holds.
std::string ImageBytes() {
    return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20) +
           gzipkit::RandomBytes(300);
}

TEST_F(EntryTest, FilesThatAreNoSceneOfTheirFormatAreRefusedWithTheirReason) {
    znShell* cube = Build(roundtest::Cube());
    (void)cube;
    const std::string noHeader = "Shape { geometry IndexedFaceSet { coord Coordinate { point "
                                 "[ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ] } }\n";
    const std::string header = "#VRML V2.0 utf8";
    const std::string noScene = "The file does not begin with \"#VRML V2.0 utf8\"";
    const std::string noMarker = "No shell group marked \"KWF_VERSION_1\" in the file";
    struct Case {
        const char* name;  // the file's name, whose extension picks the reader
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"notawrl.wrl", ImageBytes(), noScene},
        {"badgz.wrl", gzipkit::GzipOf(gzipkit::RandomBytes(4000), File("scratch")), noScene},
        {"empty.wrl", "", noScene},
        {"empty-gzip.wrl", gzipkit::GzipOf("", File("scratch")), noScene},
        {"noheader.wrl", noHeader, noScene},
        {"version1.wrl", "#VRML V1.0 ascii\nSeparator { }\n", noScene},
        {"header-in-a-word.wrl", header + "x\n" + noHeader, noScene},
        {"words.wrl", header + "\nthese words are no scene\n",
         "Unknown Node Identifier \"these\" at 2"},
        // What the reason quotes of the file is cut short and shown printable.
        {"long-name.wrl", header + "\n" + std::string(100, 'N') + " { }\n",
         "Unknown Node Identifier \"" + std::string(40, 'N') + "...\" at 2"},
        {"long-label.wrl",
         header + "\nUSE \"" + std::string(38, 's') + "\n\x01" + std::string(400, 't') + "\"\n",
         "Failed to USE \"" + std::string(38, 's') + "...\" at 2"},
        {"label-of-lines.wrl", header + "\nUSE \"a\n\x01\tb\"\n",
         "Failed to USE \"a\\x0A\\x01\\x09b\" at 2"},
        {"cut.wrl", header + "\nGroup {\n children [\n  Shape {\n", "'}' is missing for '{' at 2"},
        {"beyond.wrl",
         header + "\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0 ] } "
                  "coordIndex [ 0 1 2 -1 ] } }\n",
         "Field coordIndex of the IndexedFaceSet at line 2: an index is below -1 or past the "
         "end of the list it names"},
        {"nan.wrl",
         header + "\nShape { geometry IndexedFaceSet { coord Coordinate {\n"
                  "point [ 0 0 0, 1 nan 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ] } }\n",
         "Coordinate point at line 3: \"nan\" is no finite number"},
        {"huge-translation.wrl",
         header + "\nTransform {\ntranslation 1e999 0 0 children [ " + noHeader + " ] }\n",
         "Transform translation at line 3: \"1e999\" is no finite number"},
        {"image.kwf", ImageBytes(), noScene},
        {"badgz.kwf", gzipkit::GzipOf(gzipkit::RandomBytes(4000), File("scratch")), noScene},
        {"empty.kwf", "", noScene},
        {"noheader.kwf", noHeader, noScene},
        {"plain-scene.kwf", header + "\n" + noHeader, noMarker},
        {"plain-scene-gzip.kwf", gzipkit::GzipOf(header + "\n" + noHeader, File("scratch")),
         noMarker},
        {"inf.kwf",
         header + "\nGroup { children [\n"
                  " Group { children [ Shape { geometry IndexedFaceSet { coord Coordinate {"
                  " point [ 0 0 0, 1 0 0, inf 1 0 ] } coordIndex [ 0 1 2 -1 ] } } ] }\n"
                  " Switch { whichChoice -1 choice [ Shape { geometry Text {"
                  " string [ \"KWF_VERSION_1\" \"KWF_POLYGON\" ] } } ] }\n"
                  "] }\n",
         "Coordinate point at line 3: \"inf\" is no finite number"},
        {"words.kwf", header + "\nthese words are no scene\n",
         "Unknown Node Identifier \"these\" at 2"},
        {"beyond.kwf",
         header + "\nGroup { children [\n"
                  " Group { children [ Shape { geometry IndexedFaceSet { coord Coordinate {"
                  " point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 7 -1 ] } } ] }\n"
                  " Switch { whichChoice -1 choice [ Shape { geometry Text {"
                  " string [ \"KWF_VERSION_1\" \"KWF_POLYGON\" ] } } ] }\n"
                  "] }\n",
         "Field coordIndex of the IndexedFaceSet at line 3: an index names no point of the "
         "shell group's Coordinate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File(c.name);
        Spit(path, c.bytes);
        const bool wrl = std::string(c.name).ends_with(".wrl");
        // Into the current model (Insert) and into none (Open): nothing changes either way.
        for (znModel* target : {Model(), static_cast<znModel*>(nullptr)}) {
            const std::vector<std::string> names = Names();
            const std::string before = State();
            znArray<znShell*> untouched = ArrayOf({cube});
            znReadReport report;
            report.skipped = 5;
            try {
                if (wrl)
                    znFileKWF::ImportVRML(target, path.c_str(), 0.001, 0, &untouched, nullptr,
                                          &report);
                else
                    znFileKWF::Read(target, path.c_str(), 0, &untouched, nullptr, &report);
                ADD_FAILURE() << "read";
            } catch (const znErrInvFormat&) {
            }
            EXPECT_EQ(State(), before);
            EXPECT_EQ(Names(), names);
            ASSERT_EQ(untouched.Size(), 1);
            EXPECT_EQ(untouched[0], cube);
            EXPECT_EQ(report.reason, c.reason);
            EXPECT_TRUE(refusal::ShortAndPrintable(report.reason)) << report.reason;
            EXPECT_EQ(report.shells, -1);
        }
    }
    // The entry points' own refusals come with theirs.
    znReadReport report;
    EXPECT_THROW(znFileKWF::Read(nullptr, File("missing.kwf").c_str(), 0, nullptr, nullptr,
                                 &report),
                 znErrFileNoOpen);
    EXPECT_EQ(report.reason,
              "The file cannot be opened: it is missing, not readable, or no regular file");
    Spit(File("broken.wrl"), gzipkit::GzipOf(kSquare, File("scratch")).substr(0, 30));
    EXPECT_THROW(znFileKWF::ImportVRML(nullptr, File("broken.wrl").c_str(), 0.001, 0, nullptr,
                                       nullptr, &report),
                 znErrFileNoRead);
    EXPECT_EQ(report.reason, "The file's gzip data is damaged or cut short");
}

TEST_F(EntryTest, AReadTellsWhatItSteppedOverAndHowManyShellsItMade) {
    const std::string square =
        "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 "
        "0 ] } coordIndex [ 0 1 2 3 -1 ] } }\n";
    struct Case {
        const char* what;
        std::string body;
        int skipped;
        int shells;
        std::string reason;
    };
    const Case cases[] = {
        {"a square", square, 0, 1, ""},
        {"a Box beside the square", "Shape { geometry Box { } }\n" + square, 1, 1, ""},
        {"a face set without points, a sphere in a group",
         "Shape { geometry IndexedFaceSet { coordIndex [ 0 1 2 -1 ] } }\n"
         "Transform { children [ Shape { geometry Sphere { } } ] }\n" + square,
         2, 1, ""},
        {"a Switch and a LOD, never entered",
         "Switch { choice [ " + square + " ] }\nLOD { level [ " + square + " ] }\n" + square, 2,
         1, ""},
        {"a field of a later standard drops its Shape",
         "Shape {\n metadata NULL\n geometry Box { } }\n" + square, 1, 1,
         "Unknown Tag \"metadata\" in Shape at 3"},
        {"a node the parser does not know", "Foo { }\n" + square, 1, 1,
         "Unknown Node Identifier \"Foo\" at 2"},
        {"no face set at all", "Viewpoint { position 0 0 10 }\nDirectionalLight { }\n", 0, 0,
         ""},
        {"only a header", "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = File("part.wrl");
        Spit(path, Scene(c.body));
        znReadReport report;
        made_.push_back(
            znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr, &report));
        EXPECT_EQ(report.skipped, c.skipped);
        EXPECT_EQ(report.shells, c.shells);
        EXPECT_EQ(report.reason, c.reason);
    }
    // The program's own files step over nothing, in either format; each report starts
    // afresh.
    znShell* cube = Build(roundtest::Cube());
    for (const char* name : {"own.wrl", "own.kwf"}) {
        SCOPED_TRACE(name);
        const std::string path = File(name);
        znReadReport report;
        report.skipped = 9;
        report.reason = "old";
        if (std::string(name).ends_with(".wrl")) {
            znFileKWF::ExportVRML(ArrayOf({cube}), path.c_str(), 4, 2, 1, 0.0, 1, 1);
            made_.push_back(
                znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr, &report));
        } else {
            znFileKWF::Write(ArrayOf({cube}), path.c_str(), 0);
            made_.push_back(znFileKWF::Read(nullptr, path.c_str(), 0, nullptr, nullptr, &report));
        }
        EXPECT_EQ(report.skipped, 0);
        EXPECT_GE(report.shells, 1);
        EXPECT_EQ(report.reason, "");
    }
}

}  // namespace
