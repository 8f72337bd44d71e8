// The stroke tools on a 4 x 4 grid of unit squares centred at the origin, plain and with a
// rounded partner, seen from above on an off-screen surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "HoledFrame.h"
#include "Invariants.h"
#include "MeshProbe.h"
#include "SceneDrawKit.h"
#include "ktMeshWalk.h"
#include "ktTablet.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using Positions = std::map<int, znVector>;

class TabletStroke : public scenekit::SceneDrawTest, public testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        SceneDrawTest::SetUp();
        const roundtest::Mesh grid = roundtest::Moved(roundtest::Grid(4, 4), znVector(-2, -2, 0));
        grid_ = GetParam() ? RoundedCube(grid) : Build(grid);
        scene_.SetViewpoint(0, 0, 0, 40);
        scene_.RequestRedraw(1, -1);
        Frame(kAll);
    }

    TabletSample SampleAt(double x, double y, int pressure = 512) const {
        const auto p = At(znVector(x, y, 0));
        return {p[0], p[1], pressure};
    }
    // The points of one stroke through the model points, as the pen would leave them.
    std::vector<TabletPoint> Stroke(const std::vector<std::array<double, 2>>& at) {
        std::vector<TabletSample> samples;
        for (const auto& p : at) samples.push_back(SampleAt(p[0], p[1]));
        TabletStrokeCommand command;
        command.Reset(&scene_);
        std::vector<TabletPoint> points;
        EXPECT_EQ(command.Get3DPoints(samples, points), 0);
        EXPECT_EQ(points.size(), at.size());
        return points;
    }
    Positions VertexPositions() const {
        Positions out;
        for (const znVertex* v = grid_->VertexRing(); v != nullptr; v = v->Next()) out[v->Id()] = v->Position();
        return out;
    }
    const znVertex* VertexAt(double x, double y) const { return probe::VertexAt(grid_, znVector(x, y, 0)); }
    // The result edges, in order, make one chain from the vertex at `from` to the one at `to`.
    static void ExpectChain(const ktElemList& edges, const znVertex* from, const znVertex* to) {
        ASSERT_NE(from, nullptr);
        const znVertex* at = from;
        for (const znElem* e : edges) {
            const auto* edge = static_cast<const znEdge*>(e);
            const znVertex* a = edge->FirstHalfEdge()->Vertex();
            const znVertex* b = edge->SecondHalfEdge()->Vertex();
            ASSERT_TRUE(a == at || b == at);
            at = a == at ? b : a;
        }
        EXPECT_EQ(at, to);
    }
    // Median division along one stroke through the model points; at gets the positions
    // the pen left. The result list.
    ktElemList Median(const std::vector<std::array<double, 2>>& points, std::vector<znVector>& at) {
        std::vector<TabletPoint> strokes = Stroke(points);
        for (const TabletPoint& p : strokes) at.emplace_back(p.x, p.y, p.z);
        std::vector<int> lengths = {static_cast<int>(strokes.size())};
        MedianDivLineCommand command;
        command.Reset(&scene_);
        ktElemList out;
        EXPECT_EQ(command.DivLineMed(strokes, lengths, nullptr, out), 0);
        EXPECT_EQ(topo::CheckInvariants(*Model()), "");
        return out;
    }
    static void Undo() { zn_World->HistoryOps()->Undo(Model()); }

    znShell* grid_ = nullptr;
};

// A face with a hole is picked like any other: the pen's points land on it, and a sample
// over the hole finds the bottom face under it.
class TabletOverHoles : public scenekit::SceneDrawTest {
  protected:
    void SetUp() override {
        SceneDrawTest::SetUp();
        frame_ = Build(holedframe::Quads());
        InStep([&] { caps_ = holedframe::OpenHoles(frame_); });
        scene_.SetGazePoint(znVector(1.5, 1.5, 0.5));
        scene_.SetZoom(0.5);
        scene_.RequestRedraw(1, 1);
        Frame(kAll);
    }
    znShell* frame_ = nullptr;
    std::array<znFace*, 2> caps_{};
};

TEST_F(TabletOverHoles, PointsLandOnAFaceWithAHole) {
    std::vector<TabletSample> samples;
    for (const znVector& p : {znVector(0.5, 0.5, 1), znVector(2.5, 1.5, 1)}) {
        const auto at = At(p);
        samples.push_back({at[0], at[1], 512});
    }
    TabletStrokeCommand command;
    command.Reset(&scene_);
    std::vector<TabletPoint> points;
    ASSERT_EQ(command.Get3DPoints(samples, points), 0);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].x, 0.5, 0.05);
    EXPECT_NEAR(points[0].y, 0.5, 0.05);
    EXPECT_NEAR(points[1].x, 2.5, 0.05);
    EXPECT_NEAR(points[1].y, 1.5, 0.05);
    for (const TabletPoint& p : points) {
        EXPECT_NEAR(p.z, 1.0, 1e-9);
        EXPECT_EQ(p.Face(), caps_[0]);
    }
}

