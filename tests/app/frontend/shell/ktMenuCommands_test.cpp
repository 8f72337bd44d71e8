// The menu commands without a window: the registry the menus are built from, with the
// real view and commands over a cube in a real world; separating along edges, the
// hidden keys, and which of them leave the document modified.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>
#include <string>

#include "CQortexDoc.h"
#include "CQortexView.h"
#include "CommandKit.h"
#include "CommandRegistry.h"
#include "FakeRoles.h"
#include "ModelDump.h"
#include "RecentFiles.h"
#include "RemeshMeshes.h"
#include "ktMenuTable.h"
#include "ktRoundCommands.h"
#include "ktTablet.h"
#include "ViewKit.h"
#include "znBox.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znGroup.h"
#include "znGrpOp.h"
#include "znHstOp.h"
#include "znMatrix.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znLoop.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// The half-edges of the face's outer loop, in order.
std::vector<znHalfEdge*> Corners(const znFace* face) {
    std::vector<znHalfEdge*> corners;
    znHalfEdge* first = face->OuterLoop()->FirstHalfEdge();
    znHalfEdge* h = first;
    do {
        corners.push_back(h);
        h = h->Next();
    } while (h != first);
    return corners;
}

bool AllAtZ(const znFace* face, double z) {
    for (const znHalfEdge* h : Corners(face)) {
        if (h->Vertex()->Position().GetZ() != z) return false;
    }
    return true;
}

// The edges round the face.
ktElemList EdgesOf(const znFace* face) {
    ktElemList edges;
    for (znHalfEdge* h : Corners(face)) edges.push_back(h->Edge());
    return edges;
}

// A pen stroke as the conversion leaves it: points on the face, a little inside two of
// its corners.
std::vector<TabletPoint> StrokeOver(const znFace* face) {
    const std::vector<znHalfEdge*> corners = Corners(face);
    const znVector centre =
        (corners[0]->Vertex()->Position() + corners[2]->Vertex()->Position()) * 0.5;
    std::vector<TabletPoint> points;
    for (const znHalfEdge* h : {corners[0], corners[1]}) {
        const znVector p = h->Vertex()->Position() + (centre - h->Vertex()->Position()) * 0.2;
        points.push_back({p.GetX(), p.GetY(), p.GetZ(), 512, face->Id()});
    }
    return points;
}

class MenuCommandsTest : public viewkit::ViewTest {
  protected:
    platform::CommandUi State(int id) const { return registry_.State(id); }
    void Type(const std::string& keys) {
        for (char c : keys) view_->OnKeyDown(c);
    }
    void Unlock() {
        Type(CQortexView::kUnlockKeys);
        ASSERT_EQ(view_->UnlockProgress(), CQortexView::kUnlocked);
        messages_.shown.clear();
    }
    std::string Dump() const { return topo::DumpModel(*Model()); }
    void Undo() { ASSERT_TRUE(registry_.Run(ktCmd::EditUndo)); }
};

TEST_F(MenuCommandsTest, EveryRowOfTheViewsPopupsHasAnEntry) {
    // The File rows, the bar toggles, About and the dialogs are the frame's.
    const std::set<int> frameRows = {ktCmd::FileNew,    ktCmd::FileOpen,          ktCmd::FileSave,
                                     ktCmd::FileSaveAs, ktCmd::FileMru1,          ktCmd::AppExit,
                                     ktCmd::ViewToolBar, ktCmd::ViewOperationBar, ktCmd::ViewStatusBar,
                                     ktCmd::AppAbout,   ktCmd::DisplaySettings,   ktCmd::ViewpointSettings,
                                     ktCmd::Primitive,  ktCmd::DivideEdge,        ktCmd::OperationHelp,
                                     ktCmd::Reduction,  ktCmd::SetPrecision,      ktCmd::CharacterInput,
                                     ktCmd::Remodel};
    std::set<int> seen;
    for (const ktMenuRow& row : ktMenuRows()) {
        if (row.id == 0) continue;
        EXPECT_TRUE(seen.insert(row.id).second) << row.id;
        if (frameRows.count(row.id) == 0) {
            EXPECT_TRUE(registry_.Has(row.id)) << row.id;
        }
    }
}

