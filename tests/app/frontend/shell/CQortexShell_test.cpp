// The document and the application without a window: start-up and shutdown, the command
// line, Open, Save As and the save prompt before a document is dropped.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "ProgramPaths.h"
#include "ShellFixture.h"
#include "ktDisplayCommands.h"
#include "ktFormatTable.h"
#include "ktStatus.h"
#include "znAtData.h"
#include "znModel.h"
#include "znWorld.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;
using platform::MessageIcon;
using platform::OverwriteChoice;
using platform::SaveChoice;

TEST(ShellFilters, OpenHasSevenEntriesAndSaveAsFive) {
    const auto open = platform::QtFilterList(ktFormats().OpenFilter());
    ASSERT_EQ(open.size(), 7u);
    EXPECT_EQ(open.front(), "ﾓﾃﾞﾗｰ&ﾚﾝﾀﾞﾗｰ ﾌｧｲﾙ (*.dmd *.drd)");
    EXPECT_EQ(open.back(), "すべてのﾌｧｲﾙ (*.*)");
    const auto saveAs = platform::QtFilterList(ktFormats().SaveAsFilter());
    ASSERT_EQ(saveAs.size(), 5u);
    EXPECT_EQ(saveAs.front(), "ﾓﾃﾞﾗｰ ﾌｧｲﾙ (*.dmd)");
    EXPECT_EQ(saveAs[3], "KW3 ﾌｧｲﾙ (*.kw3)");
}

TEST_F(ShellTest, AFailingStartUpShowsItsStatusAndRunsNoTermination) {
    app_.initStatus = 14;
    EXPECT_FALSE(app_.StartSystem(File("qortex")));
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].text, ktStatusMessage(14));
    EXPECT_EQ(messages_.shown[0].icon, MessageIcon::Stop);
    app_.ExitInstance();
    EXPECT_EQ(app_.terms, 0);
    EXPECT_FALSE(app_.SystemUp());
}

TEST_F(ShellTest, StartUpAndShutdownBringTheWorldUpAndDown) {
    StartWithNewDocument();
    EXPECT_TRUE(app_.SystemUp());
    EXPECT_EQ(doc_.WindowTitle(), "無題 - Velmor Modeler");
    EXPECT_EQ(scene_.GetRedrawKind(), -1);
    app_.ExitInstance();
    EXPECT_EQ(app_.terms, 1);
    EXPECT_EQ(zn_World, nullptr);
}

TEST_F(ShellTest, NoTabletOnlyInforms) {
    StartWithNewDocument();
    fakeroles::Tablet none(false), pen(true);
    EXPECT_FALSE(app_.ProbeTablet(none));
    EXPECT_TRUE(app_.ProbeTablet(pen));
    EXPECT_TRUE(messages_.shown.empty()) << "no box stops the start";
}

