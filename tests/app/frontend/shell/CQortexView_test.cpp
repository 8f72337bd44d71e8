// The view without a window: fake commands that log what the mouse road hands them,
// recording roles, a cube in a real world and an off-screen surface for the paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CQortexDoc.h"
#include "CQortexView.h"
#include "CommandKit.h"
#include "FakeRoles.h"
#include "OsMesaSurface.h"
#include "RecentFiles.h"
#include "ktDisplayCommands.h"
#include "ktFrameCommands.h"
#include "ktStatus.h"
#include "znEuler.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znEdge.h"
#include "znFace.h"
#include "znVertex.h"
#include "znWorld.h"

// OSMesa keeps its per-context state until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa\n"; }

namespace {

using Log = std::vector<std::string>;

std::string Call(const char* what, int x, int y, int flags) {
    return std::string(what) + "(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(flags) + ")";
}

class Window : public ktViewWindow {
  public:
    void SetStatusText(const char* text) override { status.push_back(text); }
    void Invalidate() override { ++invalidated; }
    std::vector<std::string> status;
    int invalidated = 0;
};

// A face selection whose pick finds what the test says.
class FakeSelect : public ktSelectCommand {
  public:
    explicit FakeSelect(Log& log) : ktSelectCommand(38, 5, "FakeSelect"), log_(log) {}
    int ButtonDown(int x, int y, int flags) override {
        log_.push_back(Call("select.down", x, y, flags));
        return ktSelectCommand::ButtonDown(x, y, flags);
    }
    int ButtonUp(int x, int y, int flags) override {
        log_.push_back(Call("select.up", x, y, flags));
        return ktSelectCommand::ButtonUp(x, y, flags);
    }
    std::optional<ktElemList> Pick(int) override { return picked; }
    std::optional<ktElemList> picked;

  private:
    Log& log_;
};

// A camera command or a tool that logs its drag under a name.
template <class Base>
class FakeDrag : public Base {
  public:
    FakeDrag(Log& log, const char* name) : log_(log), name_(name) {}
    int ButtonDown(int x, int y, int flags) override {
        Note("down", x, y, flags);
        dragging = 1;
        return 0;
    }
    int Drag(int x, int y, int flags) override {
        Note("drag", x, y, flags);
        return 0;
    }
    int Cancel() override {
        log_.push_back(name_ + ".cancel");
        dragging = 0;
        return 0;
    }
    int IsDragging() const override { return dragging; }
    int dragging = 0;

  protected:
    std::string Note(const char* what, int x, int y, int flags) {
        log_.push_back(Call((name_ + "." + what).c_str(), x, y, flags));
        return log_.back();
    }
    Log& log_;
    const std::string name_;
};

class FakeCamera : public FakeDrag<ktViewCommand> {
  public:
    explicit FakeCamera(Log& log) : FakeDrag(log, "camera") {}
    int Start() override {
        log_.push_back("camera.start");
        return ktViewCommand::Start();
    }
    int ButtonUp(int x, int y, int flags) override {
        Note("up", x, y, flags);
        return 0;
    }
};

// A tool or menu command that answers as told; it may open a step and then throw.
class FakeTool : public FakeDrag<ktModelingCommand> {
  public:
    explicit FakeTool(Log& log) : FakeDrag(log, "tool") {}
    int Execute() override { return Answer(); }
    int ButtonUp(int x, int y, int flags) override {
        Note("up", x, y, flags);
        dragging = 0;
        return Answer();
    }
    int IsChanged() const override { return changed; }
    std::optional<ktElemList> GetSelection() const override { return output; }

    int result = 0;
    int changed = 0;
    bool throws = false;
    std::optional<ktElemList> output;

  private:
    int Answer() {
        if (throws) {
            OpenHistoryStep();
            throw std::runtime_error("escaped");
        }
        status_ = result;
        return result;
    }
};