TEST_F(MenuCommandsTest, InitialChecksAndGreying) {
    struct Case {
        int id;
        bool checked;
    };
    const Case checks[] = {{ktCmd::Wireframe, true},    {ktCmd::Shading, true},       {ktCmd::HiddenLine, true},
                           {ktCmd::SmoothShading, false}, {ktCmd::SelectShell, true}, {ktCmd::SelectFace, false},
                           {ktCmd::CameraRotate, true},  {ktCmd::CameraZoom, false},  {ktCmd::LeftClick, true},
                           {ktCmd::ToolMove, false}};
    for (const Case& c : checks) EXPECT_EQ(State(c.id).checked, c.checked) << c.id;
    EXPECT_EQ(view_->Flags().vertexDisplay, 1);

    EXPECT_TRUE(State(ktCmd::HiddenLine).enabled);
    ASSERT_TRUE(registry_.Run(ktCmd::Wireframe));
    EXPECT_EQ(view_->Flags().vertexDisplay, 0);
    EXPECT_FALSE(State(ktCmd::HiddenLine).enabled);
    EXPECT_FALSE(registry_.Run(ktCmd::HiddenLine));
    EXPECT_TRUE(State(ktCmd::SmoothShading).enabled);
    ASSERT_TRUE(registry_.Run(ktCmd::Shading));
    EXPECT_FALSE(State(ktCmd::SmoothShading).enabled);
    ASSERT_TRUE(registry_.Run(ktCmd::Wireframe));
    EXPECT_EQ(view_->Flags().vertexDisplay, 1);
    EXPECT_TRUE(State(ktCmd::HiddenLine).enabled);
}

TEST_F(MenuCommandsTest, SceneOptionsFollowHiddenLineAndSmoothShading) {
    const int hidden = view_->Scene().GetOption(4);
    const int smooth = view_->Scene().GetOption(2);
    ASSERT_TRUE(registry_.Run(ktCmd::HiddenLine));
    ASSERT_TRUE(registry_.Run(ktCmd::SmoothShading));
    EXPECT_NE(view_->Scene().GetOption(4) != 0, hidden != 0);
    EXPECT_NE(view_->Scene().GetOption(2) != 0, smooth != 0);
    EXPECT_FALSE(State(ktCmd::HiddenLine).checked);
    EXPECT_TRUE(State(ktCmd::SmoothShading).checked);
}

TEST_F(MenuCommandsTest, RowsWithoutHandlersStayDisabledWhateverTheSelection) {
    znShell* cube = Build(roundtest::Cube());
    const int ids[] = {ktCmd::QuadrilateralBoundary, ktCmd::TabletPoints, ktCmd::EdgesRecall};
    for (int mode : {CQortexView::kShell, CQortexView::kEdge}) {
        if (mode == CQortexView::kShell)
            Select(mode, {cube});
        else
            Select(mode, {cube->EdgeRing()});
        for (int id : ids) EXPECT_FALSE(State(id).enabled) << id << " in mode " << mode;
    }
}

// Keys can fire on a state the menus have not caught up with; the registry asks again.
TEST_F(MenuCommandsTest, DisabledCommandsDoNotRunAndLeaveTheModelAlone) {
    znShell* cube = Build(roundtest::Cube());
    const std::string before = Dump();
    EXPECT_FALSE(registry_.Run(ktCmd::EditClear));
    EXPECT_FALSE(registry_.Run(ktCmd::EditPaste));
    Select(CQortexView::kVertex, {cube->VertexRing()});
    EXPECT_FALSE(registry_.Run(ktCmd::ConnectVertices));
    // A stale flag: the selection went without the states being recomputed.
    Select(CQortexView::kShell, {cube});
    view_->SelectCommand()->Clear();
    view_->Flags().states.deleteSelection = 0;
    EXPECT_FALSE(registry_.Run(ktCmd::EditClear));
    EXPECT_EQ(Dump(), before);
    EXPECT_TRUE(messages_.shown.empty());
}

