// Save As onto the file the document read, in the real main window with the program's own
// boxes: the save would lose what the read left out as Ctrl+S would, so it asks the same
// question, once; Cancel leaves the file's bytes, the overwrite button writes it, and
// Save As to another name asks nothing about the file read.
#include <gtest/gtest.h>

#include <string>

#include "FileBytes.h"
#include "SavePrompts.h"

namespace {

using saveprompts::Box;

// A triangle among what the read takes nothing from: a Fog, a Script, a clock driving an
// interpolator by a ROUTE, and a Sphere and a Box.
const char kScripted[] =
    "#VRML V2.0 utf8\n"
    "Fog { color 1 1 1 visibilityRange 50 }\n"
    "Script { url \"tick.js\" }\n"
    "DEF Clock TimeSensor { loop TRUE }\n"
    "DEF Move PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 1 0 0 ] }\n"
    "Shape { geometry Sphere { } }\n"
    "Transform { translation 3 0 0 children Shape { geometry Box { } } }\n"
    "Shape { geometry IndexedFaceSet {\n"
    "  coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ] } }\n"
    "ROUTE Clock.fraction_changed TO Move.set_fraction\n";

class SaveAsOverWindow : public saveprompts::PromptWindow {};

TEST_F(SaveAsOverWindow, SaveAsOntoTheFileReadAsksWhatCtrlSAsks) {
    const std::string scene = s_.File("scripted.wrl");
    testfiles::Spit(scene, kScripted);
    OpenByMenu(scene);
    ASSERT_EQ(s_.Doc().GetPathName(), scene);

    // What Ctrl+S asks, cancelled.
    const Box bySave = SaveByKey([](QMessageBox& box) { Press(box, Qt::Key_Escape); });
    ASSERT_TRUE(bySave.shown);
    EXPECT_TRUE(bySave.informative.contains(QStringLiteral("Script")));
    EXPECT_TRUE(bySave.informative.contains(QStringLiteral("ROUTE")));

    // Save As onto the same file by another spelling of its name: the same question, and
    // Cancel leaves the file's bytes.
    const std::string sameFile = s_.File("./scripted.wrl");
    ASSERT_NE(sameFile, scene);
    const Box cancelled = SaveAsByMenu(sameFile, [](QMessageBox& box) { Click(box, "キャンセル"); },
                                       "save-as-over-prompt");
    ASSERT_TRUE(cancelled.shown);
    EXPECT_EQ(cancelled.text, QString::fromStdString(sameFile) +
                                  QString::fromUtf8(" を上書き保存すると、読み込まれなかった次の"
                                                    "内容がファイルから失われます。"));
    EXPECT_EQ(cancelled.informative, bySave.informative);
    EXPECT_EQ(cancelled.defaultButton, QString::fromUtf8("名前を付けて保存(&A)..."));
    EXPECT_EQ(testfiles::Slurp(scene), kScripted);
    EXPECT_EQ(s_.Doc().GetPathName(), scene);

    // Save As to another name: the file read is not touched, and nothing is asked.
    const std::string copy = s_.File("copy.wrl");
    EXPECT_FALSE(SaveAsByMenu(copy, [](QMessageBox&) {}).shown);
    EXPECT_EQ(testfiles::Slurp(scene), kScripted);
    EXPECT_EQ(testfiles::Slurp(copy).rfind("#VRML V2.0 utf8", 0), 0u);
    EXPECT_EQ(s_.Doc().GetPathName(), copy);

    // Opened again, Save As onto it and the overwrite button: written, once asked.
    OpenByMenu(scene);
    ASSERT_EQ(s_.Doc().GetPathName(), scene);
    EXPECT_TRUE(SaveAsByMenu(scene, [](QMessageBox& box) { Click(box, "上書き保存(&S)"); }).shown);
    const std::string written = testfiles::Slurp(scene);
    EXPECT_NE(written, kScripted);
    EXPECT_EQ(written.find("Script"), std::string::npos);
    // The file holds what the model holds: a Save As onto it again asks nothing.
    EXPECT_FALSE(SaveAsByMenu(scene, [](QMessageBox&) {}).shown);
}

}  // namespace
