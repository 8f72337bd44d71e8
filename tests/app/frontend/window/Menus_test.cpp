// The menu bar and the keys in the real main window: the tree against the menu table,
// check marks and greying, disabled commands that keys cannot run, the dimmed tool
// buttons, the display toggles on the pixels, the hidden keys and a whole session driven
// by menus and keys alone.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "CommandKit.h"
#include "CubeModelFile.h"
#include "CubeWindow.h"
#include "ModelDump.h"
#include "ModelerSession.h"
#include "ktGlWidget.h"
#include "ktMenuTable.h"
#include "ktToolImages.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using cubewindow::Keep;
using session::ModelerSession;

QString Text(const char* label) { return QString::fromUtf8(label); }

std::string Dump() { return topo::DumpModel(*zn_World->CurrentModel()); }

int ShellCount() {
    int n = 0;
    for (znShell* s = zn_World->CurrentModel()->FirstShell(); s != nullptr; s = s->Next()) ++n;
    return n;
}

class MenuWindow : public ::testing::Test {
  protected:
    // The cube is opened as the user opens it: a new document, then Ctrl+O.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("cube.dmd")).toStdString();
        s_ = std::make_unique<ModelerSession>();
        ASSERT_EQ(s_->Start(), 0);
        cubefile::Write(path_);
        Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(ShellCount(), 0);
        s_->dialogs.openPath = path_;
        Key(Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(ShellCount(), 1);
        ASSERT_TRUE(s_->messages.shown.empty());
    }
    CQortexFrm& Frame() { return s_->Frame(); }
    ktGlWidget* View() { return Frame().View(); }
    CQortexView& TheView() { return View()->View(); }
    ktScene& Scene() { return View()->Scene(); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { cubewindow::TypeKey(View(), key, modifiers); }
    void Menu(int id) { cubewindow::ChooseMenu(Frame(), id); }
    // The cube's centre, as the user would click it.
    void ClickCube() {
        int x = 0, y = 0;
        Scene().Project(znVector(0, 0, 0), x, y);
        QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(x, y) / View()->devicePixelRatio());
    }
    QColor Line() {
        double r = 0, g = 0, b = 0;
        Scene().GetLineColor(r, g, b);
        return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
    }
    int LinePixels(const QImage& image) {
        const QColor line = Line();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += session::IsBackground(image.pixel(x, y), line) ? 1 : 0;
        return n;
    }

    QTemporaryDir dir_;
    std::string path_;
    std::unique_ptr<ModelerSession> s_;
};

TEST_F(MenuWindow, TheMenuTreeFollowsTheTable) {
    QMenuBar* bar = Frame().menuBar();
    std::vector<QString> popups;
    for (const ktMenuRow& row : ktMenuRows()) {
        if (popups.empty() || popups.back() != Text(row.popup)) popups.push_back(Text(row.popup));
    }
    const QList<QAction*> tops = bar->actions();
    ASSERT_EQ(static_cast<std::size_t>(tops.size()), popups.size());
    for (std::size_t i = 0; i < popups.size(); ++i) EXPECT_EQ(tops[static_cast<qsizetype>(i)]->text(), popups[i]);

    for (const ktMenuRow& row : ktMenuRows()) {
        if (row.id == 0 || row.id == ktCmd::FileMru1) continue;
        SCOPED_TRACE(row.id);
        QAction* item = Frame().MenuAction(row.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), Text(row.label));
        EXPECT_EQ(item->isCheckable(), row.checkable);
        QList<QKeySequence> keys;
        for (const char* key : row.keys) {
            if (key != nullptr) keys.append(QKeySequence::fromString(QString::fromLatin1(key)));
        }
        EXPECT_EQ(item->shortcuts(), keys);
        // The item sits in its popup, or in the sub-popup of that popup.
        auto* menu = qobject_cast<QMenu*>(item->parent());
        ASSERT_NE(menu, nullptr);
        if (row.subPopup != nullptr) {
            EXPECT_EQ(menu->title(), Text(row.subPopup));
            menu = qobject_cast<QMenu*>(menu->parent());
            ASSERT_NE(menu, nullptr);
        }
        EXPECT_EQ(menu->title(), Text(row.popup));
    }
    EXPECT_EQ(Frame().MenuAction(ktCmd::EditUndo)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}));
    EXPECT_EQ(Frame().MenuAction(ktCmd::RoundNone)->text(), QString::fromUtf8("丸めない&N)"));
}