// Edge collapse in edge selection, scale optimisation in shell selection; a refusal is
// told and changes nothing.
TEST_F(MenuCommandsTest, RemeshingRowsRunInTheirModes) {
    znShell* cube = Build(roundtest::Cube());
    znShell* octa = Build(roundtest::Moved(remeshkit::Octahedron(), {4, 0, 0}));
    Select(CQortexView::kFace, {octa->FaceRing()});
    EXPECT_FALSE(State(ktCmd::EdgeCollapse).enabled);
    EXPECT_FALSE(State(ktCmd::ScaleOptimisation).enabled);

    Select(CQortexView::kEdge, {cube->EdgeRing()});
    ASSERT_TRUE(State(ktCmd::EdgeCollapse).enabled);
    EXPECT_FALSE(State(ktCmd::ScaleOptimisation).enabled);
    const std::string before = Dump();
    ASSERT_TRUE(registry_.Run(ktCmd::EdgeCollapse));
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].text, "EdgeCollapseに失敗しました");
    EXPECT_EQ(Dump(), before);
    EXPECT_FALSE(doc_.IsModified());
    messages_.shown.clear();

    Select(CQortexView::kEdge, {octa->EdgeRing()});
    ASSERT_TRUE(registry_.Run(ktCmd::EdgeCollapse));
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_EQ(remeshkit::CountsOf(octa), (remeshkit::Counts{5, 9, 6}));
    EXPECT_FALSE(view_->SelectCommand()->GetSelection().has_value());
    EXPECT_FALSE(State(ktCmd::EdgeCollapse).enabled);
    EXPECT_TRUE(doc_.IsModified());

    Select(CQortexView::kShell, {octa});
    EXPECT_FALSE(State(ktCmd::EdgeCollapse).enabled);
    ASSERT_TRUE(State(ktCmd::ScaleOptimisation).enabled);
    ASSERT_TRUE(registry_.Run(ktCmd::ScaleOptimisation));
    EXPECT_TRUE(messages_.shown.empty());
    znBox box;
    octa->GetBox(box, 0);
    const znVector size = box.Max() - box.Min();
    EXPECT_NEAR(std::max({size[0], size[1], size[2]}), 1.0, 1e-12);
    EXPECT_EQ(view_->SelectCommand()->GetSelection(), std::optional<ktElemList>(ktElemList{octa}));
    Undo();
    Undo();
    EXPECT_EQ(Dump(), before);
}

TEST_F(MenuCommandsTest, RoundUndoRedoThroughTheRegistry) {
    znShell* cube = Build(roundtest::Cube());
    EXPECT_FALSE(State(ktCmd::EditUndo).enabled);
    Select(CQortexView::kShell, {cube});
    ASSERT_TRUE(State(ktCmd::RoundShell).enabled);
    const std::string polygon = Dump();
    ASSERT_TRUE(registry_.Run(ktCmd::RoundShell));
    const std::string rounded = Dump();
    EXPECT_EQ(cmdkit::Shells(Model()).size(), 2u);
    EXPECT_TRUE(State(ktCmd::EditUndo).enabled);
    Undo();
    EXPECT_EQ(Dump(), polygon);
    // Undo clears the selection.
    EXPECT_FALSE(view_->SelectCommand()->GetSelection().has_value());
    EXPECT_FALSE(State(ktCmd::RoundShell).enabled);
    ASSERT_TRUE(registry_.Run(ktCmd::EditRedo));
    EXPECT_EQ(Dump(), rounded);
}

TEST_F(MenuCommandsTest, FrameCommandsSetTheDeleteFrameFlagThemselves) {
    znShell* cube = Build(roundtest::Cube());
    Select(CQortexView::kFace, {cube->FaceRing()});
    ASSERT_TRUE(State(ktCmd::CreateFrame).enabled);
    EXPECT_FALSE(State(ktCmd::DeleteFrame).enabled);
    ASSERT_TRUE(registry_.Run(ktCmd::CreateFrame));
    EXPECT_TRUE(State(ktCmd::DeleteFrame).enabled);
    ASSERT_TRUE(registry_.Run(ktCmd::DeleteFrame));
    EXPECT_FALSE(State(ktCmd::DeleteFrame).enabled);
}

