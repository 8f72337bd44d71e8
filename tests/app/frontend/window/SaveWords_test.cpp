// The boxes a save that cannot keep every shell brings up, in the real main window, read
// as a user of the window's language reads them: the shells are named as what was opened
// or drawn (line sets are 線, lone points 点), with their counts and the formats that keep
// them, in Japanese sentences with no English word; only the file's path and the name
// endings of formats are left as they are. A save of which the format keeps nothing is
// refused in the same words.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FileBytes.h"
#include "SavePrompts.h"
#include "ktStatus.h"

namespace {

using saveprompts::Box;

// Three wires in one IndexedLineSet.
const std::string kWires =
    "Shape { geometry IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, "
    "5 0 0, 6 0 0, 6 1 0, 9 0 0, 9 1 0 ] } coordIndex [ 0 1 2 -1, 3 4 5 -1, 6 7 -1 ] } }\n";
const std::string kTriangle =
    "Transform { translation 0 3 0 children Shape { geometry IndexedFaceSet { coord "
    "Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ] } } }\n";

// Two lone points and a wire, as a KWF3 file holds them.
const char kPointsAndWire[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<KWF3>\n"
    "<Shell Id=\"_S1\" Type=\"CS_POLYLN\"><XYZ>2 2 2</XYZ><Vertices><Vtx ix=\"0\"/></Vertices></Shell>\n"
    "<Shell Id=\"_S2\" Type=\"CS_POLYLN\"><XYZ>3 3 3</XYZ><Vertices><Vtx ix=\"0\"/></Vertices></Shell>\n"
    "<Shell Id=\"_S3\" Type=\"CS_POLYLN\"><XYZ>0 0 0, 1 0 0, 1 1 0</XYZ>"
    "<Edges><Edge ix=\"0 1\"/><Edge ix=\"1 2\"/></Edges></Shell>\n</KWF3>\n";

class SaveWordsWindow : public saveprompts::PromptWindow {
  protected:
    // The box's words less the path it names and the endings of formats: what is left
    // must be the window's language, with no latin letter.
    static QString LatinOf(const Box& box, const std::string& path) {
        QString words = box.text + box.informative;
        words.remove(QString::fromStdString(path));
        words.remove(QRegularExpression(QStringLiteral("\\.(dmd|wrl|kwf|kw3)\\b")));
        QString latin;
        for (const QChar c : words) {
            if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) latin += c;
        }
        return latin;
    }
};

TEST_F(SaveWordsWindow, TheQuestionNamesTheLineSetsInTheBoxsLanguage) {
    const std::string scene = s_.File("wires.wrl");
    testfiles::Spit(scene, "#VRML V2.0 utf8\n" + kWires + kTriangle);
    OpenByMenu(scene);
    ASSERT_EQ(s_.Doc().GetPathName(), scene);

    const std::string kwf = s_.File("wires.kwf");
    const Box asked =
        SaveAsByMenu(kwf, [](QMessageBox& box) { Click(box, "キャンセル"); }, "line-sets-prompt");
    ASSERT_TRUE(asked.shown);
    EXPECT_EQ(asked.text, QString::fromStdString(kwf) +
                              QString::fromUtf8(" の形式では、モデルの次の形状が保存されません。"));
    EXPECT_TRUE(asked.informative.startsWith(
        QString::fromUtf8("線 ×3（.dmd、.wrl、.kw3 なら保存できます）\n\n")))
        << asked.informative.toStdString();
    EXPECT_EQ(LatinOf(asked, kwf), QString()) << asked.informative.toStdString();
}

TEST_F(SaveWordsWindow, ASaveOfLineSetsAloneIsRefusedInTheBoxsLanguage) {
    const std::string scene = s_.File("wires.wrl");
    testfiles::Spit(scene, "#VRML V2.0 utf8\n" + kWires);
    OpenByMenu(scene);
    ASSERT_EQ(s_.Doc().GetPathName(), scene);

    const std::string kwf = s_.File("wires.kwf");
    const Box refused = SaveAsByMenu(kwf, [](QMessageBox& box) { Press(box, Qt::Key_Return); },
                                     "line-sets-refusal");
    ASSERT_TRUE(refused.shown);
    EXPECT_EQ(refused.text, QString::fromUtf8(ktStatusMessage(62)));
    EXPECT_EQ(refused.informative,
              QString::fromUtf8("ファイル \"") + QString::fromStdString(kwf) +
                  QString::fromUtf8("\" を書き出せません。この形式で保存できる形状がモデルに"
                                    "ありません: 線 ×3（.dmd、.wrl、.kw3 なら保存できます）。"));
    EXPECT_EQ(LatinOf(refused, kwf), QString());
    EXPECT_FALSE(std::filesystem::exists(kwf));
    EXPECT_EQ(s_.Doc().GetPathName(), scene);
}

// VRML97 holds a wire but not a lone point: the question names the points alone.
TEST_F(SaveWordsWindow, AVrmlSaveNamesTheLonePointsItLeavesOut) {
    const std::string kw3 = s_.File("points.kw3");
    testfiles::Spit(kw3, kPointsAndWire);
    OpenByMenu(kw3);
    ASSERT_EQ(s_.Doc().GetPathName(), kw3);

    const std::string wrl = s_.File("points.wrl");
    const Box asked =
        SaveAsByMenu(wrl, [](QMessageBox& box) { Click(box, "キャンセル"); }, "points-prompt");
    ASSERT_TRUE(asked.shown);
    EXPECT_TRUE(asked.informative.startsWith(
        QString::fromUtf8("点 ×2（.dmd、.kw3 なら保存できます）\n\n")))
        << asked.informative.toStdString();
    EXPECT_EQ(LatinOf(asked, wrl), QString());
}

// The prompt before a changed document is dropped speaks the window's language on its
// buttons too, and each does what it says.
TEST_F(SaveWordsWindow, ThePromptBeforeADocumentIsDroppedAnswersInTheBoxsLanguage) {
    s_.Doc().SetModifiedFlag(true);
    const Box asked = Answered([](QMessageBox& box) { Press(box, Qt::Key_Escape); }, "save-prompt",
                               [&] { cubewindow::ChooseMenu(Frame(), ktCmd::FileNew); });
    ASSERT_TRUE(asked.shown);
    EXPECT_EQ(asked.text, QString::fromUtf8("無題 への変更を保存しますか?"));
    EXPECT_EQ(asked.buttons.size(), 3);
    for (const char* label : {"保存(&S)", "保存しない(&N)", "キャンセル"})
        EXPECT_TRUE(asked.buttons.contains(QString::fromUtf8(label))) << label;
    EXPECT_EQ(asked.defaultButton, QString::fromUtf8("保存(&S)"));
    EXPECT_TRUE(s_.Doc().IsModified());

    const std::string cube = s_.File("empty.dmd");
    s_.dialogs.savePath = cube;
    EXPECT_TRUE(Answered([](QMessageBox& box) { Press(box, Qt::Key_Return); }, nullptr, [&] {
                    cubewindow::ChooseMenu(Frame(), ktCmd::FileNew);
                }).shown);
    EXPECT_FALSE(s_.Doc().IsModified());
    EXPECT_TRUE(std::filesystem::exists(cube));

    s_.Doc().SetModifiedFlag(true);
    EXPECT_TRUE(Answered([](QMessageBox& box) { Click(box, "保存しない(&N)"); }, nullptr, [&] {
                    cubewindow::ChooseMenu(Frame(), ktCmd::FileNew);
                }).shown);
    EXPECT_FALSE(s_.Doc().IsModified());
}

}  // namespace