TEST_F(ShellTest, CommandLineFileOpensOrLeavesANewDocument) {
    ASSERT_TRUE(app_.StartSystem(File("qortex")));
    const std::string cube = WriteCube();
    const struct {
        std::string file;
        bool opens;
    } cases[] = {
        {"/no/such/folder/cube.dmd", false},
        {cube, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        messages_.shown.clear();
        replaced_ = 0;
        EXPECT_TRUE(app_.ProcessCommandLine(doc_, {c.file}));
        EXPECT_NE(zn_World->CurrentModel(), nullptr);
        EXPECT_EQ(replaced_, 1);
        if (c.opens) {
            EXPECT_TRUE(messages_.shown.empty());
            EXPECT_EQ(doc_.GetTitle(), "cube.dmd");
            EXPECT_EQ(doc_.GetPathName(), c.file);
        } else {
            ASSERT_EQ(messages_.shown.size(), 1u);
            EXPECT_EQ(messages_.shown[0].text, ktStatusMessage(16));
            EXPECT_EQ(messages_.shown[0].icon, MessageIcon::Stop);
            EXPECT_EQ(doc_.GetTitle(), kUntitled);
            EXPECT_EQ(doc_.GetPathName(), "");
        }
    }
}

TEST_F(ShellTest, OpenThroughTheDialogReplacesTheModel) {
    StartWithNewDocument();
    const std::string cube = WriteCube();
    const znModel* before = zn_World->CurrentModel();
    dialogs_.openPath = cube;
    EXPECT_TRUE(app_.OnFileOpen(doc_, dialogs_));
    EXPECT_EQ(dialogs_.lastFilters.size(), 7u);
    EXPECT_NE(zn_World->CurrentModel(), before);
    EXPECT_EQ(replaced_, 1);
    EXPECT_EQ(scene_.GetRedrawPending(), 1);
    EXPECT_EQ(scene_.GetRedrawKind(), -1);
    EXPECT_EQ(recent_.Paths(), std::vector<std::string>{cube});
    EXPECT_FALSE(doc_.IsModified());

    // Nothing chosen: nothing happens.
    dialogs_.openPath.reset();
    EXPECT_FALSE(app_.OnFileOpen(doc_, dialogs_));
    EXPECT_EQ(replaced_, 1);
}

TEST_F(ShellTest, AnUnreadableFileLeavesTheDocumentAsItWas) {
    StartWithNewDocument();
    const std::string cube = WriteCube();
    ASSERT_TRUE(doc_.OpenDocumentFile(cube));
    const znModel* model = zn_World->CurrentModel();
    replaced_ = 0;
    const std::string junk = File("junk.dmd");
    std::ofstream(junk) << "not a model";
    EXPECT_FALSE(doc_.OpenDocumentFile(junk));
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].icon, MessageIcon::Stop);
    EXPECT_EQ(zn_World->CurrentModel(), model);
    EXPECT_EQ(doc_.GetPathName(), cube);
    EXPECT_EQ(recent_.Paths(), std::vector<std::string>{cube});
    EXPECT_EQ(replaced_, 0);
}