class ViewTest : public cmdkit::CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        cube_ = Build(roundtest::Cube());
        for (znFace* f = cube_->FaceRing(); f != nullptr; f = f->Next()) faces_.push_back(f);
        for (znEdge* e = cube_->EdgeRing(); e != nullptr; e = e->Next()) edges_.push_back(e);
        for (znVertex* v = cube_->VertexRing(); v != nullptr; v = v->Next()) vertices_.push_back(v);
    }
    void TearDown() override {
        view_.reset();
        CommandTest::TearDown();
    }

    // A view whose face selection, camera commands and move and lift-face tools are fakes.
    CQortexView& FakeView() {
        CQortexView::Commands c;
        auto select = std::make_unique<FakeSelect>(log_);
        auto camera = std::make_unique<FakeCamera>(log_);
        auto move = std::make_unique<FakeTool>(log_);
        auto lift = std::make_unique<FakeTool>(log_);
        select_ = select.get();
        camera_ = camera.get();
        move_ = move.get();
        lift_ = lift.get();
        c.faceSelect = std::move(select);
        c.rotateView = std::move(camera);
        c.moveTool = std::move(move);
        c.liftFaceTool = std::move(lift);
        // The view going takes its hooks off the document: the new one comes after.
        view_.reset();
        view_ = std::make_unique<CQortexView>(doc_, Roles(), std::move(c));
        view_->OnSelectMode(CQortexView::kFace);
        return *view_;
    }
    CQortexView& RealView() {
        view_.reset();
        view_ = std::make_unique<CQortexView>(doc_, Roles());
        return *view_;
    }
    ktViewRoles Roles() { return ktViewRoles{messages_, wait_, keys_, window_}; }
    // The tool mode, its enable flag forced on.
    void EnterTool(int mode) {
        view_->Flags().states.move = view_->Flags().states.liftFace = 1;
        view_->OnToolMode(mode);
        ASSERT_EQ(view_->Mode(), mode);
    }
    std::vector<znElem*> Selected() const {
        return view_->SelectCommand()->GetSelection().value_or(ktElemList{});
    }

    znShell* cube_ = nullptr;
    std::vector<znElem*> faces_, edges_, vertices_;
    Log log_;
    fakeroles::Messages messages_;
    fakeroles::Wait wait_;
    fakeroles::Dialogs dialogs_;
    fakeroles::RecentStore store_;
    platform::RecentFiles recent_{store_, 4};
    platform::KeyState keys_;
    Window window_;
    CQortexDoc doc_{ktDocumentRoles{messages_, wait_, dialogs_, recent_}};
    FakeSelect* select_ = nullptr;
    FakeCamera* camera_ = nullptr;
    FakeTool* move_ = nullptr;
    FakeTool* lift_ = nullptr;
    std::unique_ptr<CQortexView> view_;
};

// ---- the execute routine ------------------------------------------------------------------