TEST_F(MenuCommandsTest, SeparateShellCutsTheTopFaceOffAlongItsEdges) {
    znShell* cube = Build(roundtest::Cube());
    znFace* top = nullptr;
    for (znFace* f = cube->FaceRing(); f != nullptr; f = f->Next()) {
        if (AllAtZ(f, 1.0)) top = f;
    }
    ASSERT_NE(top, nullptr);
    ktElemList edges;
    for (znHalfEdge* h : Corners(top)) edges.push_back(h->Edge());
    const std::string before = Dump();

    Select(CQortexView::kShell, {cube});
    EXPECT_FALSE(State(ktCmd::SeparateShell).enabled);
    Select(CQortexView::kEdge, edges);
    ASSERT_TRUE(State(ktCmd::SeparateShell).enabled);
    ASSERT_TRUE(registry_.Run(ktCmd::SeparateShell));
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_EQ(topo::CheckStructure(*Model()), "");
    EXPECT_FALSE(view_->SelectCommand()->GetSelection().has_value());

    // The top face leaves in a shell of its own that meets no side; the box keeps a face
    // where the top was.
    const auto shells = cmdkit::Shells(Model());
    ASSERT_EQ(shells.size(), 2u);
    int tops = 0;
    for (znShell* s : shells) {
        bool allTop = true;
        for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
            EXPECT_GT(Corners(f).size(), 2u) << "face " << f->Id();
            allTop = allTop && AllAtZ(f, 1.0);
        }
        if (!allTop) continue;
        ++tops;
        for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
            for (znHalfEdge* h : Corners(f)) {
                const znHalfEdge* mate = h->Mate();
                if (mate != nullptr && mate->Loop() != nullptr) {
                    EXPECT_EQ(mate->Loop()->Face()->Shell(), s);
                }
            }
        }
    }
    EXPECT_EQ(tops, 1);
    Undo();
    EXPECT_EQ(Dump(), before);
}

TEST_F(MenuCommandsTest, SeparateShellOutsideEdgeSelectionDoesNothing) {
    znShell* cube = Build(roundtest::Cube());
    const std::string before = Dump();
    Select(CQortexView::kFace, {cube->FaceRing()});
    view_->OnSeparateShell();
    EXPECT_EQ(Dump(), before);
}

// ---- the hidden keys ----------------------------------------------------------------------

TEST_F(MenuCommandsTest, TheSequenceUnlocksOnceAndAnyOtherKeyStartsOver) {
    struct Case {
        const char* keys;
        int progress;
    };
    const Case cases[] = {{"MIB", 3}, {"MIBX", 0}, {"MIMIBE", 0}, {"OLEBIM", 1}};
    for (const Case& c : cases) {
        view_->OnKeyDown(CQortexView::kKeyShift);
        Type(c.keys);
        EXPECT_EQ(view_->UnlockProgress(), c.progress) << c.keys;
    }
    view_->OnKeyDown(CQortexView::kKeyShift);
    Type("MIBE");
    view_->OnKeyDown(CQortexView::kKeyShift);
    Type("LO");
    EXPECT_EQ(view_->UnlockProgress(), 0);
    EXPECT_TRUE(messages_.shown.empty());

    Type("MIBELO");
    EXPECT_EQ(view_->UnlockProgress(), CQortexView::kUnlocked);
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].text.rfind("以下の機能が有効になりました\n・SPACE & [1234]\n", 0), 0u);
    Type("XMIBELO");
    EXPECT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(view_->UnlockProgress(), CQortexView::kUnlocked);
}

TEST_F(MenuCommandsTest, SpaceWithADigitFitsEveryPolygonShellIntoTheCube) {
    roundtest::Mesh box = roundtest::Cube();
    // (0, 0, 1) to (4, 2, 3).
    for (znVector& p : box.points) p = znVector((p.GetX() + 1) * 2, p.GetY() + 1, p.GetZ() + 2);
    znShell* shell = Build(box);
    Unlock();
    const std::string before = Dump();
    // Without SPACE the digit does nothing.
    view_->OnKeyDown('2');
    EXPECT_EQ(Dump(), before);

    keys_.Press(platform::KeyState::Space, false);
    view_->OnKeyDown('2');
    znBox fitted;
    shell->GetBox(fitted, 0);
    const znVector lo(-1, -0.5, 0), hi(1, 0.5, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(fitted.Min()[i], lo[i], 1e-12) << i;
        EXPECT_NEAR(fitted.Max()[i], hi[i], 1e-12) << i;
    }
    EXPECT_EQ(view_->Scene().GetRedrawPending(), 1);
    Undo();
    EXPECT_EQ(Dump(), before);
}

