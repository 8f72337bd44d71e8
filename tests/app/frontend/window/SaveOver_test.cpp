// Ctrl+S over a VRML97 file in the real main window, with the program's own message boxes
// as the user meets them: over a file whose read left part of it out, a box names what
// would be lost, its default answer (Save As, cancelled here in its dialog) and Escape
// leave the file's bytes as they were, and only its overwrite button rewrites the file. A
// file read whole is saved at once. A format that cannot hold every shell asks the same
// way, naming the shells it would leave out.
#include <gtest/gtest.h>

#include <string>

#include "FileBytes.h"
#include "SavePrompts.h"
#include "znModel.h"
#include "znWorld.h"

namespace {

// A square, a sensor and a viewpoint the read takes nothing from, and a route between
// the sensor and a clock.
const char kAnimated[] =
    "#VRML V2.0 utf8\n"
    "Viewpoint { position 0 0 10 }\n"
    "DEF Clock TimeSensor { loop TRUE }\n"
    "Transform { children [\n"
    "  DEF Near ProximitySensor { size 4 4 4 }\n"
    "  Shape { geometry IndexedFaceSet {\n"
    "    coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } coordIndex [ 0 1 2 3 -1 ] } }\n"
    "] }\n"
    "ROUTE Near.isActive TO Clock.set_enabled\n";

// The same square alone: the read takes it whole.
const char kSquare[] =
    "#VRML V2.0 utf8\n"
    "Shape { geometry IndexedFaceSet {\n"
    "  coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } coordIndex [ 0 1 2 3 -1 ] } }\n";

using saveprompts::Box;

class SaveOverWindow : public saveprompts::PromptWindow {};

TEST_F(SaveOverWindow, CtrlSAsksBeforeItLosesWhatTheReadLeftOut) {
    const std::string scene = s_.File("animated.wrl");
    testfiles::Spit(scene, kAnimated);
    OpenByMenu(scene);
    ASSERT_EQ(s_.Doc().GetPathName(), scene);

    // The default answer: Save As, whose dialog the user cancels.
    s_.dialogs.savePath.reset();
    const Box asked = SaveByKey([](QMessageBox& box) { Press(box, Qt::Key_Return); }, "save-over-prompt");
    ASSERT_TRUE(asked.shown);
    EXPECT_EQ(asked.text, QString::fromStdString(scene) +
                              QString::fromUtf8(" を上書き保存すると、読み込まれなかった次の内容が"
                                                "ファイルから失われます。"));
    EXPECT_TRUE(asked.informative.startsWith(
        QString::fromUtf8("Viewpoint、TimeSensor、ProximitySensor、ROUTE\n\n")))
        << asked.informative.toStdString();
    EXPECT_EQ(asked.defaultButton, QString::fromUtf8("名前を付けて保存(&A)..."));
    EXPECT_EQ(s_.dialogs.lastInitialName, "animated.wrl");
    EXPECT_EQ(testfiles::Slurp(scene), kAnimated);

    // Escape cancels.
    EXPECT_TRUE(SaveByKey([](QMessageBox& box) { Press(box, Qt::Key_Escape); }).shown);
    EXPECT_EQ(testfiles::Slurp(scene), kAnimated);
    EXPECT_EQ(s_.Doc().GetPathName(), scene);

    // Overwrite: the file is written as the export writes it, and holds what the model
    // holds, so the next Ctrl+S asks nothing.
    EXPECT_TRUE(SaveByKey([](QMessageBox& box) { Click(box, "上書き保存(&S)"); }).shown);
    const std::string written = testfiles::Slurp(scene);
    EXPECT_NE(written, kAnimated);
    EXPECT_EQ(written.rfind("#VRML V2.0 utf8", 0), 0u);
    EXPECT_EQ(written.find("ProximitySensor"), std::string::npos);
    EXPECT_FALSE(SaveByKey([](QMessageBox&) {}).shown);
}

// The Shapes under these nodes open, and a save over the file would write them back without
// the node itself: the box names it, and Escape leaves the file as it was.
TEST_F(SaveOverWindow, CtrlSAsksBeforeItDropsANodeAroundTheShapes) {
    const std::string square =
        "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, "
        "0 1 0 ] } coordIndex [ 0 1 2 3 -1 ] } }";
    const struct {
        const char* named;
        std::string scene;
    } cases[] = {
        {"Anchor", "Anchor { url \"http://example.org/next.wrl\" description \"next\" children [ " +
                       square + " ] }\n"},
        {"Billboard", "Billboard { axisOfRotation 0 0 1 children [ " + square + " ] }\n"},
        {"Collision",
         "Collision { proxy Shape { geometry Box { } } children [ " + square + " ] }\n"},
        {"MovieTexture",
         square.substr(0, square.size() - 1) +
             " appearance Appearance { texture MovieTexture { url \"m.mpg\" } } }\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const std::string path = s_.File("node.wrl");
        const std::string text = "#VRML V2.0 utf8\n" + c.scene;
        testfiles::Spit(path, text);
        OpenByMenu(path);
        ASSERT_EQ(s_.Doc().GetPathName(), path);
        const Box asked = SaveByKey([](QMessageBox& box) { Press(box, Qt::Key_Escape); });
        ASSERT_TRUE(asked.shown);
        EXPECT_TRUE(asked.informative.startsWith(QString(c.named) + "\n\n"))
            << asked.informative.toStdString();
        EXPECT_EQ(testfiles::Slurp(path), text);
    }
}

TEST_F(SaveOverWindow, AFileReadWholeIsSavedWithoutAQuestion) {
    const std::string square = s_.File("square.wrl");
    testfiles::Spit(square, kSquare);
    OpenByMenu(square);
    ASSERT_EQ(s_.Doc().GetPathName(), square);
    EXPECT_FALSE(SaveByKey([](QMessageBox&) {}).shown);
    const std::string written = testfiles::Slurp(square);
    EXPECT_NE(written, kSquare);
    EXPECT_EQ(written.rfind("#VRML V2.0 utf8", 0), 0u);
}

// Save As from the box writes the file chosen and leaves the file read as it was.
TEST_F(SaveOverWindow, SaveAsFromTheBoxKeepsTheFileRead) {
    const std::string scene = s_.File("animated.wrl");
    testfiles::Spit(scene, kAnimated);
    OpenByMenu(scene);
    const std::string copy = s_.File("copy.wrl");
    s_.dialogs.savePath = copy;
    EXPECT_TRUE(SaveByKey([](QMessageBox& box) { Press(box, Qt::Key_Return); }).shown);
    EXPECT_EQ(testfiles::Slurp(scene), kAnimated);
    EXPECT_EQ(testfiles::Slurp(copy).rfind("#VRML V2.0 utf8", 0), 0u);
    EXPECT_EQ(s_.Doc().GetPathName(), copy);
    EXPECT_EQ(Frame().windowTitle(), QString::fromUtf8("copy.wrl - Velmor Modeler"));
}

// A square and a wire beside it: KWF version 1 holds the square, not the wire.
const char kSquareAndWire[] =
    "#VRML V2.0 utf8\n"
    "Shape { geometry IndexedFaceSet {\n"
    "  coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } coordIndex [ 0 1 2 3 -1 ] } }\n"
    "Transform { translation 3 0 0 children Shape { geometry IndexedLineSet {\n"
    "  coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } coordIndex [ 0 1 2 3 0 -1 ] } } }\n";

// A format that cannot hold every shell of the model asks before it writes, naming what it
// leaves out, whether Save As chose it or Ctrl+S saves over a file of it: Save As, the
// default, and Escape leave the file as it was; only the button that saves without them
// writes it. The file written opens again with the square.
TEST_F(SaveOverWindow, ASaveThatLeavesShellsOutNamesThemFirst) {
    const std::string scene = s_.File("wire.wrl");
    testfiles::Spit(scene, kSquareAndWire);
    OpenByMenu(scene);
    ASSERT_EQ(s_.Doc().GetPathName(), scene);
    const QString leftOut = QString::fromUtf8("線 ×1（.dmd、.wrl、.kw3 なら保存できます）\n\n");

    // Save As to a KWF file: asked first; the default answer goes back to the dialog, here
    // cancelled, and nothing is written.
    const std::string kwf = s_.File("panel.kwf");
    testfiles::Spit(kwf, "the old file");
    const Box asked = SaveAsByMenu(kwf, [&](QMessageBox& box) {
        s_.dialogs.savePath.reset();
        Press(box, Qt::Key_Return);
    }, "leave-out-prompt");
    ASSERT_TRUE(asked.shown);
    EXPECT_EQ(asked.text, QString::fromStdString(kwf) +
                              QString::fromUtf8(" の形式では、モデルの次の形状が保存されません。"));
    EXPECT_TRUE(asked.informative.startsWith(leftOut)) << asked.informative.toStdString();
    EXPECT_EQ(asked.defaultButton, QString::fromUtf8("名前を付けて保存(&A)..."));
    EXPECT_EQ(testfiles::Slurp(kwf), "the old file");
    EXPECT_EQ(s_.Doc().GetPathName(), scene);

    // Saved without the wire: the file is the document's from then on.
    EXPECT_TRUE(SaveAsByMenu(kwf, [](QMessageBox& box) { Click(box, "除いて保存(&S)"); }).shown);
    EXPECT_NE(testfiles::Slurp(kwf), "the old file");
    EXPECT_EQ(s_.Doc().GetPathName(), kwf);
    const std::string written = testfiles::Slurp(kwf);

    // Ctrl+S over it asks again, the model still holding the wire; Escape and the default
    // (Save As, cancelled in its dialog) leave the file.
    s_.dialogs.savePath.reset();
    for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
        const Box again = SaveByKey([&](QMessageBox& box) { Press(box, key); });
        ASSERT_TRUE(again.shown);
        EXPECT_TRUE(again.informative.startsWith(leftOut)) << again.informative.toStdString();
        EXPECT_EQ(testfiles::Slurp(kwf), written);
    }

    // A file of the square alone reopens.
    OpenByMenu(kwf);
    EXPECT_EQ(s_.Doc().GetPathName(), kwf);
    EXPECT_EQ(zn_World->CurrentModel()->GetShells().Size(), 1);
}

}  // namespace
