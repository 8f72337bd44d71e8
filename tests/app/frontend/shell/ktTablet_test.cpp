// The pen without a pen: reports delivered through the tablet input, the mapping onto the
// window, and the edge selections kept in a file and in memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CQortexDoc.h"
#include "NotFiles.h"
#include "CQortexView.h"
#include "CommandKit.h"
#include "FakeRoles.h"
#include "CommandRegistry.h"
#include "ktMenuTable.h"
#include "ktTablet.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znModel.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

using platform::TabletPacket;

// A 200 x 100 window at (10, 20) on the screen.
TabletPacket Packet(int x, int y, int pressure) { return TabletPacket{x, y, pressure, 10, 20, 200, 100}; }

TEST(TabletMap, BothModes) {
    struct Case {
        int mode;
        int px, py;
        ktPenPosition expected;
    };
    const Case cases[] = {
        // Mode 0 stretches the tablet over the window, y turned downwards.
        {0, 0, 0, {0, 100}},
        {0, 5000, 2500, {100, 75}},
        {0, 10000, 10000, {200, 0}},
        {0, 3333, 6667, {66, 34}},
        // Mode 1 takes it as a 1024 x 768 screen, less the window's origin.
        {1, 10000, 0, {1024 - 10, 768 - 20}},
        {1, 0, 10000, {-10, -20}},
        {1, 5000, 5000, {512 - 10, 384 - 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.px << "," << c.py);
        EXPECT_EQ(ktTabletMap(c.mode, Packet(c.px, c.py, 1)), c.expected);
    }
}

class TabletState : public testing::Test {
  protected:
    void SetUp() override {
        input_.Listen([this](const TabletPacket& p) { state_.OnPacket(p); });
    }
    void Pen(int x, int y, int pressure) { input_.Deliver(Packet(x, y, pressure)); }

    platform::TabletInput input_;
    ktTabletState state_;
};

TEST_F(TabletState, APenHeldStillGivesOneSampleWithTheLatestPressure) {
    for (int pressure : {100, 700, 300}) Pen(5000, 5000, pressure);
    ASSERT_EQ(state_.samples.size(), 1u);
    EXPECT_EQ(state_.samples[0], (TabletSample{100, 50, 300}));
    Pen(6000, 5000, 400);
    EXPECT_EQ(state_.samples.size(), 2u);
    EXPECT_EQ(state_.pen, (ktPenPosition{120, 50}));
}

TEST_F(TabletState, ALiftAndTouchStartsANewStroke) {
    Pen(1000, 1000, 500);
    Pen(2000, 1000, 500);
    Pen(2000, 1000, 0);
    // Lifted, the pen only moves.
    EXPECT_EQ(state_.samples.size(), 2u);
    EXPECT_EQ(state_.pen, (ktPenPosition{40, 90}));
    Pen(9000, 9000, 800);
    ASSERT_EQ(state_.samples.size(), 1u);
    EXPECT_EQ(state_.samples[0], (TabletSample{180, 10, 800}));
}

TEST_F(TabletState, RectangleMode) {
    Pen(1000, 1000, 500);
    state_.SetRectangleMode(1);
    EXPECT_TRUE(state_.samples.empty());
    Pen(1000, 9000, 500);
    EXPECT_EQ((std::vector<int>(state_.corners, state_.corners + 4)), (std::vector<int>{20, 10, 20, 10}));
    Pen(5000, 5000, 500);
    EXPECT_EQ((std::vector<int>(state_.corners, state_.corners + 4)), (std::vector<int>{20, 10, 100, 50}));
    // No stroke grows in this mode.
    EXPECT_TRUE(state_.samples.empty());
    Pen(5000, 5000, 0);
    Pen(7500, 2500, 500);
    EXPECT_EQ((std::vector<int>(state_.corners, state_.corners + 4)), (std::vector<int>{150, 75, 150, 75}));
    // Turning it off keeps the corners and the samples as they are.
    state_.SetRectangleMode(0);
    EXPECT_EQ(state_.corners[2], 150);
    Pen(7500, 2500, 500);
    EXPECT_EQ(state_.samples.size(), 1u);
}

TEST_F(TabletState, StrokesAreDroppedLastFirstEvenEmptyOnes) {
    state_.AddStroke({TabletPoint{}, TabletPoint{}});
    state_.AddStroke({});
    EXPECT_EQ(state_.lengths, (std::vector<int>{2, 0}));
    state_.DropLastStroke();
    EXPECT_EQ(state_.strokes.size(), 2u);
    EXPECT_EQ(state_.lengths, (std::vector<int>{2}));
    state_.DropLastStroke();
    state_.DropLastStroke();
    EXPECT_TRUE(state_.strokes.empty());
    EXPECT_TRUE(state_.lengths.empty());
}

class NullWindow : public ktViewWindow {
  public:
    void SetStatusText(const char*) override {}
    void Invalidate() override {}
};

// A view over a world, in edge selection, working in a scratch directory.
class EdgeStore : public cmdkit::CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() / ("qortex-edges-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        znShell* a = Build(roundtest::Cube());
        znShell* b = Build(roundtest::Moved(roundtest::Cube(), znVector(5, 0, 0)));
        // The file counts in the model's first shell, whichever was built first.
        first_ = Model()->FirstShell();
        second_ = first_ == a ? b : a;
        view_ = std::make_unique<CQortexView>(doc_, ktViewRoles{roles_.messages, roles_.wait, keys_, window_});
        view_->OnSelectMode(CQortexView::kEdge);
    }
    void TearDown() override {
        view_.reset();
        std::filesystem::current_path(home_);
        std::filesystem::remove_all(dir_);
        CommandTest::TearDown();
    }
    static std::vector<znElem*> Edges(const znShell* shell) {
        std::vector<znElem*> edges;
        for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) edges.push_back(e);
        return edges;
    }
    void Select(const ktElemList& list) { view_->SelectCommand()->Set(&list); }
    ktElemList Selected() const { return view_->SelectCommand()->GetSelection().value_or(ktElemList{}); }
    static std::string FileText() {
        std::ifstream in(ktEdgeFile::kName);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& m : messages_.shown) texts.push_back(m.text);
        return texts;
    }

    std::filesystem::path dir_, home_;
    znShell* first_ = nullptr;
    znShell* second_ = nullptr;
    fakeroles::DocumentRoles roles_;
    fakeroles::Messages& messages_ = roles_.messages;
    platform::KeyState keys_;
    NullWindow window_;
    CQortexDoc doc_{ktDocumentRoles{roles_.messages, roles_.wait, roles_.dialogs, roles_.recent}};
    std::unique_ptr<CQortexView> view_;
};

