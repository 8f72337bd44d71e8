// KWF3 files in the real main window, as a new user meets them: a model saved with Save
// As under a ".kw3" name comes back with Open after New, in the title, in the model and
// on the screen; a file that cannot be read shows the failure box and leaves the model.
// A box rounded with its factors comes back with them and rounds the same, and its
// rounded partner comes back as the Gregory shell it is, or, when its shell factor is in
// the one-value form, as the control mesh it rounds from.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "CToolDlgs.h"
#include "CubeWindow.h"
#include "ExchangeDump.h"
#include "FileBytes.h"
#include "GzipKit.h"
#include "Kwf3ShellKit.h"
#include "ModelerSession.h"
#include "ktFileCommands.h"
#include "ktGlWidget.h"
#include "ktMenuTable.h"
#include "ktStatus.h"
#include "znEdge.h"
#include "znFileKWF3Write.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znVertex.h"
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

    // A box of side 1 from the primitive dialog.
    void MakeBox() {
        Menu(ktCmd::Primitive);
        CPrimitiveDlg* dialog = View()->PrimitiveDlg();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->CreateButton(), Qt::LeftButton);
        dialog->close();
        ASSERT_EQ(ShellCount(), 1);
    }

    // Reads the file into the model as the read command's insert mode does.
    void Insert(const std::string& path) {
        ktMCmdReadModel read;
        read.Init();
        read.SetFileName(path.c_str());
        read.SetInsertMode(1);
        ASSERT_EQ(read.Execute(), 0);
    }

    // The box, and the frame read into the model beside it; the view fitted to both.
    void MakeBoxAndFrame() {
        MakeBox();
        // No command makes a face with a hole: the frame comes in from a file.
        const std::string frame = s_.File("frame.kw3");
        testfiles::Spit(frame, FrameDocument());
        Insert(frame);
        s_.Doc().SetModifiedFlag(true);
        ASSERT_EQ(ShellCount(), 2);
        Menu(ktCmd::CameraFit);
    }

    void Select(int mode, ktElemList elements) { cubewindow::SelectAs(Frame(), mode, elements); }
    void InStep(const std::function<void()>& work) { cubewindow::InRecordedStep(s_, work); }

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
    // Under it, what is wrong and where.
    EXPECT_EQ(s_.messages.shown[0].detail,
              "The XML cannot be read at line 2: input ended before all started tags were "
              "ended; last tag started is 'XYZ'");
    EXPECT_EQ(Frame().windowTitle(), Title("a.kw3"));
    EXPECT_EQ(Dump(), made);
    const QImage kept = s_.GrabFrame();
    Keep(kept, "kw3-kept");
    EXPECT_EQ(kept, opened);

    // A document that parses but names a point its shell does not have, and a VRML97
    // scene under a KWF3 name: each box says why.
    const std::string c = s_.File("c.kw3");
    testfiles::Spit(c, "<?xml version=\"1.0\"?>\n<KWF3>\n<Shell Type=\"SS_POLYGON\">\n"
                       "<XYZ>0 0 0, 1 0 0, 1 1 0</XYZ>\n<Faces>\n<Face ix=\"0 1 2\"/>\n"
                       "<Face ix=\"0 2 5\"/>\n</Faces>\n</Shell>\n</KWF3>\n");
    const std::string d = s_.File("d.kw3");
    testfiles::Spit(d, "#VRML V2.0 utf8\nGroup { }\n");
    const struct {
        std::string path;
        std::string detail;
    } refused[] = {
        {c, "Face element at line 7: index 5 names no point: the shell's XYZ list holds 3"},
        {d, "The file holds VRML text, not a KWF3 document (named .wrl, it opens as a VRML97 "
            "scene)"},
    };
    for (const auto& r : refused) {
        s_.messages.shown.clear();
        s_.dialogs.openPath = r.path;
        Menu(ktCmd::FileOpen);
        ASSERT_EQ(s_.messages.shown.size(), 1u);
        EXPECT_EQ(s_.messages.shown[0].text, ktStatusMessage(16));
        EXPECT_EQ(s_.messages.shown[0].detail, r.detail);
        EXPECT_EQ(Frame().windowTitle(), Title("a.kw3"));
        EXPECT_EQ(Dump(), made);
    }
}

// The lines of a dump that give vertex positions.
std::vector<std::string> VertexLines(const std::string& dump) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while ((at = dump.find("  vertex ", at)) != std::string::npos) {
        const std::size_t end = dump.find('\n', at);
        lines.push_back(dump.substr(at, end - at));
        at = end;
    }
    return lines;
}

