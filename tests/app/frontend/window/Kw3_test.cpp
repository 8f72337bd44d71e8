// KWF3 files in the real main window, as a new user meets them: a model saved with Save
// As under a ".kw3" name comes back with Open after New, in the title, in the model and
// on the screen; a file that cannot be read shows the failure box and leaves the model.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <string>

#include "CToolDlgs.h"
#include "CubeWindow.h"
#include "ExchangeDump.h"
#include "FileBytes.h"
#include "Kwf3ShellKit.h"
#include "ModelerSession.h"
#include "ktFileCommands.h"
#include "ktGlWidget.h"
#include "ktMenuTable.h"
#include "ktStatus.h"
#include "znModel.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

using cubewindow::Keep;
using session::ModelerSession;

int ShellCount() {
    return static_cast<int>(cmdkit::Shells(zn_World->CurrentModel()).size());
}

std::string Dump() {
    return exchange::Dump(*zn_World->CurrentModel(), exchange::SinglePrecision());
}

QString Title(const char* name) {
    return QString::fromUtf8(name) + QString::fromUtf8(" - Velmor Modeler");
}

// The square frame [1, 4] x [0, 3] with the hole [2, 3] x [1, 2], height 1, as a file.
std::string FrameDocument() {
    kw3kit::ShellText frame = kw3kit::HandFrame();
    for (znVector& p : frame.points)
        p = p + znVector(1, 0, 0);
    return kw3kit::DocumentText(kw3kit::ShellElement(frame, "Type=\"SS_POLYGON\""));
}

class Kw3Window : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(s_.Start(), 0); }
    CQortexFrm& Frame() { return s_.Frame(); }
    ktGlWidget* View() { return Frame().View(); }
    void Menu(int id) { cubewindow::ChooseMenu(Frame(), id); }
    QColor Back() { return cubewindow::Background(View()->Scene()); }

    // A box of side 1 from the primitive dialog, and the frame read into the model beside
    // it; the view fitted to both.
    void MakeBoxAndFrame() {
        Menu(ktCmd::Primitive);
        CPrimitiveDlg* dialog = View()->PrimitiveDlg();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->CreateButton(), Qt::LeftButton);
        dialog->close();
        ASSERT_EQ(ShellCount(), 1);
        // No command makes a face with a hole: the frame comes in from a file, read into
        // the model as the read command's insert mode does.
        const std::string frame = s_.File("frame.kw3");
        testfiles::Spit(frame, FrameDocument());
        ktMCmdReadModel read;
        read.Init();
        read.SetFileName(frame.c_str());
        read.SetInsertMode(1);
        ASSERT_EQ(read.Execute(), 0);
        s_.Doc().SetModifiedFlag(true);
        ASSERT_EQ(ShellCount(), 2);
        Menu(ktCmd::CameraFit);
    }

    ModelerSession s_;
};

TEST_F(Kw3Window, AModelSavedAsKw3OpensAgainAndABrokenFileLeavesIt) {
    MakeBoxAndFrame();
    const std::string made = Dump();
    const QImage shown = s_.GrabFrame();
    Keep(shown, "kw3-made");
    ASSERT_GT(session::Classify(shown, Back()).model, 2000);

    const std::string a = s_.File("a.kw3");
    s_.dialogs.savePath = a;
    Menu(ktCmd::FileSaveAs);
    EXPECT_EQ(Frame().windowTitle(), Title("a.kw3"));
    EXPECT_FALSE(s_.Doc().IsModified());
    EXPECT_EQ(testfiles::Slurp(a).substr(0, 2), "\x1F\x8B");

    Menu(ktCmd::FileNew);
    EXPECT_EQ(ShellCount(), 0);
    s_.dialogs.openPath = a;
    Menu(ktCmd::FileOpen);
    EXPECT_EQ(Frame().windowTitle(), Title("a.kw3"));
    EXPECT_EQ(ShellCount(), 2);
    EXPECT_EQ(Dump(), made);
    Menu(ktCmd::CameraFit);
    const QImage opened = s_.GrabFrame();
    Keep(opened, "kw3-opened");
    // The model read back shows where it stood: the box's top and the frame's front wall
    // are drawn, and about as many pixels as before (the fitted view may move a pixel).
    ktScene& scene = View()->Scene();
    for (const znVector& p : {znVector(0, 0, 1), znVector(2.5, 0, 0.5)})
        EXPECT_EQ(session::Classify(opened, Back(), cubewindow::Around(cubewindow::At(scene, p), 3))
                      .background,
                  0);
    const int before = session::Classify(shown, Back()).model;
    EXPECT_NEAR(session::Classify(opened, Back()).model, before, before / 50);
    EXPECT_TRUE(s_.messages.shown.empty());

    const std::string b = s_.File("b.kw3");
    testfiles::Spit(b, "<?xml version=\"1.0\"?>\n<KWF3><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0,");
    s_.dialogs.openPath = b;
    Menu(ktCmd::FileOpen);
    ASSERT_EQ(s_.messages.shown.size(), 1u);
    EXPECT_EQ(s_.messages.shown[0].text, ktStatusMessage(16));
    EXPECT_EQ(s_.messages.shown[0].icon, platform::MessageIcon::Stop);
    EXPECT_EQ(Frame().windowTitle(), Title("a.kw3"));
    EXPECT_EQ(Dump(), made);
    const QImage kept = s_.GrabFrame();
    Keep(kept, "kw3-kept");
    EXPECT_EQ(kept, opened);
}

}  // namespace
