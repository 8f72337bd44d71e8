// Tool drags in the real main window that something else interrupts while the button is
// held: mode keys, Undo, menu commands, Delete, Save, New, the window's close, a release
// the view never sees and the loss of the focus. Whatever arrives, the drag ends first as
// one undoable step, the document knows it changed, and Undo and Save work afterwards;
// the frames show each state.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "CommandKit.h"
#include "CubeWindow.h"
#include "CToolDlgs.h"
#include "ModelDump.h"
#include "znHistory.h"
#include "znModel.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

using namespace cubewindow;

znModel* Model() { return zn_World->CurrentModel(); }

bool StepOpen() { return Model()->History() != nullptr && Model()->History()->State() == znHistory::kOpen; }

std::string Shown(const fakeroles::Messages& messages) {
    std::string text;
    for (const auto& m : messages.shown) text += m.text + "\n";
    return text;
}

class DragWindow : public CubeWindow {
  protected:
    CQortexView& TheView() { return View()->View(); }
    CQortexFrm& Frame() { return s_->Frame(); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { TypeKey(View(), key, modifiers); }
    void Menu(int id) { ChooseMenu(Frame(), id); }
    // The device pixel of the cube's centre, where the drags start.
    QPoint Centre() { return At(Scene(), znVector(0, 0, 0)); }
    // The cube selected and the move tool on.
    void SelectCubeForMoving() {
        Click(Centre());
        ASSERT_EQ(TheView().SelectCommand()->Count(), 1);
        Menu(ktCmd::ToolMove);
        ASSERT_EQ(TheView().Mode(), CQortexView::kMove);
    }
    // The left button pressed at the point and held through steps of 10 pixels to the
    // right; where the pointer is now.
    QPoint PressAndDrag(const QPoint& device, int steps) {
        const QPoint from = Logical(device);
        QTest::mousePress(View(), Qt::LeftButton, {}, from);
        return DragFurther(from, steps);
    }
    QPoint DragFurther(const QPoint& at, int steps) {
        for (int step = 1; step <= steps; ++step) QTest::mouseMove(View(), at + QPoint(10 * step, 0));
        return at + QPoint(10 * steps, 0);
    }
    void Release(const QPoint& at) {
        QTest::mouseRelease(View(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // The frame with nothing selected, as Undo and Redo leave it.
    QImage PlainFrame() {
        Key(Qt::Key_1);
        EXPECT_EQ(TheView().SelectCommand()->Count(), 0);
        return s_->GrabFrame();
    }
    // The window takes the keys, as the window system tells the program: the focus
    // moves only when that word comes.
    static void Activate(QWidget* window) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }));
    }
    void Reactivate() {
        Activate(&Frame());
        View()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return View()->hasFocus(); }));
    }
    // Nothing holds the model inside a step, no drag runs and no box came up.
    void ExpectSettled() {
        EXPECT_FALSE(StepOpen());
        EXPECT_EQ(TheView().Tool()->IsDragging(), 0);
        EXPECT_EQ(Shown(s_->messages), "");
    }
};