TEST_F(ViewTest, RunCommandTakesTheResultOnlyOnSuccess) {
    const struct {
        const char* label;
        int execute, result, changed;
        bool throws;
        bool taken;
        int kind;
        const char* message;
    } cases[] = {
        {"failure", 1, 7, 1, false, false, 0, ktStatusMessage(7)},
        {"success", 1, 0, 0, false, true, -2, nullptr},
        {"drag with a change", 0, 0, 1, false, true, 1, nullptr},
        {"drag without a change", 0, 0, 0, false, false, 0, nullptr},
        {"failing drag", 0, 9, 1, false, false, 0, ktStatusMessage(9)},
        {"escaped exception", 1, 0, 1, true, false, 0, "エラー"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CQortexView& view = FakeView();
        select_->Set(&faces_);
        const ktElemList before = Selected();
        doc_.SetModifiedFlag(false);
        view.Scene().RequestRedraw(0, 0);
        messages_.shown.clear();
        move_->result = c.result;
        move_->changed = c.changed;
        move_->throws = c.throws;
        move_->output = ktElemList{faces_[2], edges_[0]};
        const int invalidated = window_.invalidated;

        const int r = view.RunCommand(move_, c.execute, 3, 4);

        EXPECT_EQ(r, c.throws ? 2 : c.result);
        EXPECT_EQ(wait_.depth, 0);
        if (c.message != nullptr) {
            ASSERT_EQ(messages_.shown.size(), 1u);
            EXPECT_EQ(messages_.shown[0].text, c.message);
            EXPECT_EQ(messages_.shown[0].icon, platform::MessageIcon::Stop);
        } else {
            EXPECT_TRUE(messages_.shown.empty());
        }
        // Elements of other kinds are dropped by the selection.
        EXPECT_EQ(Selected(), c.taken ? ktElemList{faces_[2]} : before);
        EXPECT_EQ(view.Scene().GetRedrawPending(), c.taken ? 1 : 0);
        EXPECT_EQ(view.Scene().GetRedrawKind(), c.kind);
        EXPECT_EQ(doc_.IsModified(), c.taken);
        EXPECT_EQ(window_.invalidated - invalidated, c.taken ? 1 : 0);
        // The step the command left open is gone.
        EXPECT_NE(Model()->History()->State(), znHistory::kOpen);
    }
}

// What counts as a change of the document: the model's content, not the steps it took.
TEST_F(ViewTest, AWatchedActionMarksTheDocumentWhenTheModelChanged) {
    znHstOp& history = *zn_World->HistoryOps();
    const auto marksOnly = [&] {
        history.Open(Model(), 0);
        history.NewMark();
        history.Close(Model());
    };
    const auto move = [this] {
        InStep([this] { zn_World->SurfaceShapeOps()->MoveShell(cube_->SurfaceSet(), znVector(1, 0, 0)); });
    };
    const auto colour = [](double blue) {
        ktMCmdBackColor command;
        command.SetColor(0, 0, blue);
        ASSERT_EQ(command.Execute(), 0);
    };
    const struct {
        const char* label;
        std::function<void()> prepare;
        std::function<void()> act;
        bool modified;
    } cases[] = {
        {"nothing", [] {}, [] {}, false},
        {"a step of a mark", [] {}, marksOnly, false},
        {"two steps of marks", [] {}, [&] { marksOnly(), marksOnly(); }, false},
        {"marks, then a change, then marks", [] {}, [&] { marksOnly(), move(), marksOnly(); }, true},
        {"a step that moves the cube", [] {}, move, true},
        {"Undo of a move", move, [&] { history.Undo(Model()); }, true},
        {"Redo of a move", [&] { move(), history.Undo(Model()); }, [&] { history.Redo(Model()); }, true},
        {"Undo of a step of marks", marksOnly, [&] { history.Undo(Model()); }, false},
        {"a move cancelled", [] {},
         [&] {
             history.Open(Model(), 1);
             zn_World->SurfaceShapeOps()->MoveShell(cube_->SurfaceSet(), znVector(1, 0, 0));
             history.Cancel(Model());
         },
         false},
        {"a background colour", [] {}, [&] { colour(0.5); }, true},
        {"the same background colour again", [&] { colour(0.5); }, [&] { colour(0.5); }, false},
        {"the background colour taken off",
         [&] { colour(0.5); },
         [] {
             ktMCmdBackColor command;
             command.SetMode(1);
             ASSERT_EQ(command.Execute(), 0);
         },
         true},
        {"another model", [] {},
         [] { zn_World->Euler()->SetCurrentModel(zn_World->Euler()->CreateModel(1)); }, true},
    };
    CQortexView& view = RealView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.prepare();
        doc_.SetModifiedFlag(false);
        view.RunWatched(c.act);
        EXPECT_EQ(doc_.IsModified(), c.modified);
    }
}

// ---- the mouse road ---------------------------------------------------------------------

TEST_F(ViewTest, DragsGetTheFirstHeldConstraintKeyAndThePaneShowsIt) {
    using K = platform::KeyState;
    const struct {
        std::vector<K::Key> keys;
        bool shift;
        int flags;
        const char* pane;
    } cases[] = {
        {{K::X}, true, 0x4, "    X ｷｰ"},  {{K::Y, K::Z}, false, 0x8, "    Y ｷｰ"},
        {{K::Z}, true, 0x10, "    Z ｷｰ"}, {{}, true, 0x1, "Shift ｷｰ"},
        {{}, false, 0, " "},
    };
    CQortexView& view = FakeView();
    EnterTool(CQortexView::kMove);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        keys_.Clear();
        for (K::Key k : c.keys) keys_.Press(k, false);
        keys_.SetShift(c.shift);
        log_.clear();
        view.OnLButtonDown(10, 10);
        view.OnMouseMove(12, 14, true, false);
        view.OnRButtonDown(10, 10);
        view.OnMouseMove(13, 15, false, true);
        EXPECT_EQ(log_, (Log{"tool.down(10,10,0)", "tool.drag(12,14," + std::to_string(c.flags) + ")",
                             "camera.start", "camera.down(10,10,0)", "tool.cancel",
                             "camera.drag(13,15," + std::to_string(c.flags) + ")"}));
        EXPECT_EQ(view.DragFlags(), c.flags);
        EXPECT_STREQ(keys_.PaneText(), c.pane);
        move_->dragging = camera_->dragging = 0;
    }
}

