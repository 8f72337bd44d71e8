// The remeshing rows in the real main window, on an octahedron opened from the command
// line: an edge picked by a click collapses with Ctrl+D and from the menu, a picked edge
// between two triangles merges them into a quadrilateral (and one that cannot go is told
// and kept), the scale row runs on a clicked shell, and each row is greyed where the
// selection does not serve it.
#include <QAction>
#include <QApplication>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "CubeWindow.h"
#include "MeshProbe.h"
#include "ModelDump.h"
#include "RemeshMeshes.h"
#include "awMCmdQuadrilateral.h"
#include "ktMenuTable.h"
#include "znBox.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znModel.h"

namespace {

using namespace cubewindow;

class RemeshWindow : public CubeWindow {
  protected:
    RemeshWindow() { mesh_ = remeshkit::Octahedron(); }
    CQortexView& TheView() { return View()->View(); }
    znShell* Shell() { return cmdkit::Shells(zn_World->CurrentModel()).front(); }
    int Vertices() { return probe::VertexCount(Shell()); }
    // Whether the row is enabled in the menu as it opens now.
    bool Enabled(int id) {
        s_->Frame().UpdateCommandUi();
        QAction* item = s_->Frame().MenuAction(id);
        EXPECT_NE(item, nullptr) << id;
        return item != nullptr && item->isEnabled();
    }
    // Clicks the middle of the edge in edge mode; the edge it picked, if one.
    znEdge* PickEdge(const znVector& a, const znVector& b) {
        Click(At(Scene(), (a + b) / 2.0));
        const std::optional<ktElemList> picked = TheView().SelectCommand()->GetSelection();
        if (!picked || picked->size() != 1) return nullptr;
        return static_cast<znEdge*>(picked->front());
    }
    // The ends of the edge whose middle is nearest the eye, so that a click there picks it.
    std::pair<znVector, znVector> FrontEdge() {
        znVector eye;
        Scene().GetEyePoint(eye);
        std::pair<znVector, znVector> front;
        double nearest = -1.0;
        for (znEdge* e = Shell()->EdgeRing(); e != nullptr; e = e->Next()) {
            const znVector a = e->FirstHalfEdge()->Vertex()->Position();
            const znVector b = e->SecondHalfEdge()->Vertex()->Position();
            const double distance = ((a + b) / 2.0 - eye).Length();
            if (nearest < 0.0 || distance < nearest) {
                nearest = distance;
                front = {a, b};
            }
        }
        return front;
    }
};

TEST_F(RemeshWindow, AnEdgePickedCollapsesByCtrlDAndByTheMenu) {
    TypeKey(View(), Qt::Key_3);
    ASSERT_EQ(TheView().Mode(), CQortexView::kEdge);
    const struct {
        const char* label;
        bool key;
    } ways[] = {{"Ctrl+D", true}, {"the menu row", false}};
    int vertices = Vertices();
    for (const auto& way : ways) {
        SCOPED_TRACE(way.label);
        const QImage before = s_->GrabFrame();
        const auto [a, b] = FrontEdge();
        znEdge* edge = PickEdge(a, b);
        ASSERT_NE(edge, nullptr);
        ASSERT_TRUE(Enabled(ktCmd::EdgeCollapse));
        const int id = edge->Id();
        if (way.key)
            TypeKey(View(), Qt::Key_D, Qt::ControlModifier);
        else
            ChooseMenu(s_->Frame(), ktCmd::EdgeCollapse);
        EXPECT_TRUE(s_->messages.shown.empty());
        EXPECT_EQ(Vertices(), --vertices);
        EXPECT_EQ(zn_World->CurrentModel()->ElementTable()->Find(ZN_KIND_EDGE, id), nullptr);
        EXPECT_NE(probe::VertexAt(Shell(), (a + b) / 2.0), nullptr);
        EXPECT_EQ(TheView().SelectCommand()->Count(), 0);
        const QImage after = s_->GrabFrame();
        Keep(after, way.key ? "collapsed-by-key" : "collapsed-by-menu");
        EXPECT_NE(before, after);
    }
}

TEST_F(RemeshWindow, APickedEdgeMergesItsTrianglesAndUndoGivesTheModelBack) {
    const std::string start = topo::DumpModel(*zn_World->CurrentModel());
    TypeKey(View(), Qt::Key_3);
    const QImage before = s_->GrabFrame();
    const auto [a, b] = FrontEdge();
    znEdge* edge = PickEdge(a, b);
    ASSERT_NE(edge, nullptr);
    const int id = edge->Id();
    ASSERT_TRUE(Enabled(ktCmd::Quadrilateral));
    ChooseMenu(s_->Frame(), ktCmd::Quadrilateral);
    EXPECT_TRUE(s_->messages.shown.empty());
    EXPECT_EQ(zn_World->CurrentModel()->ElementTable()->Find(ZN_KIND_EDGE, id), nullptr);
    EXPECT_EQ(probe::LoopSizes(Shell()), (std::vector<int>{3, 3, 3, 3, 3, 3, 4}));
    EXPECT_EQ(TheView().SelectCommand()->Count(), 0);
    const QImage after = s_->GrabFrame();
    Keep(before, "quadrilateral-before");
    Keep(after, "quadrilateral-merged");
    EXPECT_NE(before, after);

    // The nearest edge now lies between the quadrilateral and a triangle: it is told, and
    // stays selected with the model as it was.
    const auto [c, d] = FrontEdge();
    znEdge* beside = PickEdge(c, d);
    ASSERT_NE(beside, nullptr);
    ASSERT_EQ(awMCmdQuadrilateral::WhyNotMerge(beside), awMCmdQuadrilateral::Refusal::kNotTriangles);
    const std::string merged = topo::DumpModel(*zn_World->CurrentModel());
    ChooseMenu(s_->Frame(), ktCmd::Quadrilateral);
    ASSERT_EQ(s_->messages.shown.size(), 1u);
    EXPECT_EQ(s_->messages.shown[0].text, "四角形化に失敗しました");
    s_->messages.shown.clear();
    EXPECT_EQ(topo::DumpModel(*zn_World->CurrentModel()), merged);
    EXPECT_EQ(TheView().SelectCommand()->Count(), 1);

    TypeKey(View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(topo::DumpModel(*zn_World->CurrentModel()), start);
    Keep(s_->GrabFrame(), "quadrilateral-undone");
}

TEST_F(RemeshWindow, TheScaleRowRunsOnAClickedShell) {
    TypeKey(View(), Qt::Key_1);
    EXPECT_FALSE(Enabled(ktCmd::ScaleOptimisation));
    const QImage before = s_->GrabFrame();
    Click(At(Scene(), znVector(0, 0, 0)));
    ASSERT_EQ(TheView().SelectCommand()->Count(), 1);
    ASSERT_TRUE(Enabled(ktCmd::ScaleOptimisation));
    ChooseMenu(s_->Frame(), ktCmd::ScaleOptimisation);
    EXPECT_TRUE(s_->messages.shown.empty());
    znBox box;
    Shell()->GetBox(box, 0);
    const znVector size = box.Max() - box.Min();
    EXPECT_NEAR(std::max({size[0], size[1], size[2]}), 1.0, 1e-12);
    EXPECT_EQ(TheView().SelectCommand()->Count(), 1);
    const QImage after = s_->GrabFrame();
    Keep(after, "scaled");
    EXPECT_NE(before, after);
}

// What each mode leaves enabled with something selected; the quadrilateral pass over the
// border has no handler and stays greyed in every mode.
TEST_F(RemeshWindow, RowsAreGreyedWhereTheSelectionDoesNotServeThem) {
    const struct {
        int key;
        bool collapse;
        bool scale;
        bool quadrilateral;
    } modes[] = {{Qt::Key_1, false, true, false},
                 {Qt::Key_2, false, false, false},
                 {Qt::Key_3, true, false, true},
                 {Qt::Key_4, false, false, false}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.key);
        TypeKey(View(), m.key);
        TheView().SelectCommand()->SelectAll();
        TheView().UpdateCommandStates();
        ASSERT_GT(TheView().SelectCommand()->Count(), 0);
        EXPECT_EQ(Enabled(ktCmd::EdgeCollapse), m.collapse);
        EXPECT_EQ(Enabled(ktCmd::ScaleOptimisation), m.scale);
        EXPECT_EQ(Enabled(ktCmd::Quadrilateral), m.quadrilateral);
        EXPECT_FALSE(Enabled(ktCmd::QuadrilateralBoundary));
    }
    // A key cannot run a greyed row: face mode, Ctrl+D does nothing.
    TypeKey(View(), Qt::Key_2);
    Click(At(Scene(), znVector(0, 0, 0)));
    const int vertices = Vertices();
    TypeKey(View(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Vertices(), vertices);
    EXPECT_TRUE(s_->messages.shown.empty());
}

}  // namespace