TEST_F(EdgeStore, SavedFileHoldsTheFirstShellsPositionsAscending) {
    const std::vector<znElem*> a = Edges(first_);
    const std::vector<znElem*> b = Edges(second_);
    Select({a[7], b[0], a[2], b[3], a[10]});
    view_->OnEdgesSave();
    EXPECT_EQ(FileText(), "2\n7\n10\n");
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(EdgeStore, SavingThenLoadingReselectsTheSameEdges) {
    const std::vector<znElem*> a = Edges(first_);
    const ktElemList chosen{a[0], a[5], a[11]};
    Select(chosen);
    view_->OnEdgesSave();
    view_->SelectCommand()->Clear();
    view_->OnEdgesLoad();
    EXPECT_EQ(Selected(), chosen);
}

TEST_F(EdgeStore, LoadingStopsAtAPositionOutOfOrderAndPastTheRing) {
    const std::vector<znElem*> a = Edges(first_);
    ASSERT_TRUE(ktEdgeFile::Write(ktEdgeFile::kName, {1, 4, 3, 5}));
    view_->OnEdgesLoad();
    EXPECT_EQ(Selected(), (ktElemList{a[1], a[4]}));
    view_->SelectCommand()->Clear();
    ASSERT_TRUE(ktEdgeFile::Write(ktEdgeFile::kName, {11, 12, 400}));
    view_->OnEdgesLoad();
    EXPECT_EQ(Selected(), (ktElemList{a[11]}));
}

// A pipe, a socket or a device under the file's name, or where a link of that name ends,
// is neither replaced by a save nor waited on by a load: both say the file cannot be
// opened, and the entry stays what it was.
TEST_F(EdgeStore, NoFileUnderTheNameIsReplacedOrWaitedOn) {
    const std::vector<znElem*> a = Edges(first_);
    for (const notfiles::Name& name : notfiles::Make(dir_.string(), "edges")) {
        SCOPED_TRACE(name.what);
        ASSERT_EQ(::symlink(name.path.c_str(), ktEdgeFile::kName), 0);
        const std::string before = notfiles::Look(name.end);
        messages_.shown.clear();
        Select({a[1]});
        view_->OnEdgesSave();
        view_->SelectCommand()->Clear();
        view_->OnEdgesLoad();
        EXPECT_EQ(Shown(), (std::vector<std::string>{"edge_collection.txt が開けません",
                                                     "edge_collection.txt が開けません"}));
        EXPECT_TRUE(Selected().empty());
        EXPECT_EQ(notfiles::Look(name.end), before);
        std::filesystem::remove(ktEdgeFile::kName);
    }
}

TEST_F(EdgeStore, Messages) {
    // Loading into a selection would mix the two.
    Select({Edges(first_)[0]});
    view_->OnEdgesLoad();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"選択要素を空にしてください。"}));
    EXPECT_EQ(Selected().size(), 1u);

    // A directory of the file's name can be neither written nor read as the file.
    std::filesystem::create_directory(ktEdgeFile::kName);
    view_->OnEdgesSave();
    view_->SelectCommand()->Clear();
    std::filesystem::remove(ktEdgeFile::kName);
    view_->OnEdgesLoad();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"選択要素を空にしてください。", "edge_collection.txt が開けません",
                                                 "edge_collection.txt が開けません"}));
    EXPECT_TRUE(Selected().empty());
}

