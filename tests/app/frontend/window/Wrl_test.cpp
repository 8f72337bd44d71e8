// VRML97 files in the real main window, as a new user meets them: a scene written by hand
// (groups, a transform, a material defined once and used again, an image texture) and a
// height field as other programs write them open and show; Save As under a ".wrl" name
// writes a scene that, opened after New, covers the same surface; a file that cannot be
// read shows the failure box with the reader's reason and leaves the model; a file read
// only in part says so in the status bar.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QDropEvent>
#include <QCursor>
#include <QPalette>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CubeWindow.h"
#include "FileBytes.h"
#include "ModelerSession.h"
#include "QtRoles.h"
#include "VrmlKit.h"
#include "ktFileCommands.h"
#include "ktGlWidget.h"
#include "ktMenuTable.h"
#include "ktStatus.h"
#include "znCompressor.h"
#include "znGroup.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znWorld.h"

namespace {

using cubewindow::Keep;
using session::ModelerSession;

int ShellCount() {
    return static_cast<int>(cmdkit::Shells(zn_World->CurrentModel()).size());
}

QString Title(const char* name) {
    return QString::fromUtf8(name) + QString::fromUtf8(" - Velmor Modeler");
}

// Two red squares side by side in a Group and a Transform, the material defined once and
// used again, the second with an image texture.
const char kHandScene[] =
    "#VRML V2.0 utf8\n"
    "# written by hand\n"
    "Group {\n"
    "  children [\n"
    "    DEF _left Shape {\n"
    "      appearance Appearance { material DEF Red Material { diffuseColor 1 0 0 } }\n"
    "      geometry IndexedFaceSet {\n"
    "        coord Coordinate { point [ -3 0 0, -1 0 0, -1 2 0, -3 2 0 ] }\n"
    "        coordIndex [ 0 1 2 3 -1 ]\n"
    "      }\n"
    "    }\n"
    "    Transform {\n"
    "      translation 4 0 0\n"
    "      children DEF _right Shape {\n"
    "        appearance Appearance {\n"
    "          material USE Red\n"
    "          texture ImageTexture { url \"brick.png\" }\n"
    "        }\n"
    "        geometry IndexedFaceSet {\n"
    "          coord Coordinate { point [ -3 0 0, -1 0 0, -1 2 0, -3 2 0 ] }\n"
    "          texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] }\n"
    "          coordIndex [ 0 1 2 3 -1 ]\n"
    "        }\n"
    "      }\n"
    "    }\n"
    "  ]\n"
    "}\n";

// Two Shapes the import does not take and one the parser drops, beside a square.
const char kPartScene[] =
    "#VRML V2.0 utf8\n"
    "Shape { geometry Box { } }\n"
    "Transform { translation 3 0 0 children Shape { geometry Sphere { } } }\n"
    "Shape { metadata NULL geometry Cone { } }\n"
    "Shape { geometry IndexedFaceSet { coord Coordinate { point "
    "[ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } coordIndex [ 0 1 2 3 -1 ] } }\n";

// A height field of n x n points as other programs write them: one Shape, one
// Coordinate, every grid square two triangles, normals and a crease angle.
std::string HeightField(int n) {
    std::string text = "#VRML V2.0 utf8\nShape {\n appearance Appearance { material Material "
                       "{ diffuseColor 0.2 0.6 0.9 } }\n geometry IndexedFaceSet {\n"
                       "  creaseAngle 1.5\n  coord Coordinate { point [\n";
    char line[96];
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const double x = -2.0 + 4.0 * i / (n - 1);
            const double y = 3.0 + 4.0 * j / (n - 1);
            std::snprintf(line, sizeof line, "   %.4f %.4f %.4f,\n", x, y,
                          0.3 * std::sin(1.5 * x) * std::cos(1.5 * y));
            text += line;
        }
    }
    text += "  ] }\n  coordIndex [\n";
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            const int a = j * n + i;
            std::snprintf(line, sizeof line, "   %d %d %d -1 %d %d %d -1\n", a, a + 1, a + n + 1,
                          a, a + n + 1, a + n);
            text += line;
        }
    }
    return text + "  ]\n }\n}\n";
}