TEST_F(MenuWindow, InitialChecksAndGreying) {
    Frame().UpdateCommandUi();
    for (int id : {ktCmd::Wireframe, ktCmd::Shading, ktCmd::HiddenLine, ktCmd::SelectShell, ktCmd::CameraRotate,
                   ktCmd::LeftClick})
        EXPECT_TRUE(Frame().MenuAction(id)->isChecked()) << id;
    EXPECT_FALSE(Frame().MenuAction(ktCmd::SmoothShading)->isChecked());
    EXPECT_EQ(TheView().Flags().vertexDisplay, 1);
    EXPECT_FALSE(Frame().MenuAction(ktCmd::QuadrilateralBoundary)->isEnabled());

    Menu(ktCmd::Wireframe);
    Menu(ktCmd::Shading);
    Frame().UpdateCommandUi();
    EXPECT_FALSE(Frame().MenuAction(ktCmd::HiddenLine)->isEnabled());
    EXPECT_FALSE(Frame().MenuAction(ktCmd::SmoothShading)->isEnabled());
    Key(Qt::Key_1);
    ClickCube();
    Frame().UpdateCommandUi();
    EXPECT_FALSE(Frame().MenuAction(ktCmd::QuadrilateralBoundary)->isEnabled());
}

// The keys of commands that are off reach nothing, even when the menu has not caught up.
TEST_F(MenuWindow, DisabledCommandsDoNotRunFromTheirKeys) {
    const std::string before = Dump();
    struct Case {
        int id;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{ktCmd::EditClear, Qt::Key_Delete, Qt::NoModifier},
                          {ktCmd::EditPaste, Qt::Key_V, Qt::ControlModifier},
                          {ktCmd::ConnectVertices, Qt::Key_J, Qt::ControlModifier}};
    Key(Qt::Key_4);
    ASSERT_EQ(TheView().Mode(), CQortexView::kVertex);
    const ktElemList one{zn_World->CurrentModel()->FirstShell()->VertexRing()};
    TheView().SelectCommand()->Set(&one);
    TheView().UpdateCommandStates();
    for (bool stale : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            Frame().UpdateCommandUi();
            EXPECT_FALSE(Frame().MenuAction(c.id)->isEnabled());
            if (stale) Frame().MenuAction(c.id)->setEnabled(true);
            Key(c.key, c.modifiers);
            EXPECT_EQ(Dump(), before);
        }
    }
    EXPECT_TRUE(s_->messages.shown.empty());
}

TEST_F(MenuWindow, ToolButtonsDimWhileTheirToolIsOffAndAreNeverDisabled) {
    QAction* move = Frame().ToolAction(ktCmd::ToolMove);
    const QImage dimmed = ktOperationImage(12).toImage();
    const QImage normal = ktOperationImage(4).toImage();
    auto shown = [&] { return move->icon().pixmap(QSize(kToolImageSize, kToolImageSize)).toImage(); };
    EXPECT_TRUE(move->isEnabled());
    EXPECT_EQ(shown(), dimmed);
    // No change of state, no new image.
    const qint64 key = move->icon().cacheKey();
    Frame().UpdateCommandUi();
    EXPECT_EQ(move->icon().cacheKey(), key);
    Frame().MenuAction(ktCmd::ToolMove)->setEnabled(true);
    move->trigger();
    EXPECT_EQ(TheView().Mode(), CQortexView::kShell);

    ClickCube();
    EXPECT_TRUE(move->isEnabled());
    EXPECT_EQ(shown(), normal);
    move->trigger();
    EXPECT_EQ(TheView().Mode(), CQortexView::kMove);
}