TEST_P(TabletStroke, PointsLieOnTheFacesUnderTheSamples) {
    std::vector<TabletSample> samples = {SampleAt(-1.5, -1.5, 100), {2, 2, 200}, SampleAt(0.5, 0.25, 900)};
    TabletStrokeCommand command;
    command.Reset(&scene_);
    std::vector<TabletPoint> points;
    ASSERT_EQ(command.Get3DPoints(samples, points), 0);
    EXPECT_TRUE(samples.empty());
    // The sample off the model adds nothing.
    ASSERT_EQ(points.size(), 2u);
    const double expected[2][2] = {{-1.5, -1.5}, {0.5, 0.25}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TabletPoint& p = points[static_cast<std::size_t>(i)];
        EXPECT_NEAR(p.x, expected[i][0], 0.05);
        EXPECT_NEAR(p.y, expected[i][1], 0.05);
        EXPECT_NEAR(p.z, 0.0, 1e-9);
        ASSERT_NE(p.Face(), nullptr);
        EXPECT_EQ(p.Face()->Shell(), grid_);
        // The face is the unit square round the point.
        for (const znVector& c : probe::CycleOf(p.Face())) {
            EXPECT_LE(std::abs(c.GetX() - expected[i][0]), 0.5 + 1e-9);
            EXPECT_LE(std::abs(c.GetY() - expected[i][1]), 0.75 + 1e-9);
        }
    }
    EXPECT_EQ(points[0].pressure, 100);
    EXPECT_EQ(points[1].pressure, 900);
}

TEST_P(TabletStroke, UndoAfterAConversionThatHitNothingDropsAnEmptyStroke) {
    ktTabletState state;
    state.AddStroke(Stroke({{0.5, 0.5}}));
    std::vector<TabletSample> off = {{1, 1, 300}, {198, 3, 300}};
    TabletStrokeCommand command;
    command.Reset(&scene_);
    std::vector<TabletPoint> none;
    ASSERT_EQ(command.Get3DPoints(off, none), 0);
    state.AddStroke(none);
    EXPECT_EQ(state.lengths, (std::vector<int>{1, 0}));
    state.DropLastStroke();
    EXPECT_EQ(state.strokes.size(), 1u);
    EXPECT_EQ(state.lengths, (std::vector<int>{1}));
}

TEST_P(TabletStroke, PolyLineMovesNothingAndDivLinePullsThePathOntoTheStroke) {
    for (int divide : {0, 1}) {
        SCOPED_TRACE(divide);
        const Positions before = VertexPositions();
        const znVertex* from = VertexAt(-2, -2);
        const znVertex* to = VertexAt(1, 1);
        std::vector<TabletPoint> strokes = Stroke({{-1.9, -1.9}, {0.9, 0.9}});
        std::vector<int> lengths = {2};
        TabletStrokeCommand command;
        command.Reset(&scene_);
        ktElemList out;
        ASSERT_EQ(command.DivLine(strokes, lengths, divide, nullptr, out), 0);
        EXPECT_TRUE(strokes.empty());
        EXPECT_TRUE(lengths.empty());
        EXPECT_EQ(topo::CheckInvariants(*Model()), "");
        ExpectChain(out, from, to);
        EXPECT_GE(out.size(), 3u);
        const Positions after = VertexPositions();
        if (divide == 0) {
            EXPECT_EQ(after.size(), before.size());
            for (const auto& [id, p] : before) EXPECT_EQ(after.at(id).IsEqual(p), 1) << id;
            continue;
        }
        // The ends go onto the stroke's ends, every vertex stepped on onto the foot of the
        // perpendicular from the one before: on the diagonal, as the stroke is.
        EXPECT_NEAR(from->Position().GetX(), -1.9, 0.05);
        EXPECT_NEAR(to->Position().GetX(), 0.9, 0.05);
        int moved = 0;
        for (const auto& [id, p] : before) {
            const znVector& q = after.at(id);
            if (q.IsEqual(p) == 1) continue;
            ++moved;
            EXPECT_NEAR(q.GetX(), q.GetY(), 0.05) << id;
        }
        EXPECT_GE(moved, 4);
        // One undo step takes it all back.
        Undo();
        for (const auto& [id, p] : before) EXPECT_EQ(VertexPositions().at(id).IsEqual(p), 1) << id;
    }
}