TEST_F(MenuCommandsTest, SpaceWithADigitFitsAPlacedShellWhereItIsSeen) {
    // A cube in a group that turns it a quarter round z, doubles it and moves it away: it
    // is seen from (8, 3, 3) to (12, 7, 7), and fitted as it is seen.
    znShell* shell = Build(roundtest::Cube());
    znMatrix place;
    place.Rotate(znVector(0, 0, 1), 1.5707963267948966);
    place.Scale(2.0);
    place.Translate(znVector(10, 5, 5));
    zn_World->HistoryOps()->Open(Model(), 0);
    znGroup* group = zn_World->GroupOps()->CreateGroup();
    zn_World->GroupOps()->TransformGroup(group, place);
    zn_World->GroupOps()->AddShell(group, shell);
    zn_World->HistoryOps()->Close(Model());
    Unlock();
    keys_.Press(platform::KeyState::Space, false);
    view_->OnKeyDown('2');
    znVector lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        const znVector seen = v->Position() * place;
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], seen[i]);
            hi[i] = std::max(hi[i], seen[i]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lo[i], i < 2 ? -1.0 : 0.0, 1e-9) << i;
        EXPECT_NEAR(hi[i], i < 2 ? 1.0 : 2.0, 1e-9) << i;
    }
}

TEST_F(MenuCommandsTest, ABoxOfNoExtentIsLeftAsItIs) {
    Build(roundtest::Cube());
    const std::string before = Dump();
    ktElemList none;
    view_->FitShellsToBox(&none, 2.0);
    EXPECT_EQ(Dump(), before);
}

TEST_F(MenuCommandsTest, SpaceWithYMirrorsCopiesOfTheSelectedShellsAboutTheWorldPlane) {
    roundtest::Mesh cube = roundtest::Cube();
    for (znVector& p : cube.points) p = znVector(p.GetX(), p.GetY() + 3, p.GetZ());
    znShell* shell = Build(cube);
    Unlock();
    Select(CQortexView::kShell, {shell});
    const std::string before = Dump();
    keys_.Press(platform::KeyState::Space, false);
    view_->OnKeyDown('Y');
    const auto shells = cmdkit::Shells(Model());
    ASSERT_EQ(shells.size(), 2u);
    znBox box;
    (shells[0] == shell ? shells[1] : shells[0])->GetBox(box, 0);
    EXPECT_NEAR(box.Min().GetY(), -4, 1e-12);
    EXPECT_NEAR(box.Max().GetY(), -2, 1e-12);
    EXPECT_EQ(topo::CheckStructure(*Model()), "");
    // The selection stays.
    EXPECT_EQ(view_->SelectCommand()->GetSelection().value_or(ktElemList{}), ktElemList{shell});
    Undo();
    EXPECT_EQ(Dump(), before);
}

TEST_F(MenuCommandsTest, MirroredCopiesOfARoundedShellClaimNoPartner) {
    znShell* polygon = RoundedCube();
    Unlock();
    Select(CQortexView::kShell, {polygon});
    keys_.Press(platform::KeyState::Space, false);
    view_->OnKeyDown('Z');
    const auto shells = cmdkit::Shells(Model());
    ASSERT_EQ(shells.size(), 3u);
    int unpaired = 0;
    for (znShell* s : shells) unpaired += cmdkit::PairOf(s).empty() ? 1 : 0;
    EXPECT_EQ(unpaired, 1);
}

TEST_F(MenuCommandsTest, SpaceWithXInFaceModeMakesNoCopiesButRedraws) {
    znShell* shell = Build(roundtest::Cube());
    Unlock();
    Select(CQortexView::kFace, {shell->FaceRing()});
    const std::string before = Dump();
    const int invalidated = window_.invalidated;
    view_->Scene().RequestRedraw(0, 1);
    keys_.Press(platform::KeyState::Space, false);
    view_->OnKeyDown('X');
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(view_->Scene().GetRedrawPending(), 1);
    EXPECT_GT(window_.invalidated, invalidated);
}

// ---- what the document knows it changed -------------------------------------------------