TEST_F(MenuWindow, DisplayTogglesShowOnThePixels) {
    const QImage start = s_->GrabFrame();
    ASSERT_GT(LinePixels(start), 0);
    Menu(ktCmd::Wireframe);
    const QImage noWire = s_->GrabFrame();
    Keep(noWire, "menus-no-wireframe");
    EXPECT_EQ(LinePixels(noWire), 0);
    Menu(ktCmd::Wireframe);

    // Without shading the hidden-line pass still keeps the back edges out.
    Menu(ktCmd::Shading);
    const QImage hidden = s_->GrabFrame();
    Keep(hidden, "menus-hidden-line");
    Menu(ktCmd::HiddenLine);
    const QImage seeThrough = s_->GrabFrame();
    Keep(seeThrough, "menus-see-through");
    EXPECT_GT(LinePixels(seeThrough), LinePixels(hidden));
    Menu(ktCmd::HiddenLine);
    Menu(ktCmd::Shading);

    Key(Qt::Key_1);
    ClickCube();
    Menu(ktCmd::RoundShell);
    Key(Qt::Key_1);
    const QImage flat = s_->GrabFrame();
    Menu(ktCmd::SmoothShading);
    const QImage smooth = s_->GrabFrame();
    Keep(flat, "menus-rounded-flat");
    Keep(smooth, "menus-rounded-smooth");
    EXPECT_NE(flat, smooth);
}

TEST_F(MenuWindow, TheMainRoadByMenusAndKeys) {
    // The first status text settles the window's layout.
    Key(Qt::Key_1);
    const QImage opened = s_->GrabFrame();
    ClickCube();
    ASSERT_EQ(TheView().SelectCommand()->Count(), 1);
    Menu(ktCmd::RoundShell);
    // Without the selection's outline, as undo and redo leave it.
    Key(Qt::Key_1);
    const QImage rounded = s_->GrabFrame();
    Keep(opened, "road-opened");
    Keep(rounded, "road-rounded");
    EXPECT_NE(rounded, opened);
    EXPECT_EQ(ShellCount(), 2);

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TheView().SelectCommand()->Count(), 0);
    const QImage undone = s_->GrabFrame();
    Keep(undone, "road-undone");
    EXPECT_EQ(undone, opened);
    Key(Qt::Key_Y, Qt::ControlModifier);
    const QImage redone = s_->GrabFrame();
    Keep(redone, "road-redone");
    EXPECT_EQ(redone, rounded);

    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(s_->Doc().IsModified());
    s_->dialogs.openPath = path_;
    Key(Qt::Key_O, Qt::ControlModifier);
    const QImage reopened = s_->GrabFrame();
    Keep(reopened, "road-reopened");
    EXPECT_EQ(reopened, redone);
    EXPECT_EQ(ShellCount(), 2);

    ClickCube();
    ASSERT_EQ(TheView().SelectCommand()->Count(), 1);
    Key(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ShellCount(), 4);
    // Two polygon shells, each with a partner of its own.
    std::set<int> partners;
    for (znShell* s : cmdkit::Shells(zn_World->CurrentModel())) {
        const std::vector<int> pair = cmdkit::PairOf(s);
        ASSERT_EQ(pair.size(), 2u) << s->Id();
        if (pair[0] == 0) partners.insert(pair[1]);
    }
    EXPECT_EQ(partners.size(), 2u);
    EXPECT_TRUE(s_->messages.shown.empty());
}

TEST_F(MenuWindow, TheHiddenKeysPassOverAcceleratorsAndTakeSpaceWithADigit) {
    // "1" and "T" are accelerators, the second of a command that is off: neither advances
    // nor resets the sequence.
    for (int key : {Qt::Key_M, Qt::Key_I, Qt::Key_1, Qt::Key_T, Qt::Key_B, Qt::Key_E}) Key(key);
    EXPECT_EQ(TheView().UnlockProgress(), 4);
    Key(Qt::Key_Shift);
    EXPECT_EQ(TheView().UnlockProgress(), 0);
    for (int key : {Qt::Key_M, Qt::Key_I, Qt::Key_B, Qt::Key_E, Qt::Key_L, Qt::Key_O}) Key(key);
    EXPECT_EQ(TheView().UnlockProgress(), CQortexView::kUnlocked);
    ASSERT_EQ(s_->messages.shown.size(), 1u);

    const std::string before = Dump();
    View()->setFocus();
    QTest::keyPress(View(), Qt::Key_Space);
    QTest::keyClick(View(), Qt::Key_2);
    QTest::keyRelease(View(), Qt::Key_Space);
    QApplication::processEvents();
    // The digit fitted the shapes instead of switching to face selection.
    EXPECT_EQ(TheView().Mode(), CQortexView::kShell);
    EXPECT_NE(Dump(), before);
    Key(Qt::Key_2);
    EXPECT_EQ(TheView().Mode(), CQortexView::kFace);
    EXPECT_EQ(s_->messages.shown.size(), 1u);
}

}  // namespace