// A key or a menu command while the move tool's button is held ends the drag as its own
// step before it runs; the motion after it moves nothing, and the release clicks
// nothing. Undo then takes back one drag at a time, Redo brings each back, and the save
// reads back as the model.
TEST_F(DragWindow, AKeyOrAMenuCommandDuringADragEndsItAsAStepOfItsOwn) {
    const struct {
        const char* label;
        std::function<void()> interrupt;
        // Undo ran after the drag ended: its step is already undone.
        bool undoes;
        // What is selected after the release over the cube: the command's selection.
        int selected;
    } cases[] = {
        {"the shell-selection key", [&] { Key(Qt::Key_1); }, false, 0},
        {"the face-selection key", [&] { Key(Qt::Key_2); }, false, 0},
        {"Undo by its key", [&] { Key(Qt::Key_Z, Qt::ControlModifier); }, true, 0},
        {"Select All by its key", [&] { Key(Qt::Key_A, Qt::ControlModifier); }, false, 1},
        {"the rotate tool from its menu", [&] { Menu(ktCmd::ToolRotate); }, false, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = OpenCopy("interrupted-" + std::to_string(++n) + ".dmd");
        std::vector<std::string> shapes = {Shape()};
        std::vector<QImage> frames = {PlainFrame()};

        // A whole drag first, so that Undo has a step before the interrupted one.
        SelectCubeForMoving();
        Release(PressAndDrag(Centre(), 2));
        shapes.push_back(Shape());
        frames.push_back(PlainFrame());
        ASSERT_NE(shapes[1], shapes[0]);

        SelectCubeForMoving();
        const QPoint at = PressAndDrag(Centre(), 3);
        shapes.push_back(Shape());
        ASSERT_NE(shapes[2], shapes[1]);
        c.interrupt();
        Release(DragFurther(at, 2));
        Keep(s_->GrabFrame(), (std::string("interrupted-") + std::to_string(n)).c_str());

        ExpectSettled();
        EXPECT_EQ(TheView().SelectCommand()->Count(), c.selected);
        EXPECT_TRUE(s_->Doc().IsModified());
        std::size_t state = c.undoes ? 1 : 2;
        EXPECT_EQ(Shape(), shapes[state]);
        const QImage now = PlainFrame();
        if (c.undoes) {
            EXPECT_EQ(now, frames[1]);
        } else {
            EXPECT_NE(now, frames[1]);
            frames.push_back(now);
        }

        while (state > 0) {
            Key(Qt::Key_Z, Qt::ControlModifier);
            --state;
            EXPECT_EQ(Shape(), shapes[state]) << "after undo to " << state;
            EXPECT_EQ(s_->GrabFrame(), frames[state]) << "after undo to " << state;
        }
        while (state < 2) {
            Key(Qt::Key_Y, Qt::ControlModifier);
            ++state;
            EXPECT_EQ(Shape(), shapes[state]) << "after redo to " << state;
            if (state < frames.size()) {
                EXPECT_EQ(s_->GrabFrame(), frames[state]) << "after redo to " << state;
            }
        }
        if (frames.size() == 2) frames.push_back(s_->GrabFrame());
        EXPECT_NE(frames[2], frames[1]);

        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(Shown(s_->messages), "");
        EXPECT_FALSE(s_->Doc().IsModified());
        ASSERT_TRUE(s_->Open(file));
        EXPECT_EQ(Shape(), shapes[2]);
        EXPECT_EQ(topo::CheckStructure(*Model()), "");
        EXPECT_EQ(PlainFrame(), frames[2]);
        s_->messages.shown.clear();
    }
}

// However a drag ends without its release, what it did stays as one undoable step and the
// document is modified: Exit, New and Save see the change, and commands that need the
// model outside a step run on it.
TEST_F(DragWindow, ADragEndedWithoutItsReleaseLeavesAStepAndAModifiedDocument) {
    using platform::SaveChoice;
    const struct {
        const char* label;
        std::function<void()> interrupt;
        SaveChoice answer;     // to a save prompt
        std::size_t asked;     // save prompts the interruption brought
        bool modified;         // once the drag is over
        int shells;            // then
        int undos;             // Ctrl+Z presses back to the cube as opened
        bool saved;            // the file holds the dragged cube
    } cases[] = {
        {"a move without the button",
         [&] {
             const QPoint at = Logical(Centre()) + QPoint(30, 0);
             QMouseEvent move(QEvent::MouseMove, at, View()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                              Qt::NoModifier);
             QApplication::sendEvent(View(), &move);
         },
         SaveChoice::Cancel, 0, true, 1, 1, false},
        {"the window losing the focus",
         [&] {
             QWidget other;
             other.resize(200, 100);
             other.show();
             Activate(&other);
         },
         SaveChoice::Cancel, 0, true, 1, 1, false},
        {"the prism dialog's Create, the dialog taking the keys",
         [&] {
             CPrimitiveDlg* dialog = View()->PrimitiveDlg();
             Activate(dialog);
             dialog->CreateButton()->click();
         },
         SaveChoice::Cancel, 0, true, 2, 2, false},
        {"Delete", [&] { Key(Qt::Key_Delete); }, SaveChoice::Cancel, 0, true, 0, 2, false},
        {"Save", [&] { Key(Qt::Key_S, Qt::ControlModifier); }, SaveChoice::Cancel, 0, false, 1, 1, true},
        {"New, saving first", [&] { Key(Qt::Key_N, Qt::ControlModifier); }, SaveChoice::Save, 1, false, 0, 0,
         true},
        {"closing the window, then cancelling", [&] { Frame().close(); }, SaveChoice::Cancel, 1, true, 1, 1,
         false},
    };
    // The picture of no model at all, under the same camera.
    ASSERT_TRUE(s_->Doc().FileNew());
    const QImage emptyFrame = PlainFrame();
    // The prism dialog stays open beside the window, as the user leaves it.
    Menu(ktCmd::Primitive);
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == View()->PrimitiveDlg(); }));
    Reactivate();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = OpenCopy("unreleased-" + std::to_string(++n) + ".dmd");
        const std::string opened = Shape();
        const QImage openedFrame = PlainFrame();
        SelectCubeForMoving();
        const QPoint at = PressAndDrag(Centre(), 3);
        const std::string dragged = Shape();
        ASSERT_NE(dragged, opened);

        s_->messages.answer = c.answer;
        c.interrupt();
        Release(DragFurther(at, 2));
        Reactivate();

        ExpectSettled();
        EXPECT_TRUE(Frame().isVisible());
        EXPECT_EQ(s_->messages.asked.size(), c.asked);
        EXPECT_EQ(s_->Doc().IsModified(), c.modified);
        EXPECT_EQ(cmdkit::Shells(Model()).size(), static_cast<std::size_t>(c.shells));
        const QImage after = PlainFrame();
        Keep(after, (std::string("unreleased-") + std::to_string(n)).c_str());
        if (c.shells == 0) {
            EXPECT_EQ(after, emptyFrame);
        } else {
            if (c.shells == 1) {
                EXPECT_EQ(Shape(), dragged);
            }
            EXPECT_NE(after, openedFrame);
        }

        for (int i = 0; i < c.undos; ++i) Key(Qt::Key_Z, Qt::ControlModifier);
        if (c.undos > 0) {
            EXPECT_EQ(Shape(), opened);
            EXPECT_EQ(s_->GrabFrame(), openedFrame);
        }
        EXPECT_EQ(Shown(s_->messages), "");

        s_->messages.answer = SaveChoice::Discard;
        ASSERT_TRUE(s_->Open(file));
        EXPECT_EQ(Shape(), c.saved ? dragged : opened);
    }
}

