// Save As between Undo and Redo in the real main window: the cube rounded from the menu, or
// a corner of it dragged with the move tool, then Ctrl+Z, Save As to a native, VRML97 or
// KWF3 file, and Ctrl+Y gives the step back, in the model and in the picture, at the
// origin and a million units away.
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <optional>
#include <ostream>
#include <string>

#include "CommandKit.h"
#include "CubeWindow.h"
#include "ModelerSession.h"
#include "ktGlWidget.h"
#include "ktMenuTable.h"
#include "znHistory.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using namespace cubewindow;

enum class Edit { kRounding, kCornerDrag };

struct RedoCase {
    const char* label;
    Edit edit;
    double x;  // where the cube stands along x
    const char* ending;
};

void PrintTo(const RedoCase& c, std::ostream* out) {
    *out << c.label;
}

class SaveRedoWindow : public CubeWindow, public ::testing::WithParamInterface<RedoCase> {
  protected:
    void SetUp() override {
        for (znVector& p : mesh_.points)
            p = p + znVector(GetParam().x, 0, 0);
        CubeWindow::SetUp();
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        TypeKey(View(), key, modifiers);
    }
    void Menu(int id) { ChooseMenu(s_->Frame(), id); }
    // The frame with nothing selected, as Undo and Redo leave it.
    QImage PlainFrame() {
        Key(Qt::Key_1);
        EXPECT_EQ(View()->View().SelectCommand()->Count(), 0);
        return s_->GrabFrame();
    }
    void Round() {
        Key(Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(View()->View().SelectCommand()->Count(), 1);
        Menu(ktCmd::RoundShell);
        ASSERT_EQ(cmdkit::Shells(zn_World->CurrentModel()).size(), 2u);
    }
    // The corner nearest the eye dragged 40 pixels to the right and 20 down.
    void DragCorner() {
        znShell* cube = cmdkit::Shells(zn_World->CurrentModel()).front();
        znVector eye;
        Scene().GetEyePoint(eye);
        znVertex* corner = nullptr;
        double nearest = 1e300;
        for (znVertex* v = cube->VertexRing(); v != nullptr; v = v->Next()) {
            const double distance = (v->Position() - eye).Length();
            if (distance < nearest) {
                nearest = distance;
                corner = v;
            }
        }
        ASSERT_NE(corner, nullptr);
        const QPoint from = At(Scene(), corner->Position());
        ASSERT_TRUE(s_->Frame().RunCommand(ktCmd::SelectVertex));
        Click(from);
        const std::optional<ktElemList> selected = View()->View().SelectCommand()->GetSelection();
        ASSERT_TRUE(selected.has_value());
        ASSERT_EQ(selected->size(), 1u);
        ASSERT_EQ(selected->front(), corner);
        Menu(ktCmd::ToolMove);
        const QPoint offset(40, 20);
        QTest::mousePress(View(), Qt::LeftButton, {}, Logical(from));
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(View(), Logical(from + offset * step / 4));
        QTest::mouseRelease(View(), Qt::LeftButton, {}, Logical(from + offset));
        QApplication::processEvents();
    }
};

TEST_P(SaveRedoWindow, RedoAfterSaveAsGivesTheStepBack) {
    const RedoCase& c = GetParam();
    Menu(ktCmd::CameraFit);
    const std::string opened = Shape();
    const QImage before = PlainFrame();
    if (c.edit == Edit::kRounding)
        Round();
    else
        DragCorner();
    if (HasFatalFailure()) return;
    const std::string edited = Shape();
    ASSERT_NE(edited, opened);
    const QImage done = PlainFrame();
    ASSERT_NE(done, before);

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Shape(), opened);
    EXPECT_EQ(PlainFrame(), before);

    const std::string saved = s_->File(std::string("undone") + c.ending);
    s_->dialogs.savePath = saved;
    Menu(ktCmd::FileSaveAs);
    EXPECT_TRUE(s_->messages.shown.empty());
    EXPECT_EQ(s_->Doc().GetPathName(), saved);
    EXPECT_EQ(Shape(), opened);
    EXPECT_EQ(zn_World->CurrentModel()->History()->State(), znHistory::kClosed);

    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Shape(), edited);
    const QImage redone = PlainFrame();
    Keep(done, (std::string("save-redo-") + c.label + "-done").c_str());
    Keep(redone, (std::string("save-redo-") + c.label + "-redone").c_str());
    EXPECT_EQ(redone, done);
    EXPECT_TRUE(s_->messages.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    , SaveRedoWindow,
    ::testing::Values(RedoCase{"RoundingDmd", Edit::kRounding, 0.0, ".dmd"},
                      RedoCase{"RoundingWrl", Edit::kRounding, 0.0, ".wrl"},
                      RedoCase{"RoundingKw3", Edit::kRounding, 0.0, ".kw3"},
                      RedoCase{"FarRoundingWrl", Edit::kRounding, 1e6, ".wrl"},
                      RedoCase{"CornerDragDmd", Edit::kCornerDrag, 0.0, ".dmd"},
                      RedoCase{"FarCornerDragKw3", Edit::kCornerDrag, 1e6, ".kw3"}),
    [](const ::testing::TestParamInfo<RedoCase>& info) { return std::string(info.param.label); });

}  // namespace
