// The main window as the user meets it: its bars, the status bar, the toolbar toggles,
// the title, files dropped on it, the constraint-key pane and the GL view's frame.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "CubeModelFile.h"
#include "FileBytes.h"
#include "ModelerSession.h"
#include "NotFiles.h"
#include "ktGlWidget.h"
#include "ktStatus.h"
#include "ktToolImages.h"

namespace {

using session::ModelerSession;

std::vector<int> ButtonIds(QToolBar* bar, int* separators) {
    std::vector<int> ids;
    *separators = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            ++*separators;
        else
            ids.push_back(action->data().toInt());
    }
    return ids;
}

TEST(Window, BarsHoldTheirButtonsWithLargeImages) {
    ModelerSession s;
    ASSERT_EQ(s.Start(), 0);
    int separators = 0;
    EXPECT_EQ(ButtonIds(s.Frame().StandardBar(), &separators),
              (std::vector<int>{ktCmd::FileNew, ktCmd::FileOpen, ktCmd::FileSave}));
    EXPECT_EQ(separators, 0);
    EXPECT_EQ(ButtonIds(s.Frame().OperationBar(), &separators),
              (std::vector<int>{32779, 32780, 32781, 32782, 32815, 32817, 32816, 32818, 32773,
                                32771, 32772, 32774}));
    EXPECT_EQ(separators, 2);
    for (QToolBar* bar : {s.Frame().StandardBar(), s.Frame().OperationBar()}) {
        EXPECT_EQ(bar->iconSize(), QSize(32, 32));
        EXPECT_TRUE(bar->isVisible());
        for (QAction* action : bar->actions()) {
            if (action->isSeparator()) continue;
            const QWidget* button = bar->widgetForAction(action);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->size(), QSize(39, 38));
            // The button is enabled even while its menu item may not be.
            EXPECT_TRUE(action->isEnabled());
            EXPECT_NE(action, s.Frame().MenuAction(action->data().toInt()));
        }
    }
    // Both bars share the top row.
    EXPECT_EQ(s.Frame().toolBarArea(s.Frame().OperationBar()), Qt::TopToolBarArea);
    EXPECT_EQ(s.Frame().StandardBar()->y(), s.Frame().OperationBar()->y());
}