TEST_F(ViewTest, WithLeftClickOffOnlyTheRightButtonWorks) {
    CQortexView& view = FakeView();
    select_->picked = ktElemList{faces_[0]};
    view.Flags().leftClick = 0;
    view.OnLButtonDown(5, 6);
    view.OnLButtonUp(5, 6);
    EXPECT_TRUE(Selected().empty());
    view.OnRButtonDown(5, 6);
    view.OnMouseMove(7, 8, false, true);
    view.OnRButtonUp(7, 8);
    EXPECT_EQ(log_, (Log{"camera.start", "camera.down(5,6,0)", "camera.drag(7,8,0)", "camera.up(7,8,0)"}));

    view.Flags().leftClick = 1;
    log_.clear();
    view.OnLButtonDown(5, 6);
    view.OnLButtonUp(5, 6);
    EXPECT_EQ(log_, (Log{"select.down(5,6,0)", "select.up(5,6,0)"}));
    EXPECT_EQ(Selected(), ktElemList{faces_[0]});
}

TEST_F(ViewTest, ClicksToggleAndAClickOnNothingClears) {
    CQortexView& view = FakeView();
    const struct {
        std::optional<ktElemList> picked;
        ktElemList after;
    } clicks[] = {
        {ktElemList{faces_[0]}, {faces_[0]}},
        {ktElemList{faces_[1]}, {faces_[0], faces_[1]}},
        {ktElemList{faces_[0]}, {faces_[1]}},
        {ktElemList{}, {}},
        {ktElemList{faces_[3]}, {faces_[3]}},
        {std::nullopt, {}},
    };
    for (const auto& c : clicks) {
        select_->picked = c.picked;
        view.OnLButtonDown(1, 1);
        view.OnLButtonUp(1, 1);
        EXPECT_EQ(Selected(), c.after);
        EXPECT_EQ(view.States().move, c.after.empty() ? 0 : 1);
    }
}

TEST_F(ViewTest, AMoveWithoutTheButtonCancelsADrag) {
    CQortexView& view = FakeView();
    EnterTool(CQortexView::kMove);
    view.OnLButtonDown(1, 1);
    view.Scene().RequestRedraw(0, 0);
    view.OnMouseMove(2, 2, false, false);
    EXPECT_EQ(move_->dragging, 0);
    EXPECT_EQ(view.Scene().GetRedrawPending(), 1);
    EXPECT_EQ(view.Scene().GetRedrawKind(), 1);

    view.OnRButtonDown(1, 1);
    log_.clear();
    view.OnMouseMove(2, 2, false, false);
    EXPECT_EQ(log_, (Log{"camera.cancel", "camera.start"}));
    // The release in a tool mode without a drag runs nothing.
    log_.clear();
    view.OnLButtonUp(2, 2);
    EXPECT_TRUE(log_.empty());
}

