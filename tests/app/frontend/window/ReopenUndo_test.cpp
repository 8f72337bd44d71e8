// Undo after a native file is opened in a new window, as a user met it: a prism made,
// moved, rounded and one of its faces divided, saved with Save As, and the file opened
// where the session that made it is gone. The model and the picture come back, and Ctrl+Z
// has nothing to take off: the file holds the model alone, its rounded partner included.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "CToolDlgs.h"
#include "CommandKit.h"
#include "CubeWindow.h"
#include "ModelerSession.h"
#include "ktGlWidget.h"
#include "ktMenuTable.h"
#include "znFace.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using namespace cubewindow;

class ReopenUndoWindow : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // A session of its own, started as the program starts, on the arguments given.
    void StartSession(const std::vector<std::string>& arguments = {}) {
        s_.reset();
        s_ = std::make_unique<ModelerSession>();
        ASSERT_EQ(s_->Start(arguments), 0);
        ASSERT_TRUE(s_->messages.shown.empty());
    }
    CQortexFrm& Frame() { return s_->Frame(); }
    ktGlWidget* View() { return Frame().View(); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { TypeKey(View(), key, modifiers); }
    void Menu(int id) { ChooseMenu(Frame(), id); }
    // The frame with nothing selected, as Undo leaves it.
    QImage PlainFrame() {
        Key(Qt::Key_1);
        EXPECT_EQ(View()->View().SelectCommand()->Count(), 0);
        return s_->GrabFrame();
    }
    bool UndoOffered() {
        Frame().UpdateCommandUi();
        QAction* undo = Frame().MenuAction(ktCmd::EditUndo);
        return undo != nullptr && undo->isEnabled();
    }
    // The polygon shell: the one that names a partner.
    static znShell* PolygonShell() {
        for (znShell* s : cmdkit::Shells(zn_World->CurrentModel())) {
            if (s->FaceRing() != nullptr && s->Shape()->ShapeKind() == 0) return s;
        }
        return nullptr;
    }

    QTemporaryDir dir_;
    std::unique_ptr<ModelerSession> s_;
};

TEST_F(ReopenUndoWindow, UndoAfterOpeningTheSavedModelTakesNothingOff) {
    StartSession();
    Menu(ktCmd::FileNew);
    // 基本形状生成 > 生成.
    Menu(ktCmd::Primitive);
    CPrimitiveDlg* dialog = View()->PrimitiveDlg();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->CreateButton(), Qt::LeftButton);
    dialog->close();
    ASSERT_EQ(cmdkit::Shells(zn_World->CurrentModel()).size(), 1u);
    Menu(ktCmd::CameraFit);
    const std::string made = Shape();

    // Ctrl+A and the move tool: dragged from the prism's middle, 60 pixels to the right.
    Key(Qt::Key_1);
    Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(View()->View().SelectCommand()->Count(), 1);
    Menu(ktCmd::ToolMove);
    znVector middle(0, 0, 0);
    int corners = 0;
    for (znVertex* v = cmdkit::Shells(zn_World->CurrentModel()).front()->VertexRing(); v != nullptr;
         v = v->Next(), ++corners)
        middle = middle + v->Position();
    ASSERT_GT(corners, 0);
    const QPoint start = At(View()->Scene(), middle * (1.0 / corners)) / View()->devicePixelRatio();
    QTest::mousePress(View(), Qt::LeftButton, {}, start);
    for (int step = 1; step <= 6; ++step) QTest::mouseMove(View(), start + QPoint(10 * step, 0));
    QTest::mouseRelease(View(), Qt::LeftButton, {}, start + QPoint(60, 0));
    QApplication::processEvents();
    const std::string moved = Shape();
    ASSERT_NE(moved, made);

    // Ctrl+A and 丸め.
    Key(Qt::Key_1);
    Key(Qt::Key_A, Qt::ControlModifier);
    Menu(ktCmd::RoundShell);
    ASSERT_EQ(cmdkit::Shells(zn_World->CurrentModel()).size(), 2u);

    // 面分割 > 中心-中点 on one face of the prism.
    znShell* polygon = PolygonShell();
    ASSERT_NE(polygon, nullptr);
    SelectAs(Frame(), ktCmd::SelectFace, {polygon->FaceRing()});
    Menu(ktCmd::DivideCentreMidpoint);
    const std::string divided = Shape();
    ASSERT_NE(divided, moved);
    ASSERT_EQ(cmdkit::Shells(zn_World->CurrentModel()).size(), 2u);
    Menu(ktCmd::CameraFit);
    const QImage dividedFrame = PlainFrame();
    Keep(dividedFrame, "reopen-undo-made");

    const std::string h = dir_.filePath(QStringLiteral("h.dmd")).toStdString();
    s_->dialogs.savePath = h;
    Menu(ktCmd::FileSaveAs);
    ASSERT_TRUE(s_->messages.shown.empty());
    ASSERT_FALSE(s_->Doc().IsModified());

    // Opened where nothing of the session that made it is left.
    StartSession({h});
    EXPECT_EQ(s_->Doc().GetPathName(), h);
    EXPECT_EQ(Shape(), divided);
    Menu(ktCmd::CameraFit);
    const QImage opened = PlainFrame();
    Keep(opened, "reopen-undo-opened");
    // The same picture, as near as two fits of the view come.
    const QColor back = Background(View()->Scene());
    const int shown = session::Classify(dividedFrame, back).model;
    EXPECT_NEAR(session::Classify(opened, back).model, shown, shown / 50);
    EXPECT_FALSE(UndoOffered());

    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE("Ctrl+Z pressed " + std::to_string(press) + " times");
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Shape(), divided);
        EXPECT_EQ(cmdkit::Shells(zn_World->CurrentModel()).size(), 2u);
        const QImage undone = PlainFrame();
        Keep(undone, ("reopen-undo-undone-" + std::to_string(press)).c_str());
        EXPECT_EQ(undone, opened);
        EXPECT_FALSE(UndoOffered());
        EXPECT_FALSE(s_->Doc().IsModified());
    }
    EXPECT_TRUE(s_->messages.shown.empty());
}

}  // namespace