TEST(Window, ToolButtonImagesSwapBetweenNormalAndDimmed) {
    ModelerSession s;
    ASSERT_EQ(s.Start(), 0);
    const struct {
        int id;
        int normal;
    } cases[] = {{32815, 4}, {32817, 5}, {32816, 6}, {32818, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QAction* action = s.Frame().ToolAction(c.id);
        ASSERT_NE(action, nullptr);
        for (bool enabled : {false, true}) {
            s.Frame().SetToolButtonImage(c.id, enabled);
            const QImage shown = action->icon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
            const QImage expected =
                ktOperationImage(enabled ? c.normal : c.normal + 8).toImage().convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(shown, expected) << (enabled ? "normal" : "dimmed");
        }
    }
    // Sixteen images, each its own and none blank.
    std::vector<QImage> images;
    for (int i = 0; i < kOperationImageCount; ++i) {
        const QImage image = ktOperationImage(i).toImage();
        EXPECT_EQ(image.size(), QSize(32, 32)) << i;
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(drawn, 30) << i;
        for (const QImage& earlier : images) EXPECT_NE(image, earlier) << i;
        images.push_back(image);
    }
}

TEST(Window, StatusBarHasAStretchingMessagePaneAndAKeyPane) {
    ModelerSession s;
    ASSERT_EQ(s.Start(), 0);
    QLabel* message = s.Frame().MessagePane();
    QLabel* key = s.Frame().KeyPane();
    EXPECT_GE(key->width(), key->fontMetrics().horizontalAdvance(QString::fromUtf8(kKeyPaneSizeText)));
    const int keyWidth = key->width();
    const int messageWidth = message->width();
    s.Frame().resize(s.Frame().width() + 200, s.Frame().height());
    QApplication::processEvents();
    EXPECT_EQ(key->width(), keyWidth);
    EXPECT_GE(message->width(), messageWidth + 150);
    EXPECT_LT(message->x(), key->x());
    s.Frame().SetStatusText(QStringLiteral("READY"));
    EXPECT_EQ(message->text(), QStringLiteral("READY"));
}

// However the operation bar was hidden or shown, the menu's check follows it.
TEST(Window, OperationBarCheckFollowsTheBar) {
    ModelerSession s;
    ASSERT_EQ(s.Start(), 0);
    CQortexFrm& frame = s.Frame();
    QToolBar* bar = frame.OperationBar();
    QAction* item = frame.MenuAction(ktCmd::ViewOperationBar);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QString::fromUtf8("操作(&C)"));
    const struct {
        const char* how;
        std::function<void()> act;
        bool visible;
    } steps[] = {
        {"menu command", [&] { item->trigger(); }, false},
        {"menu command again", [&] { item->trigger(); }, true},
        {"the bar's own hide", [&] { bar->hide(); }, false},
        {"the bar's view toggle", [&] { bar->toggleViewAction()->trigger(); }, true},
        {"the bar's view toggle again", [&] { bar->toggleViewAction()->trigger(); }, false},
        {"the toggle handler", [&] { frame.OnToggleOperationBar(); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.how);
        step.act();
        QApplication::processEvents();
        EXPECT_EQ(bar->isVisible(), step.visible);
        EXPECT_EQ(item->isChecked(), step.visible);
    }
    // The standard bar's and status bar's toggles follow theirs the same way.
    frame.MenuAction(ktCmd::ViewToolBar)->trigger();
    frame.MenuAction(ktCmd::ViewStatusBar)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(frame.StandardBar()->isVisible());
    EXPECT_FALSE(frame.MenuAction(ktCmd::ViewToolBar)->isChecked());
    EXPECT_FALSE(frame.statusBar()->isVisible());
    EXPECT_FALSE(frame.MenuAction(ktCmd::ViewStatusBar)->isChecked());
}

TEST(Window, TitleAndFileMenuFollowTheDocument) {
    ModelerSession s;
    ASSERT_EQ(s.Start(), 0);
    CQortexFrm& frame = s.Frame();
    EXPECT_EQ(frame.windowTitle(), QString::fromUtf8("無題 - Velmor Modeler"));
    const struct {
        int id;
        const char* label;
        QKeySequence keys;
    } items[] = {
        {ktCmd::FileNew, "新規作成(&N)", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {ktCmd::FileOpen, "開く(&O)...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {ktCmd::FileSave, "上書き保存(&S)", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ktCmd::FileSaveAs, "名前を付けて保存(&A)...", QKeySequence()},
        {ktCmd::AppExit, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", QKeySequence()},
    };
    for (const auto& item : items) {
        QAction* action = frame.MenuAction(item.id);
        ASSERT_NE(action, nullptr) << item.label;
        EXPECT_EQ(action->text(), QString::fromUtf8(item.label));
        EXPECT_EQ(action->shortcut(), item.keys) << item.label;
        EXPECT_TRUE(action->isEnabled()) << item.label;
    }

    const std::string cube = cubefile::Write(s.File("cube.dmd"));
    s.dialogs.openPath = cube;
    frame.MenuAction(ktCmd::FileOpen)->trigger();
    EXPECT_EQ(frame.windowTitle(), QString::fromUtf8("cube.dmd - Velmor Modeler"));
    QAction* first = frame.MenuAction(ktCmd::FileMru1);
    frame.UpdateCommandUi();
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->text().endsWith(QString::fromUtf8(cube.c_str())));
    EXPECT_FALSE(frame.MenuAction(ktCmd::FileMru1 + 1)->isVisible());
    EXPECT_EQ(s.recentStore.stored, std::vector<std::string>{cube});

    s.dialogs.savePath = s.File("other.dmd");
    frame.MenuAction(ktCmd::FileSaveAs)->trigger();
    EXPECT_EQ(frame.windowTitle(), QString::fromUtf8("other.dmd - Velmor Modeler"));
    EXPECT_EQ(s.recentStore.stored, (std::vector<std::string>{s.File("other.dmd"), cube}));

    // Save goes to the document's own path without a dialog.
    std::remove(s.File("other.dmd").c_str());
    s.dialogs.savePath.reset();
    s.Doc().SetModifiedFlag(true);
    frame.MenuAction(ktCmd::FileSave)->trigger();
    EXPECT_FALSE(s.Doc().IsModified());
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(s.File("other.dmd").c_str())));

    // The recent entry opens its file again.
    first = frame.MenuAction(ktCmd::FileMru1 + 1);
    frame.UpdateCommandUi();
    first->trigger();
    EXPECT_EQ(frame.windowTitle(), QString::fromUtf8("cube.dmd - Velmor Modeler"));
    EXPECT_TRUE(s.messages.shown.empty());
}

// Closing the window, like New from the bar, asks first about a modified document.
TEST(Window, ClosingAModifiedDocumentAsksFirst) {
    ModelerSession s;
    ASSERT_EQ(s.Start(), 0);
    s.Doc().SetModifiedFlag(true);
    s.messages.answer = platform::SaveChoice::Cancel;
    s.Frame().ToolAction(ktCmd::FileNew)->trigger();
    EXPECT_TRUE(s.Doc().IsModified());
    EXPECT_FALSE(s.Frame().close());
    EXPECT_TRUE(s.Frame().isVisible());
    EXPECT_EQ(s.messages.asked.size(), 2u);
    s.messages.answer = platform::SaveChoice::Discard;
    EXPECT_TRUE(s.Frame().close());
    EXPECT_FALSE(s.Frame().isVisible());
}

TEST(Window, ADroppedModelFileOpens) {
    ModelerSession s;
    ASSERT_EQ(s.Start(), 0);
    const std::string cube = cubefile::Write(s.File("dropped.dmd"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromUtf8(cube.c_str()))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&s.Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&s.Frame(), &drop);
    EXPECT_EQ(s.Doc().GetPathName(), cube);
    EXPECT_EQ(s.Frame().windowTitle(), QString::fromUtf8("dropped.dmd - Velmor Modeler"));
}

TEST(Window, AnUnreadableCommandLineFileLeavesANewDocument) {
    ModelerSession s;
    ASSERT_EQ(s.Start({s.File("missing.dmd")}), 0);
    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_EQ(s.messages.shown[0].text, ktStatusMessage(16));
    EXPECT_EQ(s.messages.shown[0].detail,
              "The file cannot be opened: it is missing, not readable, or no regular file");
    EXPECT_EQ(s.messages.shown[0].icon, platform::MessageIcon::Stop);
    EXPECT_TRUE(s.Frame().isVisible());
    EXPECT_EQ(s.Frame().windowTitle(), QString::fromUtf8("無題 - Velmor Modeler"));
}

// A model file cut in half, or text under a model file's name: Open shows the failure box
// with what is wrong with the file under its message, and the model on the screen stays.
TEST(Window, ABrokenModelFileIsRefusedWithItsReason) {
    ModelerSession s;
    ASSERT_EQ(s.Start(), 0);
    const std::string cube = cubefile::Write(s.File("cube.dmd"));
    ASSERT_TRUE(s.Open(cube));
    const QImage opened = s.GrabFrame();
    const std::string bytes = testfiles::Slurp(cube);
    const std::string half = s.File("half.dmd");
    testfiles::Spit(half, bytes.substr(0, bytes.size() / 2));
    const std::string text = s.File("text.dmd");
    testfiles::Spit(text, "a note saved under the wrong name\n");
    const std::pair<std::string, std::string> refused[] = {
        {half, "The file is cut short: it ends after " + std::to_string(bytes.size() / 2) +
                   " bytes, without its end line"},
        {text,
         "The file holds text, not a model: it does not begin with \"Zentrac Solid Data "
         "File: TOP;\""},
    };
    for (const auto& [path, reason] : refused) {
        SCOPED_TRACE(path);
        s.messages.shown.clear();
        s.dialogs.openPath = path;
        s.Frame().MenuAction(ktCmd::FileOpen)->trigger();
        ASSERT_EQ(s.messages.shown.size(), 1u);
        EXPECT_EQ(s.messages.shown[0].text, ktStatusMessage(16));
        EXPECT_EQ(s.messages.shown[0].detail, reason);
        EXPECT_EQ(s.Frame().windowTitle(), QString::fromUtf8("cube.dmd - Velmor Modeler"));
        EXPECT_EQ(s.GrabFrame(), opened);
    }
}

// Save As into a folder that is not there, onto the name of a folder, or onto that of a
// FIFO, a socket or a device or a link to one: the failure box says which file and why
// under its message, the document keeps its name, its file and its changes, and what lay
// under the name stays.
TEST(Window, ARefusedSaveSaysWhyAndKeepsTheDocument) {
    ModelerSession s;
    ASSERT_EQ(s.Start(), 0);
    const std::string cube = cubefile::Write(s.File("cube.dmd"));
    ASSERT_TRUE(s.Open(cube));
    const std::string bytes = testfiles::Slurp(cube);
    s.Doc().SetModifiedFlag(true);
    const std::string folder = s.File("taken.wrz");
    ASSERT_TRUE(QDir().mkdir(QString::fromUtf8(folder.c_str())));
    const std::string pipes = s.File("pipes");
    ASSERT_TRUE(QDir().mkdir(QString::fromUtf8(pipes.c_str())));
    std::vector<std::pair<std::string, std::string>> refused = {
        {s.File("gone/cube.wrz"), "保存先のフォルダーがありません"},
        {folder, "同じ名前のフォルダーがあります"},
    };
    const std::vector<notfiles::Name> notFiles = notfiles::Make(pipes, "cube", ".wrz");
    ASSERT_FALSE(notFiles.empty());
    std::vector<std::string> looks;
    for (const notfiles::Name& name : notFiles) {
        refused.emplace_back(name.path, "同じ名前のデバイスかパイプかソケットがあります");
        looks.push_back(notfiles::Look(name.end));
    }
    const std::vector<std::string> held = testfiles::Entries(pipes);
    for (const auto& [path, why] : refused) {
        SCOPED_TRACE(path);
        s.messages.shown.clear();
        s.dialogs.savePath = path;
        s.Frame().MenuAction(ktCmd::FileSaveAs)->trigger();
        ASSERT_EQ(s.messages.shown.size(), 1u);
        EXPECT_EQ(s.messages.shown[0].text, ktStatusMessage(62));
        EXPECT_EQ(s.messages.shown[0].detail, "ファイル \"" + path + "\" を書き出せません。" + why + "。");
        EXPECT_EQ(s.messages.shown[0].icon, platform::MessageIcon::Stop);
        EXPECT_EQ(s.Doc().GetPathName(), cube);
        EXPECT_EQ(s.Frame().windowTitle(), QString::fromUtf8("cube.dmd - Velmor Modeler"));
        EXPECT_TRUE(s.Doc().IsModified());
        EXPECT_EQ(s.recentStore.stored, std::vector<std::string>{cube});
    }
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(s.File("gone").c_str())));
    EXPECT_TRUE(QDir(QString::fromUtf8(folder.c_str())).isEmpty());
    EXPECT_EQ(testfiles::Slurp(cube), bytes);
    EXPECT_EQ(testfiles::Entries(pipes), held);
    for (std::size_t i = 0; i < notFiles.size(); ++i)
        EXPECT_EQ(notfiles::Look(notFiles[i].end), looks[i]) << notFiles[i].what;
}