// Whatever reaches the view while a tool drag runs ends the drag by its cancel before it
// acts; the step the drag leaves is the document's change, and the motion and the release
// that follow reach nothing.
TEST_F(ViewTest, WhateverArrivesDuringAToolDragEndsItFirst) {
    const struct {
        const char* label;
        std::function<void(CQortexView&)> arrive;
        // The arrival is a press: a drag of its own starts after the cancel.
        bool presses;
    } cases[] = {
        {"a move without the button", [](CQortexView& v) { v.OnMouseMove(5, 1, false, false); }, false},
        {"a selection mode", [](CQortexView& v) { v.OnSelectMode(CQortexView::kFace); }, false},
        {"another tool", [](CQortexView& v) { v.OnToolMode(CQortexView::kLiftFace); }, false},
        {"the reset before Undo", [](CQortexView& v) { v.ResetSelection(); }, false},
        {"a command",
         [this](CQortexView& v) {
             FakeTool other(log_);
             v.RunCommand(&other, 1, 0, 0);
         },
         false},
        {"a hidden shape function", [](CQortexView& v) { v.FitShellsToBox(nullptr, 2); }, false},
        {"Save", [this](CQortexView&) { doc_.FileSave(); }, false},
        {"the save prompt", [this](CQortexView&) { doc_.SaveModified(); }, false},
        {"a press whose release never came", [](CQortexView& v) { v.OnLButtonDown(7, 1); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CQortexView& view = FakeView();
        select_->Set(&faces_);
        select_->picked = ktElemList{faces_[3]};
        EnterTool(CQortexView::kMove);
        move_->changed = 1;
        move_->output = ktElemList{faces_[1]};
        doc_.SetModifiedFlag(false);
        log_.clear();

        view.OnLButtonDown(1, 1);
        view.OnMouseMove(4, 1, true, false);
        view.Scene().RequestRedraw(0, 0);
        c.arrive(view);
        const Log first(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, log_.size())));
        EXPECT_EQ(first, (Log{"tool.down(1,1,0)", "tool.drag(4,1,0)", "tool.cancel"}));
        EXPECT_TRUE(doc_.IsModified());
        EXPECT_EQ(view.Scene().GetRedrawPending(), 1);
        if (c.presses) {
            EXPECT_EQ(log_.back(), "tool.down(7,1,0)");
            continue;
        }
        EXPECT_EQ(move_->dragging, 0);
        const std::size_t logged = log_.size();
        view.OnMouseMove(6, 1, true, false);
        view.OnLButtonUp(6, 1);
        EXPECT_EQ(log_.size(), logged) << log_.back();
        // No stray click toggled the face under the release.
        const ktElemList selected = Selected();
        EXPECT_EQ(std::count(selected.begin(), selected.end(), faces_[3]), 0);
    }
}