class WrlWindow : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(s_.Start(), 0); }
    CQortexFrm& Frame() { return s_.Frame(); }
    ktGlWidget* View() { return Frame().View(); }
    void Menu(int id) { cubewindow::ChooseMenu(Frame(), id); }
    QColor Back() { return cubewindow::Background(View()->Scene()); }

    ModelerSession s_;
};

TEST_F(WrlWindow, AHandWrittenSceneAndAHeightFieldOpenSaveAndOpenAgain) {
    const std::string hand = s_.File("hand.wrl");
    testfiles::Spit(hand, kHandScene);
    s_.dialogs.openPath = hand;
    Menu(ktCmd::FileOpen);
    EXPECT_EQ(Frame().windowTitle(), Title("hand.wrl"));
    ASSERT_EQ(ShellCount(), 2);
    // The height field joins the scene as the read command's insert mode reads it.
    const std::string field = s_.File("field.wrl");
    testfiles::Spit(field, HeightField(100));
    ktMCmdReadModel read;
    read.Init();
    read.SetFileName(field.c_str());
    read.SetInsertMode(1);
    ASSERT_EQ(read.Execute(), 0);
    ASSERT_EQ(ShellCount(), 3);
    Menu(ktCmd::CameraFit);
    const QImage shown = s_.GrabFrame();
    Keep(shown, "wrl-opened");
    ktScene& scene = View()->Scene();
    // The squares and the field are drawn, the second square where its Transform moves it.
    for (const znVector& p : {znVector(-2, 1, 0), znVector(2, 1, 0), znVector(0, 5, 0)})
        EXPECT_EQ(session::Classify(shown, Back(), cubewindow::Around(cubewindow::At(scene, p), 3))
                      .background,
                  0);
    // The model holds the scene: the Transform as its group's matrix, one material
    // entry for both squares, the texture with its url.
    znModel* model = zn_World->CurrentModel();
    znSceneAttrModule& sceneTables = *Scene();
    EXPECT_EQ(sceneTables.GetMaterialCount(model, nullptr), 2);
    EXPECT_STREQ(sceneTables.GetMaterial(model, 1).Name(), "Red");
    EXPECT_EQ(sceneTables.GetTextureCount(model, nullptr), 1);
    int translated = 0;
    for (znGroup* g = model->FirstGroup(); g != nullptr; g = g->Next())
        translated += g->Transform() != nullptr && g->Transform()->Element(3, 0) == 4.0 ? 1 : 0;
    EXPECT_EQ(translated, 1);
    const vrmlkit::Cover before = vrmlkit::CoverOf(*zn_World->CurrentModel());

    const std::string b = s_.File("b.wrl");
    s_.dialogs.savePath = b;
    Menu(ktCmd::FileSaveAs);
    EXPECT_EQ(Frame().windowTitle(), Title("b.wrl"));
    EXPECT_EQ(testfiles::Slurp(b).rfind("#VRML V2.0 utf8\n", 0), 0u);

    Menu(ktCmd::FileNew);
    EXPECT_EQ(ShellCount(), 0);
    s_.dialogs.openPath = b;
    Menu(ktCmd::FileOpen);
    EXPECT_EQ(Frame().windowTitle(), Title("b.wrl"));
    const vrmlkit::Cover after = vrmlkit::CoverOf(*zn_World->CurrentModel());
    EXPECT_NEAR(after.area, before.area, 1e-5 * before.area) << before.area << " " << after.area;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(after.low[k], before.low[k], 1e-5);
        EXPECT_NEAR(after.high[k], before.high[k], 1e-5);
    }
    Menu(ktCmd::CameraFit);
    const QImage opened = s_.GrabFrame();
    Keep(opened, "wrl-reopened");
    // Written in place, both squares now show apart, beside the field.
    ktScene& reopened = View()->Scene();
    for (const znVector& p : {znVector(-2, 1, 0), znVector(2, 1, 0), znVector(0, 5, 0)})
        EXPECT_EQ(session::Classify(opened, Back(),
                                    cubewindow::Around(cubewindow::At(reopened, p), 3))
                      .background,
                  0);
    EXPECT_TRUE(s_.messages.shown.empty());

    // A file cut short: the failure box, and the model as it was.
    const std::string cut = s_.File("cut.wrl");
    testfiles::Spit(cut, std::string(kHandScene).substr(0, 200));
    s_.dialogs.openPath = cut;
    Menu(ktCmd::FileOpen);
    ASSERT_EQ(s_.messages.shown.size(), 1u);
    EXPECT_EQ(s_.messages.shown[0].text, ktStatusMessage(16));
    // The reader's reason under it: the brace of the Group on line 3 never closes.
    EXPECT_EQ(s_.messages.shown[0].detail, "'}' is missing for '{' at 3");
    EXPECT_EQ(Frame().windowTitle(), Title("b.wrl"));
    const QImage kept = s_.GrabFrame();
    EXPECT_EQ(kept, opened);
}