// Key events as the X server sends them: a press of Shift does not carry the Shift
// modifier yet, its release still does.
void SendKey(QWidget* widget, bool press, Qt::Key key, Qt::KeyboardModifiers modifiers,
             bool autoRepeat = false) {
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(widget, &event);
}

TEST(Window, KeyPaneShowsTheHeldConstraintKey) {
    ModelerSession s;
    ASSERT_EQ(s.Start(), 0);
    QWidget* view = s.Frame().View();
    QLabel* pane = s.Frame().KeyPane();
    auto shown = [&] { return pane->text().toUtf8().toStdString(); };
    EXPECT_EQ(shown(), " ");
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier;
    const struct {
        const char* what;
        bool press;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        const char* pane;
        int flags;
    } steps[] = {
        {"Shift down", true, Qt::Key_Shift, none, false, "Shift ｷｰ", 0x1},
        {"Z down", true, Qt::Key_Z, shift, false, "    Z ｷｰ", 0x11},
        {"Y down", true, Qt::Key_Y, shift, false, "    Y ｷｰ", 0x19},
        {"X down", true, Qt::Key_X, shift, false, "    X ｷｰ", 0x1d},
        {"X repeats its release", false, Qt::Key_X, shift, true, "    X ｷｰ", 0x1d},
        {"X up", false, Qt::Key_X, shift, false, "    Y ｷｰ", 0x19},
        {"Y up", false, Qt::Key_Y, shift, false, "    Z ｷｰ", 0x11},
        {"Z up", false, Qt::Key_Z, shift, false, "Shift ｷｰ", 0x1},
        {"Shift up", false, Qt::Key_Shift, shift, false, " ", 0},
        {"SPACE down", true, Qt::Key_Space, none, false, " ", 0},
        {"Z down again", true, Qt::Key_Z, none, false, "    Z ｷｰ", 0x10},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        SendKey(view, step.press, step.key, step.modifiers, step.autoRepeat);
        EXPECT_EQ(shown(), step.pane);
        EXPECT_EQ(s.Modeler().Keys().Flags(), step.flags);
    }
    EXPECT_TRUE(s.Modeler().Keys().Held(platform::KeyState::Space));
    // Losing the focus forgets held keys: their releases go to another program.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_EQ(shown(), " ");
    EXPECT_EQ(s.Modeler().Keys().Flags(), 0);
    EXPECT_FALSE(s.Modeler().Keys().Held(platform::KeyState::Space));
}

// With no model the frame is the scene's background but for the grid and the axes, which
// the first paint puts in.
TEST(Window, TheViewClearsToTheSceneBackground) {
    ModelerSession s;
    ASSERT_EQ(s.Start(), 0);
    s.Frame().View()->Scene().SetBackColor(0.2, 0.4, 0.6, 1.0);
    s.Frame().View()->update();
    const QImage frame = s.GrabFrame();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.size(), s.Frame().View()->size() * s.Frame().View()->devicePixelRatio());
    const session::PixelCensus census = session::Classify(frame, QColor::fromRgbF(0.2f, 0.4f, 0.6f));
    EXPECT_GT(census.model, 0);
    EXPECT_GT(census.background, frame.width() * frame.height() * 9 / 10);
    if (const char* dir = std::getenv("QORTEX_GRAB_DIR")) {
        s.Frame().grab().save(QString::fromUtf8(dir) + QStringLiteral("/window.png"));
        frame.save(QString::fromUtf8(dir) + QStringLiteral("/view.png"));
    }
}

}  // namespace