TEST_F(ShellTest, SaveAsChangesTitlePathAndRecentFilesOnlyWhenItSucceeds) {
    StartWithNewDocument();
    const std::string cube = WriteCube();
    ASSERT_TRUE(doc_.OpenDocumentFile(cube));
    const std::string notAFolder = File("plain.txt");
    std::ofstream(notAFolder) << "x";
    const struct {
        std::string chosen;
        bool succeeds;
    } cases[] = {
        {notAFolder + "/cube.dmd", false},
        {File("copy.dmd"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const std::string title = doc_.GetTitle(), path = doc_.GetPathName();
        const auto recent = recent_.Paths();
        messages_.shown.clear();
        doc_.SetModifiedFlag(true);
        dialogs_.savePath = c.chosen;
        EXPECT_EQ(doc_.OnFileSaveAs(), c.succeeds);
        EXPECT_EQ(dialogs_.lastInitialName, title);
        EXPECT_EQ(dialogs_.lastFilters.size(), 5u);
        if (c.succeeds) {
            EXPECT_TRUE(messages_.shown.empty());
            EXPECT_EQ(doc_.GetTitle(), "copy.dmd");
            EXPECT_EQ(doc_.GetPathName(), c.chosen);
            EXPECT_EQ(recent_.Paths().front(), c.chosen);
            EXPECT_FALSE(doc_.IsModified());
            EXPECT_TRUE(std::ifstream(c.chosen).good());
        } else {
            ASSERT_EQ(messages_.shown.size(), 1u);
            EXPECT_EQ(messages_.shown[0].text, ktStatusMessage(62));
            EXPECT_EQ(doc_.GetTitle(), title);
            EXPECT_EQ(doc_.GetPathName(), path);
            EXPECT_EQ(recent_.Paths(), recent);
            EXPECT_TRUE(doc_.IsModified());
        }
    }
}

// The reals the current model keeps under the name; empty when it has none.
std::vector<double> ModelReals(const char* name) {
    const znAtDataPtr value = zn_World->CurrentModel()->GetAttr(name);
    if (!value || value->ValueType() != 2) return {};
    const auto* first = static_cast<const double*>(value->Data());
    return {first, first + value->Count()};
}

// The display dialog keeps its colours and the default material on the model: the file
// keeps them too, through every save, also of a file that was read back.
TEST_F(ShellTest, TheDisplaySettingsGoIntoTheFileAtEverySave) {
    StartWithNewDocument();
    ASSERT_TRUE(doc_.OpenDocumentFile(WriteCube()));
    ktMCmdBackColor back;
    back.SetColor(0, 0, 0.8);
    ASSERT_EQ(back.Execute(), 0);
    ktMCmdLineColor line;
    line.Init();
    line.SetColor(1, 0, 0);
    ASSERT_EQ(line.Execute(), 0);
    ktMaterialRecord white;
    white.diffuse = ktColor(1, 1, 1);
    ktMCmdMaterial material;
    material.Init();
    material.SetMaterial(white);
    material.SetMode(1);
    ASSERT_EQ(material.Execute(), 0);
    const auto whiteValues = white.Values();
    const struct {
        const char* name;
        std::vector<double> values;
    } settings[] = {
        {"M#BackColor", {0, 0, 0.8}},
        {"M#LineColor", {1, 0, 0}},
        {"M#DefMaterial", {whiteValues.begin(), whiteValues.end()}},
    };

    const std::string copy = File("coloured.dmd");
    dialogs_.savePath = copy;
    ASSERT_TRUE(doc_.OnFileSaveAs());
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(doc_.FileNew());
        for (const auto& s : settings) EXPECT_TRUE(ModelReals(s.name).empty()) << s.name;
        ASSERT_TRUE(doc_.OpenDocumentFile(copy));
        for (const auto& s : settings) EXPECT_EQ(ModelReals(s.name), s.values) << s.name;
        // Saved again as it was read.
        ASSERT_TRUE(doc_.FileSave());
    }
    EXPECT_TRUE(messages_.shown.empty());
}

// New and Open of a modified document ask first; the answer decides.
TEST_F(ShellTest, ModifiedDocumentAsksSaveDiscardOrCancel) {
    const struct {
        const char* name;
        bool open;  // else New
        SaveChoice answer;
        bool proceeds;
        bool saved;
    } cases[] = {
        {"new, cancel", false, SaveChoice::Cancel, false, false},
        {"open, cancel", true, SaveChoice::Cancel, false, false},
        {"new, discard", false, SaveChoice::Discard, true, false},
        {"open, discard", true, SaveChoice::Discard, true, false},
        {"new, save", false, SaveChoice::Save, true, true},
        {"open, save", true, SaveChoice::Save, true, true},
    };
    StartWithNewDocument();
    const std::string cube = WriteCube();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = File("edited.dmd");
        std::remove(target.c_str());
        dialogs_.savePath = target;
        doc_.SetModifiedFlag(false);
        ASSERT_TRUE(doc_.FileNew());
        doc_.SetModifiedFlag(true);
        const znModel* model = zn_World->CurrentModel();
        messages_.asked.clear();
        messages_.answer = c.answer;
        replaced_ = 0;

        const bool done = c.open ? doc_.OpenDocumentFile(cube) : doc_.FileNew();
        EXPECT_EQ(done, c.proceeds);
        ASSERT_EQ(messages_.asked.size(), 1u);
        EXPECT_EQ(messages_.asked[0], kUntitled);
        EXPECT_EQ(std::ifstream(target).good(), c.saved);
        if (c.proceeds) {
            EXPECT_NE(zn_World->CurrentModel(), model);
            EXPECT_EQ(replaced_, 1);
            EXPECT_FALSE(doc_.IsModified());
        } else {
            EXPECT_EQ(zn_World->CurrentModel(), model);
            EXPECT_EQ(replaced_, 0);
            EXPECT_TRUE(doc_.IsModified());
            EXPECT_EQ(doc_.GetTitle(), kUntitled);
        }
    }
    // An unmodified document is dropped without a question.
    messages_.asked.clear();
    ASSERT_TRUE(doc_.FileNew());
    EXPECT_TRUE(messages_.asked.empty());
}

TEST_F(ShellTest, SaveFromThePromptWithNoPathCancelledInItsDialogKeepsTheDocument) {
    StartWithNewDocument();
    doc_.SetModifiedFlag(true);
    const znModel* model = zn_World->CurrentModel();
    messages_.answer = SaveChoice::Save;
    dialogs_.savePath.reset();
    EXPECT_FALSE(doc_.FileNew());
    EXPECT_EQ(zn_World->CurrentModel(), model);
    EXPECT_TRUE(doc_.IsModified());
}