TEST_F(WrlWindow, JunkIsRefusedWithItsReasonAndAPartialReadSaysWhatItSkipped) {
    const std::string hand = s_.File("hand.wrl");
    testfiles::Spit(hand, kHandScene);
    s_.dialogs.openPath = hand;
    Menu(ktCmd::FileOpen);
    ASSERT_EQ(ShellCount(), 2);
    ASSERT_TRUE(s_.messages.shown.empty());
    const QImage opened = s_.GrabFrame();

    // Image bytes under a VRML97 name: refused, the model and the title as they were.
    const std::string image = s_.File("notawrl.wrl");
    testfiles::Spit(image, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    s_.dialogs.openPath = image;
    Menu(ktCmd::FileOpen);
    ASSERT_EQ(s_.messages.shown.size(), 1u);
    EXPECT_EQ(s_.messages.shown[0].text, ktStatusMessage(16));
    EXPECT_EQ(s_.messages.shown[0].detail, "The file does not begin with \"#VRML V2.0 utf8\"");
    EXPECT_EQ(Frame().windowTitle(), Title("hand.wrl"));
    EXPECT_EQ(ShellCount(), 2);
    EXPECT_EQ(s_.GrabFrame(), opened);

    // Two Shapes the import does not take and one the parser drops beside a square: it
    // opens, and the status bar counts what was left out.
    const std::string part = s_.File("part.wrl");
    testfiles::Spit(part, kPartScene);
    s_.dialogs.openPath = part;
    Menu(ktCmd::FileOpen);
    EXPECT_EQ(s_.messages.shown.size(), 1u);
    EXPECT_EQ(Frame().windowTitle(), Title("part.wrl"));
    EXPECT_EQ(ShellCount(), 1);
    EXPECT_EQ(Frame().NotePane()->text(), QString::fromUtf8("読み飛ばしたノード ×3"));

    // A scene without a face set opens empty and says so.
    const std::string none = s_.File("none.wrl");
    testfiles::Spit(none, "#VRML V2.0 utf8\nViewpoint { position 0 0 10 }\n");
    s_.dialogs.openPath = none;
    Menu(ktCmd::FileOpen);
    EXPECT_EQ(Frame().windowTitle(), Title("none.wrl"));
    EXPECT_EQ(ShellCount(), 0);
    EXPECT_EQ(Frame().NotePane()->text(), QString::fromUtf8("形状なし"));
}

// The status bar's note of a read speaks of the file on the screen: New takes it away, the
// next Open puts its own note there or none (and leaves the message pane's text), and a
// refused Open, which leaves the file before on the screen, leaves that file's note.
TEST_F(WrlWindow, TheNoteOfAReadGoesWithItsFile) {
    const std::string part = s_.File("part.wrl");
    testfiles::Spit(part, kPartScene);
    const std::string hand = s_.File("hand.wrl");
    testfiles::Spit(hand, kHandScene);
    const std::string cut = s_.File("cut.wrl");
    testfiles::Spit(cut, std::string(kHandScene).substr(0, 200));
    const auto open = [&](const std::string& path) {
        s_.dialogs.openPath = path;
        Menu(ktCmd::FileOpen);
        QApplication::processEvents();
    };
    // The note pane's text while it is shown; a hidden pane says nothing.
    const auto note = [&] {
        QLabel* pane = Frame().NotePane();
        return pane->isVisibleTo(&Frame()) ? pane->text().toStdString() : std::string();
    };
    const auto message = [&] { return Frame().MessagePane()->text().toStdString(); };

    open(part);
    ASSERT_EQ(ShellCount(), 1);
    EXPECT_EQ(note(), "読み飛ばしたノード ×3");
    Menu(ktCmd::FileNew);
    QApplication::processEvents();
    EXPECT_EQ(ShellCount(), 0);
    EXPECT_EQ(note(), "");

    open(part);
    EXPECT_EQ(note(), "読み飛ばしたノード ×3");
    open(hand);
    EXPECT_EQ(Frame().windowTitle(), Title("hand.wrl"));
    ASSERT_EQ(ShellCount(), 2);
    EXPECT_EQ(note(), "");
    // The view's own text is no note of a read: an Open with nothing to tell leaves it.
    cubewindow::TypeKey(View(), Qt::Key_1);
    const std::string own = message();
    ASSERT_FALSE(own.empty());
    open(hand);
    EXPECT_EQ(message(), own);
    EXPECT_EQ(note(), "");

    open(part);
    EXPECT_EQ(note(), "読み飛ばしたノード ×3");
    open(cut);
    ASSERT_EQ(s_.messages.shown.size(), 1u);
    EXPECT_EQ(Frame().windowTitle(), Title("part.wrl"));
    EXPECT_EQ(note(), "読み飛ばしたノード ×3");
}

// The view puts the prompt of its mode into the message pane at every pointer move, click
// and mode change; the note of the open file stays beside it, on the screen, until another
// file replaces it.
TEST_F(WrlWindow, TheNoteStaysWhileThePointerCrossesTheView) {
    const std::string part = s_.File("part.wrl");
    testfiles::Spit(part, kPartScene);
    ASSERT_TRUE(s_.Open(part));
    QApplication::processEvents();
    QLabel* note = Frame().NotePane();
    QLabel* message = Frame().MessagePane();
    const auto noteShown = [&] {
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), QString::fromUtf8("読み飛ばしたノード ×3"));
        EXPECT_EQ(note->visibleRegion().boundingRect(), note->rect()) << "the note is covered";
    };
    noteShown();

    // The pointer crosses the view from side to side, as it does on the way to the model.
    const QPoint left(5, View()->height() / 2);
    for (int step = 0; step <= 8; ++step) {
        QTest::mouseMove(View(), left + QPoint((View()->width() - 10) * step / 8, 0));
        QApplication::processEvents();
    }
    // A move without a button held goes through the X server's pointer and reaches the
    // view some time after the call, later still on a loaded machine: wait for its prompt.
    const QString selectPrompt =
        QString::fromUtf8(ktStatusMessage(View()->View().SelectCommand()->GetStatus()));
    static_cast<void>(QTest::qWaitFor([&] { return message->text() == selectPrompt; }));
    const QString prompt = message->text();
    EXPECT_EQ(prompt, selectPrompt);
    noteShown();
    // A click, another selection mode and a camera drag each put their prompt there.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, left);
    QApplication::processEvents();
    noteShown();
    Menu(ktCmd::SelectFace);
    QTest::mouseMove(View(), left + QPoint(20, 0));
    static_cast<void>(QTest::qWaitFor([&] { return message->text() != prompt; }));
    EXPECT_NE(message->text(), prompt);
    noteShown();
    QTest::mousePress(View(), Qt::RightButton, {}, left);
    for (int step = 1; step <= 3; ++step)
        QTest::mouseMove(View(), left + QPoint(0, 10 * step));
    QApplication::processEvents();
    EXPECT_EQ(message->text(),
              QString::fromUtf8(ktStatusMessage(View()->View().ViewCommand()->GetStatus())));
    noteShown();
    QTest::mouseRelease(View(), Qt::RightButton, {}, left + QPoint(0, 30));
    QApplication::processEvents();
    noteShown();
    Keep(Frame().grab().toImage(), "wrl-note-beside-prompt");

    // The next file takes the note away with it.
    const std::string hand = s_.File("hand.wrl");
    testfiles::Spit(hand, kHandScene);
    ASSERT_TRUE(s_.Open(hand));
    QApplication::processEvents();
    EXPECT_FALSE(note->isVisible());
    QTest::mouseMove(View(), left);
    QApplication::processEvents();
    EXPECT_FALSE(note->isVisible());
}