TEST_F(ViewTest, ALiftFaceDragEndsInFaceSelection) {
    CQortexView& view = FakeView();
    select_->Set(&faces_);
    EnterTool(CQortexView::kLiftFace);
    EXPECT_EQ(view.Flags().modeMarks, (std::array<int, 8>{0, 0, 0, 0, 0, 0, 0, 1}));
    lift_->changed = 1;
    view.OnLButtonDown(1, 1);
    view.OnMouseMove(3, 1, true, false);
    view.OnLButtonUp(3, 1);
    EXPECT_EQ(log_.back(), "tool.up(3,1,0)");
    EXPECT_EQ(view.Mode(), CQortexView::kFace);
    EXPECT_EQ(view.Flags().modeMarks, (std::array<int, 8>{0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(doc_.IsModified());
}

TEST_F(ViewTest, ToolModesNeedTheirFlagAndEmptyToolSlotsTakeNoClicks) {
    CQortexView& view = RealView();
    view.OnToolMode(CQortexView::kMove);
    EXPECT_EQ(view.Mode(), CQortexView::kShell) << "nothing selected: move is off";
    view.OnSelectMode(CQortexView::kFace);
    view.SelectCommand()->Set(&faces_);
    view.UpdateCommandStates();
    view.OnToolMode(CQortexView::kMove);
    EXPECT_EQ(view.Mode(), CQortexView::kMove);
    EXPECT_EQ(view.Tool(), nullptr);
    view.OnLButtonDown(1, 1);
    view.OnMouseMove(2, 2, true, false);
    view.OnLButtonUp(2, 2);
    EXPECT_EQ(Selected().size(), faces_.size());
    EXPECT_EQ(view.Mode(), CQortexView::kMove);
}

TEST_F(ViewTest, CameraSwitchesKeepOneMark) {
    CQortexView& view = RealView();
    EXPECT_NE(dynamic_cast<hmVCmdRotate*>(view.ViewCommand()), nullptr);
    const struct {
        int camera;
        std::array<int, 3> marks;
        bool (*is)(ktViewCommand*);
    } cases[] = {
        {CQortexView::kCameraZoom, {0, 1, 0}, [](ktViewCommand* c) { return dynamic_cast<hmVCmdZoom*>(c) != nullptr; }},
        {CQortexView::kCameraMove, {0, 0, 1}, [](ktViewCommand* c) { return dynamic_cast<hmVCmdMove*>(c) != nullptr; }},
        {CQortexView::kCameraRotate, {1, 0, 0},
         [](ktViewCommand* c) { return dynamic_cast<hmVCmdRotate*>(c) != nullptr; }},
    };
    for (const auto& c : cases) {
        view.OnCameraCommand(c.camera);
        EXPECT_EQ(view.Flags().cameraMarks, c.marks);
        EXPECT_TRUE(c.is(view.ViewCommand()));
        // The status bar keeps the mode's command.
        EXPECT_EQ(window_.status.back(), ktStatusMessage(view.SelectCommand()->GetStatus()));
    }
}

// ---- the command-state block ------------------------------------------------------------

TEST_F(ViewTest, CommandStatesFollowTheSelectionKindAndCount) {
    using S = ktCommandStates;
    using Flag = int S::*;
    const std::vector<Flag> moving = {&S::move, &S::rotate, &S::zoom};
    const std::vector<Flag> single = {&S::createFrame, &S::align};
    const std::vector<Flag> shell = {&S::deleteSelection, &S::cut,       &S::copy,
                                     &S::roundShell,      &S::unroundShell, &S::reduction,
                                     &S::scaleOptimisation, &S::setPrecision, &S::characterInput,
                                     &S::remodel};
    const std::vector<Flag> edge = {&S::divideEdge,   &S::roundingLevel,  &S::corner,       &S::deleteEdgeOrVertex,
                                    &S::edgeCollapse, &S::characterInput, &S::quadrilateral};
    const std::vector<Flag> vertex = {&S::deleteEdgeOrVertex, &S::corner};
    const std::vector<Flag> face = {&S::roundingLevel, &S::liftFace, &S::divideFace};
    const auto states = [](std::initializer_list<const std::vector<Flag>*> sets) {
        S s;
        for (const auto* set : sets)
            for (Flag f : *set) s.*f = 1;
        return s;
    };
    const std::vector<Flag> connect = {&S::connectVertices};
    const std::vector<znElem*> shells = {cube_};
    const struct {
        const char* label;
        int mode;
        const std::vector<znElem*>* pool;
        std::size_t count;
        S want;
    } cases[] = {
        {"empty", CQortexView::kShell, &shells, 0, S{}},
        {"one shell", CQortexView::kShell, &shells, 1, states({&moving, &single, &shell})},
        {"one face", CQortexView::kFace, &faces_, 1, states({&moving, &single, &face})},
        {"three faces", CQortexView::kFace, &faces_, 3, states({&moving, &face})},
        {"one edge", CQortexView::kEdge, &edges_, 1, states({&moving, &single, &edge})},
        {"two edges", CQortexView::kEdge, &edges_, 2, states({&moving, &edge})},
        {"one vertex", CQortexView::kVertex, &vertices_, 1, states({&moving, &single, &vertex})},
        {"two vertices", CQortexView::kVertex, &vertices_, 2, states({&moving, &vertex, &connect})},
        {"three vertices", CQortexView::kVertex, &vertices_, 3, states({&moving, &vertex})},
        {"no vertex", CQortexView::kVertex, &vertices_, 0, S{}},
    };
    CQortexView& view = RealView();
    for (bool frame : {false, true}) {
        if (frame) {
            ktMCmdFrame command;
            command.Init();
            const ktElemList one{faces_[0]};
            command.SetSelection(&one);
            ASSERT_EQ(command.Execute(), 0);
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (frame ? " with a frame" : ""));
            view.OnSelectMode(c.mode);
            const ktElemList list(c.pool->begin(), c.pool->begin() + static_cast<std::ptrdiff_t>(c.count));
            view.SelectCommand()->Set(&list);
            view.UpdateCommandStates();
            S want = c.want;
            want.deleteFrame = frame ? 1 : 0;
            EXPECT_TRUE(view.States() == want);
        }
    }
}

TEST_F(ViewTest, SelectionModesClearTheOldSelectionAndMoveTheMark) {
    CQortexView& view = RealView();
    view.SelectCommand()->Set(&faces_);
    const ktElemList shells{cube_};
    view.SelectCommand()->Set(&shells);
    for (int mode : {CQortexView::kEdge, CQortexView::kVertex, CQortexView::kFace, CQortexView::kShell}) {
        SCOPED_TRACE(mode);
        ktSelectCommand* before = view.SelectCommand();
        view.OnSelectMode(mode);
        EXPECT_FALSE(before->GetSelection().has_value());
        EXPECT_EQ(view.Mode(), mode);
        EXPECT_EQ(view.SelectCommand(), view.SelectCommandOf(mode));
        std::array<int, 8> marks{};
        marks[static_cast<std::size_t>(mode)] = 1;
        EXPECT_EQ(view.Flags().modeMarks, marks);
        const ktElemList* pool = mode == CQortexView::kEdge     ? &edges_
                                 : mode == CQortexView::kVertex ? &vertices_
                                 : mode == CQortexView::kFace   ? &faces_
                                                                : &shells;
        view.SelectCommand()->Set(pool);
    }
}

// ---- the document's model goes --------------------------------------------------------------

TEST_F(ViewTest, NewClearsEverySelectionAtOnce) {
    CQortexView& view = RealView();
    const ktElemList shells{cube_};
    const ktElemList* pools[] = {&shells, &faces_, &edges_, &vertices_};
    for (int mode = CQortexView::kShell; mode <= CQortexView::kVertex; ++mode)
        view.SelectCommandOf(mode)->Set(pools[mode]);
    ASSERT_TRUE(doc_.FileNew());
    for (int mode = CQortexView::kShell; mode <= CQortexView::kVertex; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(view.SelectCommandOf(mode)->Count(), 0);
    }
    EXPECT_EQ(view.Scene().GetRedrawKind(), -1);
}

// ---- painting -------------------------------------------------------------------------------

class ViewPaintTest : public ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        ASSERT_TRUE(surface_.Valid());
    }
    CQortexView& PaintableView() {
        CQortexView& view = FakeView();
        view.OnCreate(&surface_);
        view.OnSize(kSize, kSize);
        return view;
    }
    static constexpr int kSize = 120;
    OsMesaSurface surface_{kSize, kSize};
};