// A scene with a square, and a Viewpoint and a sensor that the read takes nothing from.
constexpr const char kPartlyRead[] =
    "#VRML V2.0 utf8\nViewpoint { }\nDEF Near ProximitySensor { }\n"
    "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } "
    "coordIndex [ 0 1 2 -1 ] } }\n";
constexpr const char kPartlyReadLost[] = "Viewpoint、ProximitySensor";

// Save over a file whose read left part of it out asks first and names what it would
// lose; the answer decides, and the file changes only when it says to overwrite. Once the
// file holds what the model holds, Save asks no more.
TEST_F(ShellTest, SavingOverAFileReadInPartAsksFirst) {
    const struct {
        const char* what;
        OverwriteChoice answer;
        std::optional<std::string> saveAsPath;  // the Save As dialog's answer
        bool saved;
        bool overwritten;
    } cases[] = {
        {"Save As, cancelled in its dialog", OverwriteChoice::SaveAs, std::nullopt, false, false},
        {"Save As to a file of its own", OverwriteChoice::SaveAs, "copy.wrl", true, false},
        {"cancel", OverwriteChoice::Cancel, std::nullopt, false, false},
        {"overwrite", OverwriteChoice::Overwrite, std::nullopt, true, true},
    };
    StartWithNewDocument();
    const std::string scene = File("scene.wrl");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testfiles::Spit(scene, kPartlyRead);
        ASSERT_TRUE(doc_.OpenDocumentFile(scene));
        EXPECT_EQ(doc_.LostOnSave(), kPartlyReadLost);
        const std::string copy = c.saveAsPath ? File(*c.saveAsPath) : std::string();
        if (!copy.empty()) std::remove(copy.c_str());
        dialogs_.savePath = c.saveAsPath ? std::optional<std::string>(copy) : std::nullopt;
        messages_.askedOverwrite.clear();
        messages_.overwriteAnswer = c.answer;

        EXPECT_EQ(doc_.FileSave(), c.saved);
        using Asked = fakeroles::Messages::Overwrite;
        const std::vector<Asked> asked = {{scene, kPartlyReadLost}};
        EXPECT_EQ(messages_.askedOverwrite, asked);
        EXPECT_EQ(testfiles::Slurp(scene) == kPartlyRead, !c.overwritten);
        EXPECT_EQ(doc_.GetPathName(), copy.empty() ? scene : copy);
        EXPECT_EQ(!copy.empty() && std::ifstream(copy).good(), !copy.empty());
        EXPECT_TRUE(messages_.shown.empty());

        // Saved again: a question only while the document's file still holds what the
        // model lacks.
        messages_.overwriteAnswer = OverwriteChoice::Cancel;
        doc_.FileSave();
        EXPECT_EQ(messages_.askedOverwrite.size(), c.saved ? 1u : 2u);
        EXPECT_EQ(doc_.LostOnSave(), c.saved ? "" : kPartlyReadLost);
    }
}

