// KWF version 1 files in the real main window, as a new user meets them: a box with
// round factors saved with Save As under a ".kwf" name comes back with Open after New,
// in one new group with its factors, and rounds to the Gregory shell that rounding it
// before the save gave, which the rounded box's own file brings back with its Bezier
// edges.
#include <gtest/gtest.h>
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
#include "ModelerSession.h"
#include "ktFileCommands.h"
#include "ktGlWidget.h"
#include "ktMenuTable.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znGroup.h"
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

std::vector<znShell*> Shells() {
    return cmdkit::Shells(zn_World->CurrentModel());
}

// The exchange picture of the current model without its groups.
std::string Dump() {
    const std::string dump = exchange::Dump(*zn_World->CurrentModel(), exchange::SinglePrecision());
    const std::size_t groups = dump.find("\ngroup");
    return groups == std::string::npos ? dump : dump.substr(0, groups + 1);
}

int GroupCount() {
    int n = 0;
    for (znGroup* g = zn_World->CurrentModel()->FirstGroup(); g != nullptr; g = g->Next())
        ++n;
    return n;
}

QString Title(const char* name) {
    return QString::fromUtf8(name) + QString::fromUtf8(" - Velmor Modeler");
}

class KwfWindow : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(s_.Start(), 0); }
    CQortexFrm& Frame() { return s_.Frame(); }
    ktGlWidget* View() { return Frame().View(); }
    void Menu(int id) { cubewindow::ChooseMenu(Frame(), id); }
    QColor Back() { return cubewindow::Background(View()->Scene()); }

    void Select(int mode, ktElemList elements) { cubewindow::SelectAs(Frame(), mode, elements); }
    void InStep(const std::function<void()>& work) { cubewindow::InRecordedStep(s_, work); }

    ModelerSession s_;
};

TEST_F(KwfWindow, ABoxWithRoundFactorsComesBackAndRoundsTheSame) {
    Menu(ktCmd::Primitive);
    CPrimitiveDlg* dialog = View()->PrimitiveDlg();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->CreateButton(), Qt::LeftButton);
    dialog->close();
    ASSERT_EQ(Shells().size(), 1u);
    znShell* box = Shells()[0];
    std::vector<znEdge*> edges;
    for (znEdge* e = box->EdgeRing(); e != nullptr; e = e->Next())
        edges.push_back(e);
    ASSERT_GE(edges.size(), 4u);

    // Edge factors from the rounding menu; vertex, half-edge and shell factors, which no
    // menu sets, through the kernel. The file keeps only that a shell factor is there.
    Select(ktCmd::SelectEdge, {edges[0], edges[1]});
    Menu(ktCmd::RoundSlight);
    znSsOp& ops = *zn_World->SurfaceShapeOps();
    InStep([&] {
        ops.SetVertexRoundFactor(box->VertexRing()->Point(), 0.5);
        ops.SetHalfEdgeRoundFactor(edges[3]->Curve(), 1, znVector(0.25, 0.5, 0.25));
        ops.SetShellRoundFactor(box->SurfaceSet(), 0.0, 1);
    });
    Menu(ktCmd::CameraFit);
    const std::string made = Dump();
    for (const char* factor : {"E@RndFact=", "H@RndFact=(0.25 0.5 0.25)", "V@RndFact=0.5",
                               "S@RndFact=0"})
        EXPECT_NE(made.find(factor), std::string::npos) << factor << "\n" << made;
    const QImage shown = s_.GrabFrame();
    Keep(shown, "kwf-made");

    const std::string c = s_.File("c.kwf");
    s_.dialogs.savePath = c;
    Menu(ktCmd::FileSaveAs);
    EXPECT_EQ(Frame().windowTitle(), Title("c.kwf"));
    EXPECT_FALSE(s_.Doc().IsModified());
    EXPECT_EQ(testfiles::Slurp(c).substr(0, 2), "\x1F\x8B");
    EXPECT_EQ(gzipkit::InflatedFile(c).value_or("").rfind("#VRML V2.0 utf8\n", 0), 0u);

    // Rounded before the save, and the rounded box saved too.
    Select(ktCmd::SelectShell, {box});
    Menu(ktCmd::RoundShell);
    ASSERT_EQ(Shells().size(), 2u);
    const std::string r = s_.File("r.kwf");
    s_.dialogs.savePath = r;
    Menu(ktCmd::FileSaveAs);
    EXPECT_NE(gzipkit::InflatedFile(r).value_or("").find("KWF_GREGORY"), std::string::npos);

    Menu(ktCmd::FileNew);
    EXPECT_EQ(Shells().size(), 0u);
    s_.dialogs.openPath = c;
    Menu(ktCmd::FileOpen);
    EXPECT_EQ(Frame().windowTitle(), Title("c.kwf"));
    ASSERT_EQ(Shells().size(), 1u);
    EXPECT_EQ(GroupCount(), 1);
    EXPECT_EQ(Dump(), made);
    EXPECT_TRUE(s_.messages.shown.empty());
    Menu(ktCmd::CameraFit);
    const QImage opened = s_.GrabFrame();
    Keep(opened, "kwf-opened");
    const int before = session::Classify(shown, Back()).model;
    EXPECT_NEAR(session::Classify(opened, Back()).model, before, before / 50);

    // The box read rounds to the Gregory shell of the rounded box's file.
    znShell* read = Shells()[0];
    ktMCmdReadModel insert;
    insert.Init();
    insert.SetFileName(r.c_str());
    insert.SetInsertMode(1);
    ASSERT_EQ(insert.Execute(), 0);
    znShell* written = nullptr;
    for (znShell* s : Shells()) {
        if (s->Shape()->ShapeKind() == 1) written = s;
    }
    ASSERT_NE(written, nullptr);
    int bezier = 0;
    for (znEdge* e = written->EdgeRing(); e != nullptr; e = e->Next())
        bezier += e->Curve() != nullptr && e->Curve()->DataClass() == 2 ? 1 : 0;
    EXPECT_GT(bezier, 0);
    Select(ktCmd::SelectShell, {read});
    Menu(ktCmd::RoundShell);
    znShell* again = nullptr;
    for (znShell* s : Shells()) {
        if (s->Shape()->ShapeKind() == 1 && s != written) again = s;
    }
    ASSERT_NE(again, nullptr);
    EXPECT_LE(exchange::GeometryDistance(*again, *written), 1e-5);
    EXPECT_GT(exchange::GeometryDistance(*read, *written), 0.01);
    Keep(s_.GrabFrame(), "kwf-rounded");
}

}  // namespace