TEST_F(ViewPaintTest, EachPendingKindEndsInAClearedRequest) {
    const struct {
        int kind;
        bool resets;
        int waits;
    } cases[] = {{-1, true, 1}, {-2, false, 1}, {1, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CQortexView& view = PaintableView();
        select_->Set(&faces_);
        EnterTool(CQortexView::kMove);
        view.Scene().RequestRedraw(1, c.kind);
        const int waits = wait_.begun;
        view.OnDraw();
        EXPECT_EQ(view.Scene().GetRedrawPending(), 0);
        EXPECT_EQ(view.Scene().GetRedrawKind(), 1);
        EXPECT_EQ(wait_.begun - waits, c.waits);
        EXPECT_EQ(wait_.depth, 0);
        EXPECT_EQ(Selected().empty(), c.resets);
        EXPECT_EQ(view.Mode(), c.resets ? CQortexView::kFace : CQortexView::kMove);
        view.OnDestroy();
    }
}

TEST_F(ViewPaintTest, APaintWithoutARequestCompilesNothing) {
    CQortexView& view = PaintableView();
    select_->Set(&faces_);
    view.Scene().RequestRedraw(1, -2);
    const long before = ktScene::listCount.compiled;
    view.OnDraw();
    EXPECT_GT(ktScene::listCount.compiled, before);
    const long after = ktScene::listCount.compiled;
    view.OnDraw();
    view.OnDraw();
    EXPECT_EQ(ktScene::listCount.compiled, after);
    view.OnDestroy();
    view.OnDestroy();
}

TEST_F(ViewPaintTest, WithoutACurrentContextAPaintKeepsItsRequest) {
    CQortexView& view = FakeView();
    FailingSurface failing;
    view.OnCreate(&failing);
    view.Scene().RequestRedraw(1, -1);
    select_->Set(&faces_);
    view.OnDraw();
    EXPECT_EQ(view.Scene().GetRedrawPending(), 1);
    EXPECT_EQ(Selected().size(), faces_.size());
}

}  // namespace