// Save As onto the file the document read: whatever name the dialog gives it, a save there
// would lose what the read left out, as a Save over it would, and asks the same question
// once. Another file, one that is not there yet included, is no such save.
TEST_F(ShellTest, SaveAsOntoTheFileReadByAnyNameAsksAsSaveDoes) {
    StartWithNewDocument();
    const std::string scene = File("scene.wrl");
    const std::string other = File("other.wrl");
    const struct {
        const char* what;
        std::function<std::string()> name;  // the dialog's answer, made when the case runs
        bool same;
    } cases[] = {
        {"its own name", [&] { return scene; }, true},
        {"through \"./\"", [&] { return (fs::path(scene).parent_path() / "." / "scene.wrl").string(); },
         true},
        {"relative to the current folder",
         [&] { return fs::relative(scene, fs::current_path()).string(); }, true},
        {"a symbolic link to it",
         [&] {
             const std::string link = File("link.wrl");
             fs::remove(link);
             fs::create_symlink(scene, link);
             return link;
         },
         true},
        {"another hard link to it",
         [&] {
             const std::string link = File("hard.wrl");
             fs::remove(link);
             fs::create_hard_link(scene, link);
             return link;
         },
         true},
        {"another file", [&] {
             testfiles::Spit(other, kPartlyRead);
             return other;
         },
         false},
        {"a file not there yet", [&] { return File("new.wrl"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testfiles::Spit(scene, kPartlyRead);
        ASSERT_TRUE(doc_.OpenDocumentFile(scene));
        ASSERT_EQ(doc_.LostOnSave(), kPartlyReadLost);
        dialogs_.savePath = c.name();
        messages_.askedOverwrite.clear();
        messages_.overwriteAnswer = OverwriteChoice::Cancel;

        EXPECT_EQ(doc_.OnFileSaveAs(), !c.same);
        using Asked = fakeroles::Messages::Overwrite;
        const std::vector<Asked> asked =
            c.same ? std::vector<Asked>{{*dialogs_.savePath, kPartlyReadLost}} : std::vector<Asked>{};
        EXPECT_EQ(messages_.askedOverwrite, asked);
        EXPECT_EQ(testfiles::Slurp(scene), kPartlyRead);
        EXPECT_EQ(doc_.GetPathName(), c.same ? scene : *dialogs_.savePath);
        EXPECT_TRUE(messages_.shown.empty());
    }

    // Overwrite, answered once: the file holds what the model holds, and the next Save As
    // onto it asks nothing.
    testfiles::Spit(scene, kPartlyRead);
    ASSERT_TRUE(doc_.OpenDocumentFile(scene));
    dialogs_.savePath = scene;
    messages_.askedOverwrite.clear();
    messages_.overwriteAnswer = OverwriteChoice::Overwrite;
    EXPECT_TRUE(doc_.OnFileSaveAs());
    EXPECT_EQ(messages_.askedOverwrite.size(), 1u);
    EXPECT_NE(testfiles::Slurp(scene), kPartlyRead);
    EXPECT_EQ(doc_.LostOnSave(), "");
    EXPECT_TRUE(doc_.OnFileSaveAs());
    EXPECT_EQ(messages_.askedOverwrite.size(), 1u);
}

// What the file lacks follows the document's file, not its model: edits leave it, New and
// the Open of another file take it away, a refused Open leaves it, and the prompt before a
// modified document is dropped asks again before it saves over the file.
TEST_F(ShellTest, WhatASaveWouldLoseFollowsTheDocumentsFile) {
    StartWithNewDocument();
    const std::string scene = File("scene.wrl");
    testfiles::Spit(scene, kPartlyRead);
    const std::string cube = WriteCube();
    messages_.overwriteAnswer = OverwriteChoice::Cancel;

    ASSERT_TRUE(doc_.OpenDocumentFile(scene));
    ktMCmdBackColor back;
    back.SetColor(0, 0, 0.8);
    ASSERT_EQ(back.Execute(), 0);
    doc_.SetModifiedFlag(true);
    EXPECT_EQ(doc_.LostOnSave(), kPartlyReadLost);
    // The prompt before the modified document is dropped saves through the same question:
    // cancelled there, the document stays, and so does the file.
    messages_.answer = SaveChoice::Save;
    EXPECT_FALSE(doc_.OpenDocumentFile(cube));
    EXPECT_EQ(messages_.askedOverwrite.size(), 1u);
    EXPECT_EQ(doc_.GetPathName(), scene);
    EXPECT_EQ(testfiles::Slurp(scene), kPartlyRead);
    doc_.SetModifiedFlag(false);

    const std::string junk = File("junk.wrl");
    testfiles::Spit(junk, "not a scene");
    EXPECT_FALSE(doc_.OpenDocumentFile(junk));
    EXPECT_EQ(doc_.LostOnSave(), kPartlyReadLost);
    ASSERT_TRUE(doc_.OpenDocumentFile(cube));
    EXPECT_EQ(doc_.LostOnSave(), "");
    ASSERT_TRUE(doc_.OpenDocumentFile(scene));
    ASSERT_TRUE(doc_.FileNew());
    EXPECT_EQ(doc_.LostOnSave(), "");

    // A file read whole saves without a question.
    ASSERT_TRUE(doc_.OpenDocumentFile(cube));
    messages_.askedOverwrite.clear();
    EXPECT_TRUE(doc_.FileSave());
    EXPECT_TRUE(messages_.askedOverwrite.empty());
}

}  // namespace
}  // namespace shelltest