// The lift-face tool ends the same way when a mode key comes while its button is held:
// the lift stays as one step, the view is in the mode the key chose, one Undo takes the
// whole lift back and the save reads back lifted.
TEST_F(DragWindow, AModeKeyDuringALiftKeepsTheLiftAsOneStep) {
    const std::string file = OpenCopy("lifted.dmd");
    const std::string opened = Shape();
    const QImage openedFrame = PlainFrame();
    Key(Qt::Key_2);
    const QPoint front = At(Scene(), znVector(0, -1, 0));
    Click(front);
    ASSERT_EQ(TheView().SelectCommand()->Count(), 1);
    Menu(ktCmd::ToolLiftFace);
    ASSERT_EQ(TheView().Mode(), CQortexView::kLiftFace);

    // The first three steps only count; the rest raise the face further.
    const QPoint at = PressAndDrag(front, 6);
    const std::string lifted = Shape();
    ASSERT_NE(lifted, opened);
    Key(Qt::Key_1);
    Release(DragFurther(at, 3));

    ExpectSettled();
    EXPECT_EQ(TheView().Mode(), CQortexView::kShell);
    EXPECT_TRUE(s_->Doc().IsModified());
    EXPECT_EQ(Shape(), lifted);
    EXPECT_EQ(topo::CheckStructure(*Model()), "");
    const QImage liftedFrame = PlainFrame();
    Keep(liftedFrame, "lift-interrupted");
    EXPECT_NE(liftedFrame, openedFrame);

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Shape(), opened);
    EXPECT_EQ(s_->GrabFrame(), openedFrame);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Shape(), lifted);
    EXPECT_EQ(s_->GrabFrame(), liftedFrame);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(s_->Doc().IsModified());
    EXPECT_EQ(Shown(s_->messages), "");
    ASSERT_TRUE(s_->Open(file));
    EXPECT_EQ(Shape(), lifted);
}

}  // namespace