// Whatever reaches the model from a menu, an accelerator or a hidden key leaves the
// document modified when it changed the model, whether a command, a stroke tool or a bare
// kernel step did it, so that Exit, New and Open ask before the change is dropped. A
// run that only selects, or that changes nothing, leaves it as it was.
TEST_F(MenuCommandsTest, WhatChangesTheModelMarksTheDocumentAndWhatOnlySelectsDoesNot) {
    const auto space = [this](int key) {
        keys_.Press(platform::KeyState::Space, false);
        view_->OnKeyDown(key);
        keys_.Clear();
    };
    const auto stroke = [this](znShell* cube) {
        view_->Tablet().ClearStrokes();
        view_->Tablet().AddStroke(StrokeOver(cmdkit::TopFace(cube)));
        Select(CQortexView::kEdge, {});
    };
    const auto run = [this](int id) { EXPECT_TRUE(registry_.Run(id)) << id; };
    const struct {
        const char* label;
        // Selects and sets up on a cube of its own; whatever it does is not counted.
        std::function<void(znShell*)> prepare;
        std::function<void()> act;
        bool modified;
    } cases[] = {
        {"Separate Shell along the top face's edges",
         [&](znShell* cube) { Select(CQortexView::kEdge, EdgesOf(cmdkit::TopFace(cube))); },
         [&] { run(ktCmd::SeparateShell); }, true},
        {"SPACE with a digit fits the shapes", [](znShell*) {}, [&] { space('3'); }, true},
        {"SPACE with X mirrors the selected shell",
         [&](znShell* cube) { Select(CQortexView::kShell, {cube}); }, [&] { space('X'); }, true},
        {"SPACE with Z outside shell selection",
         [&](znShell* cube) { Select(CQortexView::kFace, {cube->FaceRing()}); }, [&] { space('Z'); }, false},
        {"DivLine pulling the corners onto the stroke", stroke, [&] { run(ktCmd::TabletDivLine); }, true},
        {"DivLine (MED) splitting the face under the stroke", stroke, [&] { run(ktCmd::TabletDivLineMed); },
         true},
        {"GetPolyLine, selecting the path only", stroke, [&] { run(ktCmd::TabletPolyLine); }, false},
        {"GetPolyLine over a rounded shell", [&](znShell*) { stroke(RoundedCube()); },
         [&] { run(ktCmd::TabletPolyLine); }, false},
        {"Get Connected Edge", [&](znShell* cube) { Select(CQortexView::kEdge, {cube->EdgeRing()}); },
         [&] { run(ktCmd::ConnectedEdge); }, false},
        {"Select All", [](znShell*) {}, [&] { run(ktCmd::SelectAll); }, false},
        {"rounding through its command", [&](znShell* cube) { Select(CQortexView::kShell, {cube}); },
         [&] { run(ktCmd::RoundShell); }, true},
        {"Undo of a rounding",
         [&](znShell* cube) {
             Select(CQortexView::kShell, {cube});
             run(ktCmd::RoundShell);
         },
         [&] { run(ktCmd::EditUndo); }, true},
    };
    Unlock();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        znShell* cube = Build(roundtest::Cube());
        c.prepare(cube);
        doc_.SetModifiedFlag(false);
        const std::string before = Dump();
        c.act();
        EXPECT_TRUE(messages_.shown.empty()) << messages_.shown.front().text;
        EXPECT_EQ(topo::CheckStructure(*Model()), "");
        // The case changes the model exactly when it says so.
        EXPECT_EQ(Dump() != before, c.modified);
        EXPECT_EQ(doc_.IsModified(), c.modified);
        messages_.shown.clear();
    }
}

// The shape functions have no command to guard them: a kernel refusal takes their step
// back and is reported.
TEST_F(MenuCommandsTest, AKernelRefusalInABoxFitCancelsItsStep) {
    roundtest::Mesh box = roundtest::Cube();
    for (znVector& p : box.points) p = znVector(p.GetX() + 5, p.GetY(), p.GetZ());
    znShell* shell = Build(box);
    const std::string before = Dump();
    const int nodes = cmdkit::NodeCount(Model()->History());
    // The move goes through; the kernel then refuses a scale below its tolerance.
    ktElemList shells{shell};
    view_->FitShellsToBox(&shells, 1e-12);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].text, "エラー");
}

}  // namespace