TEST_F(EdgeStore, LoadingIntoAModelWithoutShellsSelectsNothing) {
    ASSERT_TRUE(ktEdgeFile::Write(ktEdgeFile::kName, {0, 1}));
    zn_World->Euler()->SetCurrentModel(zn_World->Euler()->CreateModel(1));
    view_->OnEdgesLoad();
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(EdgeStore, KeptEdgesAddUpAndSkipThoseDeletedSince) {
    const std::vector<znElem*> a = Edges(first_);
    Select({a[0], a[1]});
    view_->OnEdgesKeep();
    Select({a[4]});
    view_->OnEdgesKeep();
    view_->SelectCommand()->Clear();
    view_->OnEdgesRecall();
    EXPECT_EQ(Selected(), (ktElemList{a[0], a[1], a[4]}));

    // Killing edge 1 merges its two faces.
    auto* gone = static_cast<znEdge*>(a[1]);
    InStep([gone] { zn_World->Euler()->Kef(gone->FirstHalfEdge(), gone->SecondHalfEdge(), nullptr); });
    view_->SelectCommand()->Clear();
    view_->OnEdgesRecall();
    EXPECT_EQ(Selected(), (ktElemList{a[0], a[4]}));

    // Keeping with nothing selected forgets them.
    view_->SelectCommand()->Clear();
    view_->OnEdgesKeep();
    EXPECT_TRUE(view_->KeptEdges().empty());
}

}  // namespace

namespace {

// A stroke point on a face that Undo or Redo may take away.
TabletPoint PointOn(const znShell* shell) {
    TabletPoint p;
    p.face = shell->FaceRing()->Id();
    return p;
}

TEST_F(EdgeStore, UndoAndRedoDropTheStrokes) {
    platform::CommandRegistry registry;
    ktRegisterViewCommands(registry, *view_);
    // A step to take back and to do again.
    auto* edge = static_cast<znEdge*>(Edges(second_)[0]);
    InStep([edge] { zn_World->Euler()->Kef(edge->FirstHalfEdge(), edge->SecondHalfEdge(), nullptr); });
    const std::pair<const char*, std::function<void()>> moves[] = {
        {"undo", [&] { registry.Run(ktCmd::EditUndo); }},
        {"redo", [&] { registry.Run(ktCmd::EditRedo); }},
    };
    for (const auto& [what, move] : moves) {
        SCOPED_TRACE(what);
        view_->Tablet().AddStroke({PointOn(first_)});
        ASSERT_EQ(view_->Tablet().lengths.size(), 1u);
        ASSERT_TRUE(registry.State(ktCmd::EditUndo).enabled || std::string(what) != "undo");
        move();
        EXPECT_TRUE(view_->Tablet().strokes.empty());
        EXPECT_TRUE(view_->Tablet().lengths.empty());
    }
}

}  // namespace
