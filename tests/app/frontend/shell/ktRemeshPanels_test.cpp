// The remeshing dialogs' handlers without a window, over the real view, its selection
// commands and a real world: what each button leaves in the fields, the buttons and the
// model, the message boxes it shows, and the queue that an undo or an edit leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CQortexDoc.h"
#include "CQortexView.h"
#include "CommandKit.h"
#include "CommandRegistry.h"
#include "FakeRoles.h"
#include "FileBytes.h"
#include "Invariants.h"
#include "ModelDump.h"
#include "RemeshMeshes.h"
#include "awMCmdQuadrilateral.h"
#include "hlDiagnostics.h"
#include "hlQemParams.h"
#include "ktMenuTable.h"
#include "ViewKit.h"
#include "ktRemeshPanels.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znHistory.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using At = hlAttrAccessor;
using roundtest::Moved;

class RemeshPanelsTest : public viewkit::ViewTest {
  protected:
    ktPanelRoles Roles() { return {messages_, fakes_.wait, window_}; }
    cmdkit::TempDir dir_;
    // The panel as the view opens it, on the mode's selection.
    template <class Panel>
    void Open(Panel& panel, int mode = CQortexView::kShell) {
        panel.Reset();
        panel.SetSelectCommand(view_->SelectCommandOf(mode));
        panel.SetScene(&view_->Scene(), &doc_);
    }
    std::vector<std::string> TakeShown() {
        std::vector<std::string> texts;
        for (const auto& m : messages_.shown) texts.push_back(m.text);
        messages_.shown.clear();
        return texts;
    }
    int Nodes() const { return cmdkit::NodeCount(Model()->History()); }
    // An edit of the model in a step of its own: the vertex moves a little.
    void Edit(znVertex* v) {
        InStep([&] {
            znPoint p = zn_World->PointLibrary()->MakePoint3(v->Position().GetX() * 1.01, v->Position().GetY(),
                                                             v->Position().GetZ(), 0.0);
            zn_World->Euler()->TiePoint(v, &p);
        });
    }

};