// The program's own box shows the detail as its informative text, as plain text.
TEST(WrlMessageBox, TheDetailIsTheInformativeText) {
    platform::QtMessageSink sink;
    QString text;
    QString informative;
    Qt::TextFormat format = Qt::AutoText;
    Qt::TextFormat informativeFormat = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        if (auto* box = dynamic_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            informative = box->informativeText();
            format = box->textFormat();
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
                informativeFormat = label->textFormat();
            box->close();
        }
    });
    sink.ShowDetailed(ktStatusMessage(16), "<b>Unknown Node Identifier</b> at 9",
                      platform::MessageIcon::Stop);
    EXPECT_EQ(text, QString::fromUtf8(ktStatusMessage(16)));
    EXPECT_EQ(informative, QString::fromUtf8("<b>Unknown Node Identifier</b> at 9"));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(informativeFormat, Qt::PlainText);
}

// What the screen shows of the view, as the X server holds it: no paint is forced, so a
// view that was never repainted shows what was there before.
QImage ScreenOf(QWidget* widget) {
    return widget->screen()->grabWindow(widget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A long read, as the user sees it: the open dialog goes from over the view, and while the
// file is read the window shows the wait cursor and the model it held before, repainted;
// once the read ends, the screen shows the model read without anything else asking for a
// paint.
TEST_F(WrlWindow, TheViewStaysPaintedThroughALongReadAndShowsTheModelAfterIt) {
    const std::string field = s_.File("field.wrl");
    testfiles::Spit(field, HeightField(40));
    ASSERT_TRUE(s_.Open(field));
    Menu(ktCmd::CameraFit);
    QTest::qWait(50);
    const QImage before = ScreenOf(View());
    ASSERT_GT(session::Classify(before, Back()).model, 0);

    struct DuringRead {
        bool called = false;
        bool waitCursor = false;
        QImage screen;
    } during;
    ktFormats().vrml97.read = [&](znModel* model, const char* path, const ktReadOptions& options,
                                  znArray<znShell*>& shells, znReadReport& report) {
        during.called = true;
        const QCursor* cursor = QApplication::overrideCursor();
        during.waitCursor = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
        during.screen = ScreenOf(View());
        return ktDefaultFormats().vrml97.read(model, path, options, shells, report);
    };
    // The same surface more coarsely: the same place on the screen, other lines.
    const std::string coarse = s_.File("coarse.wrl");
    testfiles::Spit(coarse, HeightField(20));
    s_.dialogs.openPath = coarse;
    s_.dialogs.beforeOpenReturns = [this] {
        QWidget cover;
        cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        cover.setAutoFillBackground(true);
        cover.setPalette(QPalette(Qt::black));
        cover.setGeometry(QRect(View()->mapToGlobal(QPoint(0, 0)), View()->size()));
        cover.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&cover));
        QApplication::processEvents();
    };
    Menu(ktCmd::FileOpen);
    ktFormats() = ktDefaultFormats();
    s_.dialogs.beforeOpenReturns = nullptr;
    ASSERT_TRUE(during.called);
    EXPECT_TRUE(during.waitCursor);
    Keep(during.screen, "wrl-during-read");
    EXPECT_EQ(during.screen, before) << "the view was not repainted before the read";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Only the event loop runs now.
    QTest::qWait(50);
    const QImage after = ScreenOf(View());
    Keep(after, "wrl-after-read");
    EXPECT_NE(after, before) << "the screen still shows the model before the read";
    const session::PixelCensus middle = session::Classify(
        after, Back(), cubewindow::Around(QPoint(after.width() / 2, after.height() / 2), 20));
    EXPECT_EQ(middle.background, 0) << "the view was left blank after the read";
}

}  // namespace