TEST_P(TabletStroke, AStrokeWithinOneFaceSnapsOnlyItsEnds) {
    struct Case {
        const char* what;
        std::vector<std::array<double, 2>> at;
        std::size_t edges;
    };
    const Case cases[] = {
        {"both ends at one corner", {{0.2, 0.2}, {0.3, 0.25}, {0.25, 0.3}}, 0},
        {"ends at two corners", {{0.2, 0.2}, {0.5, 0.5}, {0.8, 0.2}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TabletPoint> strokes = Stroke(c.at);
        std::vector<int> lengths = {static_cast<int>(strokes.size())};
        const ktElemList selected = {grid_->EdgeRing()};
        TabletStrokeCommand command;
        command.Reset(&scene_);
        ktElemList out;
        ASSERT_EQ(command.DivLine(strokes, lengths, 0, &selected, out), 0);
        // The selection comes first and stays.
        ASSERT_EQ(out.size(), 1 + c.edges);
        EXPECT_EQ(out[0], selected[0]);
        if (c.edges == 1) {
            EXPECT_EQ(out[1], probe::EdgeBetween(grid_, znVector(0, 0, 0), znVector(1, 0, 0)));
        }
    }
}

TEST_P(TabletStroke, MedianWithinOneFaceInsertsOneVertexAndSplitsNoEdge) {
    const int vertices = probe::VertexCount(grid_);
    const int faces = probe::FaceCount(grid_);
    std::vector<znVector> at;
    const ktElemList out = Median({{0.4, 0.4}, {0.5, 0.6}, {0.6, 0.5}}, at);
    const znVector& first = at[0];
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(probe::VertexCount(grid_), vertices + 1);
    EXPECT_EQ(probe::FaceCount(grid_), faces + 3);
    // The median stands at the stroke's first point, joined to the face's four corners.
    const znVertex* median = probe::VertexAt(grid_, first);
    ASSERT_NE(median, nullptr);
    EXPECT_EQ(probe::DegreeOf(median), 4);
    Undo();
    EXPECT_EQ(probe::VertexCount(grid_), vertices);
    EXPECT_EQ(probe::FaceCount(grid_), faces);
}

TEST_P(TabletStroke, MedianAcrossFacesSplitsWhereTheStrokeLeavesAndFansAround) {
    const int vertices = probe::VertexCount(grid_);
    std::vector<znVector> at;
    const ktElemList out = Median({{0.5, 0.5}, {0.9, 0.5}, {1.1, 0.5}, {1.5, 0.5}}, at);
    const znVector& leaving = at[1];
    // A vertex where the stroke left the first face and one median in each end face.
    EXPECT_EQ(probe::VertexCount(grid_), vertices + 3);
    const znVertex* split = probe::VertexAt(grid_, leaving);
    ASSERT_NE(split, nullptr);
    // On the edge x = 1, joined to both medians: every face round it is a triangle.
    EXPECT_EQ(probe::DegreeOf(split), 4);
    for (const znHalfEdge* spoke : ktmesh::Spokes(split)) EXPECT_EQ(ktmesh::LoopLength(spoke), 3);
    ASSERT_EQ(out.size(), 2u);
    for (const znElem* e : out) {
        const auto* edge = static_cast<const znEdge*>(e);
        EXPECT_TRUE(edge->FirstHalfEdge()->Vertex() == split || edge->SecondHalfEdge()->Vertex() == split);
    }
}

TEST_P(TabletStroke, ConnectedEdgesAreThoseRoundTheEnds) {
    const znEdge* middle = probe::EdgeBetween(grid_, znVector(0, 0, 0), znVector(1, 0, 0));
    ASSERT_NE(middle, nullptr);
    const ktElemList selected = {const_cast<znEdge*>(middle)};
    ConnectedEdgeCommand command;
    ktElemList out;
    ASSERT_EQ(command.GetConnectedEdge(&selected, out), 0);
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[0], middle);
    for (const auto& [a, b] : {std::pair{znVector(0, 0, 0), znVector(-1, 0, 0)}, {znVector(0, 0, 0), znVector(0, 1, 0)},
                               {znVector(1, 0, 0), znVector(2, 0, 0)}, {znVector(1, 0, 0), znVector(1, -1, 0)}}) {
        const znEdge* e = probe::EdgeBetween(grid_, a, b);
        EXPECT_NE(std::find(out.begin(), out.end(), e), out.end());
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndRounded, TabletStroke, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Rounded" : "Plain"; });

}  // namespace