TEST_F(RemeshPanelsTest, ReductionInitializesAndReducesAsTheUserAsks) {
    znShell* sphere = Build(remeshkit::Icosphere(3));
    Select(CQortexView::kShell, {sphere});
    ktReductionPanel panel(Roles());
    Open(panel);
    // The selected shell's counts before anything is run.
    EXPECT_EQ(panel.fields, (ktReductionPanel::Fields{642, 642, 1280}));
    EXPECT_TRUE(panel.initializeEnabled);
    EXPECT_FALSE(panel.startEnabled);
    EXPECT_FALSE(panel.targetEnabled);

    panel.OnInitialize();
    EXPECT_TRUE(TakeShown().empty());
    EXPECT_EQ(panel.fields, (ktReductionPanel::Fields{642, 642, 1280}));
    EXPECT_FALSE(panel.initializeEnabled);
    EXPECT_TRUE(panel.startEnabled);
    EXPECT_TRUE(panel.targetEnabled);
    EXPECT_EQ(view_->SelectCommand()->Count(), 1);
    EXPECT_TRUE(doc_.IsModified());

    const struct {
        const char* action;
        int target;
        std::vector<std::string> messages;
        ktReductionPanel::Fields after;
        int steps;
        bool startAfter;
    } cases[] = {
        {"Start to 200", 200, {}, {200, 200, 396}, 1, true},
        {"Start with the target at the current count", 200, {}, {200, 200, 396}, 1, true},
        {"a target above the current count", 300, {"稜線数の入力ミスです"}, {200, 300, 396}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const std::string before = remeshkit::DumpWithoutParams();
        const int nodes = Nodes();
        const int waits = fakes_.wait.begun;
        panel.fields.targetVertices = c.target;
        panel.OnStart();
        EXPECT_EQ(TakeShown(), c.messages);
        EXPECT_EQ(panel.fields, c.after);
        EXPECT_EQ(remeshkit::CountsOf(sphere).vertices, c.after.currentVertices);
        EXPECT_EQ(Nodes(), nodes + c.steps);
        EXPECT_EQ(panel.startEnabled, c.startAfter);
        EXPECT_EQ(fakes_.wait.begun > waits, c.steps != 0);
        if (c.steps == 0) continue;
        // One undo gives the model back.
        const std::string after = remeshkit::DumpWithoutParams();
        zn_World->HistoryOps()->Undo(Model());
        EXPECT_EQ(remeshkit::DumpWithoutParams(), before);
        zn_World->HistoryOps()->Redo(Model());
        EXPECT_EQ(remeshkit::DumpWithoutParams(), after);
    }
}

TEST_F(RemeshPanelsTest, InitializeWithNothingSelectedReportsAndDoesNotReduce) {
    Build(remeshkit::Icosphere(1));
    ktReductionPanel reduction(Roles());
    ktRemodelingPanel remodeling(Roles());
    Open(reduction);
    Open(remodeling);
    const std::vector<std::string> messages = {"要素が選択されていません", "QEMの初期化に失敗しました"};
    reduction.OnInitialize();
    EXPECT_EQ(TakeShown(), messages);
    EXPECT_EQ(reduction.Reduction().LiveCount(), 0);
    EXPECT_TRUE(reduction.initializeEnabled);
    EXPECT_FALSE(reduction.startEnabled);
    remodeling.OnInitialize();
    EXPECT_EQ(TakeShown(), messages);
    EXPECT_FALSE(remodeling.fittingEnabled);
    EXPECT_FALSE(remodeling.quadrilateralEnabled);
    EXPECT_FALSE(doc_.IsModified());
}

// Fitting makes the least cost the threshold: 四角形化 in the QEM mode then stops at
// once. In the triangle-count mode every shell comes to at most the count.
TEST_F(RemeshPanelsTest, FittingThenQuadrilateralsByCostOrByCount) {
    znShell* sphere = Build(remeshkit::Icosphere(3));
    Select(CQortexView::kShell, {sphere});
    ktRemodelingPanel panel(Roles());
    Open(panel);
    EXPECT_TRUE(panel.qemMode);
    panel.OnInitialize();
    EXPECT_TRUE(TakeShown().empty());
    EXPECT_EQ(panel.fields.vertexPrev, 642);
    EXPECT_EQ(panel.fields.faceAfter, 1280);
    EXPECT_EQ(panel.fields.remainingTriangles, 1280);
    EXPECT_EQ(panel.fields.debugInfo, 1920);
    EXPECT_EQ(panel.fields.currentMinQem, panel.Reduction().TopKey());
    EXPECT_TRUE(panel.fittingEnabled);
    EXPECT_TRUE(panel.quadrilateralEnabled);

    panel.fields.vertexAfter = 300;
    panel.OnFitting();
    EXPECT_TRUE(TakeShown().empty());
    EXPECT_EQ(panel.fields.vertexPrev, 300);
    EXPECT_EQ(panel.fields.faceAfter, 596);
    EXPECT_EQ(panel.fields.remainingTriangles, 596);
    EXPECT_EQ(panel.countText, "596");
    EXPECT_TRUE(panel.focusQuadrilateral);
    EXPECT_GT(panel.fields.minQemThreshold, 0.0);
    EXPECT_EQ(panel.fields.minQemThreshold, panel.fields.currentMinQem);
    EXPECT_EQ(panel.fields.currentMinQem, panel.Reduction().TopKey());
    EXPECT_EQ(panel.fields.debugInfo, panel.Reduction().LiveCount());

    const int nodes = Nodes();
    const int live = panel.Reduction().LiveCount();
    panel.OnQuadrilateral();
    EXPECT_EQ(awMCmdQuadrilateral::CountTriangles(sphere), 596);
    EXPECT_EQ(panel.Reduction().LiveCount(), live);
    EXPECT_EQ(Nodes(), nodes + 1);

    panel.qemMode = false;
    panel.fields.remainingTriangles = 500;
    panel.fields.rightAngleThreshold = 2.0;
    panel.fields.acuteAngleThreshold = 2.0;
    panel.OnQuadrilateral();
    EXPECT_TRUE(TakeShown().empty());
    EXPECT_LE(awMCmdQuadrilateral::CountTriangles(sphere), 500);
    EXPECT_TRUE(panel.quadrilateralEnabled);
    EXPECT_EQ(panel.fields.minQemThreshold, panel.Reduction().TopKey());
}

TEST_F(RemeshPanelsTest, SettingMarksTheLastShellOrTheEdges) {
    znShell* first = Build(remeshkit::Octahedron());
    znShell* second = Build(Moved(remeshkit::Octahedron(), {5, 0, 0}));
    const At at;
    ktPrecisionPanel precision(Roles());
    Open(precision);
    EXPECT_EQ(precision.precisionValue, 0.0);
    // Nothing selected: nothing happens.
    precision.OnSet();
    Select(CQortexView::kShell, {first, second});
    precision.precisionValue = 2.5;
    precision.OnSet();
    EXPECT_FALSE(at.HasAttr(first, At::kSPrecision));
    EXPECT_EQ(at.GetRealAttr(second, At::kSPrecision), 2.5);

    ktCharInputPanel input(Roles());
    Open(input, CQortexView::kEdge);
    input.SetShellSelectCommand(view_->SelectCommandOf(CQortexView::kShell));
    EXPECT_EQ(input.qemValue, 1.0);
    input.qemValue = 3.0;
    input.mode = ktCharInputPanel::Mode::kRegionShell;
    input.OnSet();
    EXPECT_EQ(at.GetRealAttr(second, At::kSPrecision), 3.0);
    EXPECT_FALSE(at.HasAttr(first, At::kSPrecision));

    znEdge* a = first->EdgeRing();
    znEdge* b = a->Next();
    Select(CQortexView::kEdge, {a, b});
    input.qemValue = 4.0;
    input.mode = ktCharInputPanel::Mode::kPolyline;
    input.OnSet();
    EXPECT_EQ(at.GetRealAttr(a, At::kEPrecision), 4.0);
    EXPECT_EQ(at.GetRealAttr(b, At::kEPrecision), 4.0);
    EXPECT_FALSE(at.HasAttr(b->Next(), At::kEPrecision));
    // Neither mode: nothing.
    input.mode = ktCharInputPanel::Mode::kNone;
    input.qemValue = 5.0;
    input.OnSet();
    EXPECT_EQ(at.GetRealAttr(a, At::kEPrecision), 4.0);
    EXPECT_TRUE(TakeShown().empty());
    // None of this is a change of the document.
    EXPECT_FALSE(doc_.IsModified());
}

// The queue holds the edges of the model as Initialize found it: after an undo or an edit
// the buttons that use it stay off until Initialize builds it again.
TEST_F(RemeshPanelsTest, AnUndoOrAnEditAfterInitializeTurnsTheQueueButtonsOff) {
    znShell* sphere = Build(remeshkit::Icosphere(2));
    Edit(sphere->VertexRing());
    Select(CQortexView::kShell, {sphere});
    ktReductionPanel reduction(Roles());
    ktRemodelingPanel remodeling(Roles());
    Open(reduction);
    Open(remodeling);
    const struct {
        const char* change;
        std::function<void()> make;
    } cases[] = {
        {"an undo", [&] { ASSERT_TRUE(registry_.Run(ktCmd::EditUndo)); }},
        {"an edit", [&] { Edit(sphere->VertexRing()->Next()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        Select(CQortexView::kShell, {sphere});
        reduction.OnInitialize();
        remodeling.OnInitialize();
        ASSERT_TRUE(reduction.startEnabled);
        ASSERT_TRUE(remodeling.fittingEnabled);
        c.make();
        reduction.Refresh();
        remodeling.Refresh();
        EXPECT_FALSE(reduction.startEnabled);
        EXPECT_TRUE(reduction.initializeEnabled);
        EXPECT_FALSE(remodeling.fittingEnabled);
        EXPECT_FALSE(remodeling.quadrilateralEnabled);
        // A press that arrives all the same does nothing.
        const std::string before = remeshkit::DumpWithoutParams();
        const int nodes = Nodes();
        reduction.fields.targetVertices = 100;
        reduction.OnStart();
        remodeling.fields.vertexAfter = 100;
        remodeling.OnFitting();
        remodeling.OnQuadrilateral();
        EXPECT_EQ(remeshkit::DumpWithoutParams(), before);
        EXPECT_EQ(Nodes(), nodes);
        EXPECT_TRUE(TakeShown().empty());
        // Initialize again, and they serve.
        Select(CQortexView::kShell, {sphere});
        reduction.OnInitialize();
        remodeling.OnInitialize();
        EXPECT_TRUE(reduction.startEnabled);
        EXPECT_TRUE(remodeling.fittingEnabled);
        EXPECT_TRUE(remodeling.quadrilateralEnabled);
        reduction.fields.targetVertices = reduction.fields.currentVertices - 10;
        reduction.OnStart();
        EXPECT_EQ(remeshkit::CountsOf(sphere).vertices, reduction.fields.currentVertices);
        EXPECT_TRUE(TakeShown().empty());
    }
}

// A square of two triangles has every edge fixed: Fitting finds nothing to collapse. It
// is no failure: the step stands, the status text says where and why it stopped, and the
// empty queue shows zero.
TEST_F(RemeshPanelsTest, APassWithNothingLeftToCollapseStopsAndSaysWhy) {
    znShell* grid = Build(remeshkit::TriangleGrid(1, 1));
    Select(CQortexView::kShell, {grid});
    ktRemodelingPanel panel(Roles());
    Open(panel);
    std::ostringstream lines;
    const hlremesh::DiagnosticsRedirect redirect(lines);
    panel.OnInitialize();
    EXPECT_TRUE(TakeShown().empty());
    EXPECT_EQ(panel.fields.currentMinQem, hlEdgeHeap::kFixed);
    EXPECT_EQ(panel.fields.debugInfo, 5.0);
    const int nodes = Nodes();
    panel.fields.vertexAfter = panel.fields.vertexPrev - 1;
    panel.OnFitting();
    EXPECT_TRUE(TakeShown().empty());
    EXPECT_EQ(window_.status, "縮約できる辺が残っていないため、頂点数 4 で止まりました");
    EXPECT_EQ(Nodes(), nodes + 1);
    EXPECT_TRUE(panel.fittingEnabled);
    EXPECT_EQ(panel.fields.vertexPrev, 4);
    EXPECT_EQ(panel.fields.currentMinQem, 0.0);
    EXPECT_EQ(panel.fields.minQemThreshold, 0.0);
    EXPECT_EQ(panel.fields.debugInfo, 0.0);
    EXPECT_EQ(lines.str(), "Can't Find MinEdge !!\n");
}

// The text of a VRML97 file holding the mesh as one indexed face set, as other programs
// write height fields.
std::string VrmlText(const roundtest::Mesh& mesh) {
    std::ostringstream text;
    text << "#VRML V2.0 utf8\nShape {\n geometry IndexedFaceSet {\n  coord Coordinate { point [\n";
    for (const znVector& p : mesh.points) text << "   " << p[0] << ' ' << p[1] << ' ' << p[2] << ",\n";
    text << "  ] }\n  coordIndex [\n";
    for (const std::vector<int>& face : mesh.faces) {
        text << "  ";
        for (int i : face) text << ' ' << i;
        text << " -1\n";
    }
    text << "  ]\n }\n}\n";
    return text.str();
}

// A 40 x 40 height field with a hump, opened from a VRML97 file as the user opens it: the
// dialog shows its counts, holes not counted, before and after Initialize, and Start
// takes it to 1,200 and then to 400 vertices, each pass one step; Fitting goes to 800.
TEST_F(RemeshPanelsTest, AnOpenedHeightFieldReducesToAnyTarget) {
    const roundtest::Mesh mesh = remeshkit::HeightField(40);
    const std::string path = dir_.File("field.wrl");
    testfiles::Spit(path, VrmlText(mesh));
    ASSERT_TRUE(doc_.OnOpenDocument(path));
    const znArray<znShell*> shells = Model()->GetShells();
    ASSERT_EQ(shells.Size(), 1);
    znShell* field = shells[0];
    ASSERT_EQ(remeshkit::CountsOf(field).vertices, 1600);
    const auto shown = [&] {
        const remeshkit::Counts counts = remeshkit::CountsOf(field);
        // One face of the shell is the hole inside its border.
        return ktReductionPanel::Fields{counts.vertices, counts.vertices, counts.faces - 1};
    };
    Select(CQortexView::kShell, {field});
    ktReductionPanel panel(Roles());
    Open(panel);
    EXPECT_EQ(panel.fields, (ktReductionPanel::Fields{1600, 1600, 3042}));
    panel.OnInitialize();
    EXPECT_EQ(panel.fields, (ktReductionPanel::Fields{1600, 1600, 3042}));
    for (int target : {1200, 400}) {
        SCOPED_TRACE(target);
        const int nodes = Nodes();
        window_.status.clear();
        panel.fields.targetVertices = target;
        panel.OnStart();
        EXPECT_TRUE(TakeShown().empty());
        // It went all the way: no word of a stop.
        EXPECT_EQ(window_.status, "");
        EXPECT_EQ(panel.fields.currentVertices, target);
        EXPECT_EQ(panel.fields, shown());
        EXPECT_EQ(Nodes(), nodes + 1);
        EXPECT_TRUE(panel.startEnabled);
    }
    EXPECT_EQ(topo::CheckInvariants(*Model()), "");
    // No triangle folded over the hump.
    EXPECT_EQ(remeshkit::TrianglesFacingDown(field), 0);

    // Back to the field as it was opened, and the Remodeling dialog's Fitting.
    ASSERT_TRUE(registry_.Run(ktCmd::EditUndo));
    ASSERT_TRUE(registry_.Run(ktCmd::EditUndo));
    ASSERT_EQ(remeshkit::CountsOf(field).vertices, 1600);
    Select(CQortexView::kShell, {field});
    ktRemodelingPanel remodeling(Roles());
    Open(remodeling);
    EXPECT_EQ(remodeling.fields.vertexPrev, 1600);
    EXPECT_EQ(remodeling.fields.faceAfter, 3042);
    remodeling.OnInitialize();
    remodeling.fields.vertexAfter = 800;
    remodeling.OnFitting();
    EXPECT_TRUE(TakeShown().empty());
    EXPECT_EQ(remodeling.fields.vertexPrev, 800);
    EXPECT_EQ(remodeling.fields.faceAfter, shown().currentPolygons);
    EXPECT_EQ(remeshkit::CountsOf(field).vertices, 800);
}

// A pass that fails on the way is taken back whole; its queue went with it, so only
// Initialize goes on.
TEST_F(RemeshPanelsTest, AFailedPassIsTakenBackAndAsksForInitialize) {
    znShell* sphere = Build(remeshkit::Icosphere(2));
    Select(CQortexView::kShell, {sphere});
    ktReductionPanel panel(Roles());
    Open(panel);
    panel.OnInitialize();
    ASSERT_TRUE(panel.startEnabled);
    for (znVertex* v = sphere->VertexRing(); v != nullptr; v = v->Next()) v->RemoveAttr(At::kVType);
    const std::string before = topo::DumpModel(*Model());
    const int nodes = Nodes();
    panel.fields.targetVertices = 100;
    panel.OnStart();
    EXPECT_EQ(TakeShown(), (std::vector<std::string>{hlErrParam::kUndefined, "ポリゴンリダクションに失敗しました"}));
    // Exactly as before: no undo is needed.
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(Nodes(), nodes);
    EXPECT_EQ(panel.fields.currentVertices, 162);
    EXPECT_FALSE(panel.startEnabled);
    EXPECT_TRUE(panel.initializeEnabled);
    panel.OnInitialize();
    EXPECT_TRUE(TakeShown().empty());
    EXPECT_TRUE(panel.startEnabled);
}

}  // namespace