namespace {

// A VRML97 file as one gzip member under the names such files go by: the Open dialog
// offers them among VRML files, Open, a drop and the recent list bring the scene onto the
// screen with the name in the title, and Save As under such a name writes a file of the
// same form that opens again.
TEST_F(WrlWindow, GzipFilesOpenUnderTheirOwnNames) {
    const std::string plain = s_.File("hand.txt");
    testfiles::Spit(plain, kHandScene);
    const std::string wrlGz = s_.File("hand.wrl.gz");
    const std::string wrz = s_.File("hand.wrz");
    for (const std::string& packed : {wrlGz, wrz})
        ASSERT_EQ(znCompressor::CompressFile(plain.c_str(), packed.c_str()), 0);

    // Both squares drawn where the scene puts them, and what is drawn kept to look at.
    const auto expectShown = [&](const char* grabName) {
        ASSERT_EQ(ShellCount(), 2);
        Menu(ktCmd::CameraFit);
        const QImage shown = s_.GrabFrame();
        Keep(shown, grabName);
        ktScene& scene = View()->Scene();
        EXPECT_GT(session::Classify(shown, Back()).model, 0);
        for (const znVector& p : {znVector(-2, 1, 0), znVector(2, 1, 0)})
            EXPECT_EQ(session::Classify(shown, Back(),
                                        cubewindow::Around(cubewindow::At(scene, p), 3))
                          .background,
                      0);
    };

    s_.dialogs.openPath = wrlGz;
    Menu(ktCmd::FileOpen);
    const std::vector<std::string>& filters = s_.dialogs.lastFilters;
    EXPECT_NE(std::find(filters.begin(), filters.end(), "VRML ﾌｧｲﾙ (*.wrl *.wrl.gz *.wrz)"),
              filters.end());
    EXPECT_EQ(Frame().windowTitle(), Title("hand.wrl.gz"));
    expectShown("wrl-gz-opened");

    Menu(ktCmd::FileNew);
    ASSERT_EQ(ShellCount(), 0);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromUtf8(wrz.c_str()))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &drop);
    EXPECT_EQ(Frame().windowTitle(), Title("hand.wrz"));
    expectShown("wrz-dropped");

    // The recent list holds both; the older entry opens the ".wrl.gz" file again.
    Menu(ktCmd::FileNew);
    QAction* second = Frame().MenuAction(ktCmd::FileMru1 + 1);
    Frame().UpdateCommandUi();
    ASSERT_TRUE(second->isVisible());
    second->trigger();
    EXPECT_EQ(Frame().windowTitle(), Title("hand.wrl.gz"));
    expectShown("wrl-gz-recent");

    const std::string saved = s_.File("saved.wrz");
    s_.dialogs.savePath = saved;
    Menu(ktCmd::FileSaveAs);
    EXPECT_EQ(Frame().windowTitle(), Title("saved.wrz"));
    EXPECT_EQ(znCompressor::ReadHeader(saved.c_str()), 1);
    Menu(ktCmd::FileNew);
    s_.dialogs.openPath = saved;
    Menu(ktCmd::FileOpen);
    EXPECT_EQ(Frame().windowTitle(), Title("saved.wrz"));
    expectShown("wrz-saved-reopened");
    EXPECT_TRUE(s_.messages.shown.empty());
}

}  // namespace