TEST_F(Kw3Window, ABoxWithRoundFactorsComesBackAndRoundsTheSame) {
    MakeBox();
    znShell* box = zn_World->CurrentModel()->FirstShell();
    std::vector<znEdge*> edges;
    for (znEdge* e = box->EdgeRing(); e != nullptr; e = e->Next())
        edges.push_back(e);
    ASSERT_GE(edges.size(), 4u);

    // Edge factors from the rounding menu; vertex, half-edge and shell factors, which no
    // menu of the window sets, through the kernel.
    Select(ktCmd::SelectEdge, {edges[0], edges[1]});
    Menu(ktCmd::RoundSlight);
    Select(ktCmd::SelectEdge, {edges[2]});
    Menu(ktCmd::RoundNone);
    znSsOp& ops = *zn_World->SurfaceShapeOps();
    InStep([&] {
        ops.SetVertexRoundFactor(box->VertexRing()->Point(), 0.5);
        ops.SetHalfEdgeRoundFactor(edges[3]->Curve(), 1, znVector(0.25, 0.5, 0.25));
        ops.SetShellRoundFactor(box->SurfaceSet(), 0.5, 0);
    });
    const std::string made = Dump();
    for (const char* factor : {"E@RndFact=0.5", "E@RndFact=0\n", "H@RndFact=(0.25 0.5 0.25)",
                               "V@RndFact=0.5", "S@RndFact=0.5 0"})
        EXPECT_NE(made.find(factor), std::string::npos) << factor << "\n" << made;
    const std::string boxFile = s_.File("box.kw3");
    s_.dialogs.savePath = boxFile;
    Menu(ktCmd::FileSaveAs);

    // Rounded, the box is saved as its rounded partner: a Gregory shell with Bezier
    // edges; with the shell factor in the one-value form, as the control mesh the partner
    // rounds from.
    Select(ktCmd::SelectShell, {box});
    Menu(ktCmd::RoundShell);
    ASSERT_EQ(ShellCount(), 2);
    const std::string gregoryFile = s_.File("gregory.kw3");
    s_.dialogs.savePath = gregoryFile;
    Menu(ktCmd::FileSaveAs);
    const std::string gregory = gzipkit::InflatedFile(gregoryFile).value_or("");
    EXPECT_NE(gregory.find("Type=\"SS_GREGORY\""), std::string::npos) << gregory;
    EXPECT_NE(gregory.find("vec=\""), std::string::npos);
    InStep([&] {
        for (znShell* s : cmdkit::Shells(zn_World->CurrentModel()))
            ops.SetShellRoundFactor(s->SurfaceSet(), 0.5, 1);
    });
    const std::string zentracFile = s_.File("zentrac.kw3");
    s_.dialogs.savePath = zentracFile;
    Menu(ktCmd::FileSaveAs);
    const std::string zentrac = gzipkit::InflatedFile(zentracFile).value_or("");
    EXPECT_NE(zentrac.find("Type=\"SS_ZENTRAC\""), std::string::npos) << zentrac;
    EXPECT_EQ(zentrac.find("vec="), std::string::npos);

    // The box comes back with its factors, and rounds to the Gregory shell written.
    Menu(ktCmd::FileNew);
    s_.dialogs.openPath = boxFile;
    Menu(ktCmd::FileOpen);
    EXPECT_EQ(Frame().windowTitle(), Title("box.kw3"));
    EXPECT_EQ(Dump(), made);
    Insert(gregoryFile);
    znShell* read = nullptr;
    znShell* written = nullptr;
    for (znShell* s : cmdkit::Shells(zn_World->CurrentModel()))
        (s->Shape()->ShapeKind() == 0 ? read : written) = s;
    ASSERT_NE(read, nullptr);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->Shape()->ShapeKind(), 1);
    Select(ktCmd::SelectShell, {read});
    Menu(ktCmd::RoundShell);
    ASSERT_EQ(ShellCount(), 3);
    znShell* again = nullptr;
    for (znShell* s : cmdkit::Shells(zn_World->CurrentModel())) {
        if (s != read && s != written) again = s;
    }
    ASSERT_NE(again, nullptr);
    EXPECT_LE(exchange::GeometryDistance(*again, *written), 1e-6);
    EXPECT_GT(exchange::GeometryDistance(*read, *written), 0.01);

    // The partner saved in the one-value form comes back as the box it rounds from. The
    // rounding changed the model: New asks, and is told to go on without saving.
    s_.messages.answer = platform::SaveChoice::Discard;
    Menu(ktCmd::FileNew);
    s_.dialogs.openPath = zentracFile;
    Menu(ktCmd::FileOpen);
    ASSERT_EQ(ShellCount(), 1);
    znShell* control = zn_World->CurrentModel()->FirstShell();
    EXPECT_EQ(control->Shape()->ShapeKind(), 0);
    EXPECT_EQ(znFileKWF3Write::IsZentracShell(control), 1);
    EXPECT_EQ(VertexLines(Dump()), VertexLines(made));
    EXPECT_TRUE(s_.messages.shown.empty());
}

}  // namespace
